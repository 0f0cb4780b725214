/*
 * Builds the plain-text computer report from system calls, /proc and /sys files and the caller's
 * ReportInputs. ComputerReport::Text reads the mounted drives once, then passes one Lines buffer
 * through four section writers in a fixed order, so the headings and their labelled lines come out
 * in that order. Each writer only appends to the buffer, and every size goes through Megabytes, so
 * all figures are whole MB rounded down. Write hands the finished text to WriteFileSafely.
 */
#include "maintenance/computer_report.h"

#include <pwd.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include "data/startup/time_text.h"
#include "data/upgrade/safe_file.h"
#include "maintenance/program_runner.h"
#include "maintenance/system_facts.h"

namespace sonarch {
namespace {

constexpr uint64_t kMegabyte = 1024 * 1024;

// Accumulates the report as "label = value" lines under headings; its only state is the growing
// stream.
class Lines {
 public:
  void Heading(std::string_view text) {
    // A blank line separates each heading from the section before it, while the first heading
    // starts the text with no leading blank line.
    if (out_.tellp() > 0) out_ << '\n';
    out_ << text << '\n';
  }
  void Add(std::string_view label, std::string_view value) {
    out_ << label << " = " << value << '\n';
  }
  [[nodiscard]] std::string Text() const { return out_.str(); }

 private:
  std::ostringstream out_;
};

// Integer division rounds down: 1,572,864 bytes gives "1 MB", and anything under one MB gives "0
// MB".
std::string Megabytes(uint64_t bytes) {
  return std::to_string(bytes / kMegabyte) + " MB";
}

std::string YesNo(bool yes) {
  return yes ? "Yes" : "No";
}

std::string Joined(const std::vector<std::string>& items, std::string_view none = "None") {
  // Gives a comma-separated list, or the `none` text for an empty list; {"a", "b"} gives "a, b".
  if (items.empty()) return std::string(none);
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
  return out;
}

// "123456 kB" as /proc/meminfo gives it.
uint64_t KilobytesOf(const std::map<std::string, std::string>& values, const std::string& key) {
  // A missing key gives 0; strtoull stops at the " kB" unit, so "123456 kB" gives 123456 * 1024
  // bytes.
  const auto found = values.find(key);
  return found == values.end() ? 0 : std::strtoull(found->second.c_str(), nullptr, 10) * 1024;
}

std::string Processor(const std::map<std::string, std::string>& cpu, long processors) {
  // /proc/cpuinfo repeats these keys for each processor, and ReadKeyValues keeps the first, so the
  // line describes the first processor followed by the online count, e.g. "Model X, 2400.000 MHz,
  // 8 processor(s)".
  std::string model = cpu.contains("model name") ? cpu.at("model name") : "Unknown";
  if (cpu.contains("cpu MHz")) model += ", " + cpu.at("cpu MHz") + " MHz";
  return model + ", " + std::to_string(processors) + " processor(s)";
}

void ComputerSection(Lines& lines, const ReportInputs& inputs,
                     const std::vector<MountedDrive>& drives) {
  // Zero-initialised, so a failed uname, whose result is ignored, leaves empty names rather than
  // garbage.
  utsname system{};
  (void)::uname(&system);
  const auto release = ReadKeyValues("/etc/os-release", '=');
  const auto memory = ReadKeyValues("/proc/meminfo", ':');
  const auto process = ReadKeyValues("/proc/self/status", ':');
  const auto machine = ReadKeyValues("/etc/machine-info", '=');
  const long processors = ::sysconf(_SC_NPROCESSORS_ONLN);
  // getpwuid returns null when the user has no password entry; the User Name line then falls back
  // to the numeric id.
  const passwd* user = ::getpwuid(::getuid());
  const char* login = std::getenv("LOGNAME");
  const uint64_t total = KilobytesOf(memory, "MemTotal");
  const uint64_t available = KilobytesOf(memory, "MemAvailable");
  const uint64_t virtualSize = KilobytesOf(process, "VmSize");
  rlimit addressSpace{};
  // Only a finite soft address-space limit counts; a failed call or RLIM_INFINITY makes the line
  // below read "Unlimited".
  const bool limited =
      ::getrlimit(RLIMIT_AS, &addressSpace) == 0 && addressSpace.rlim_cur != RLIM_INFINITY;
  std::vector<std::string> mountPoints;
  for (const MountedDrive& drive : drives) mountPoints.push_back(drive.mountPoint.string());
  const std::string mailClient = DefaultMailClient();
  const char* temporary = std::getenv("TMPDIR");

  lines.Heading("COMPUTER");
  // PRETTY_NAME from os-release is preferred; without it the kernel name from uname is used.
  lines.Add("Operating System",
            release.contains("PRETTY_NAME") ? release.at("PRETTY_NAME") : system.sysname);
  lines.Add("Version", std::string(system.sysname) + " " + system.release + " " + system.version +
                           " " + system.machine);
  lines.Add("Machine Name", system.nodename);
  lines.Add("Machine IP", Joined(InterfaceAddresses()));
  lines.Add("Computer Name",
            machine.contains("PRETTY_HOSTNAME") ? machine.at("PRETTY_HOSTNAME") : system.nodename);
  lines.Add("User Name", user != nullptr ? user->pw_name : std::to_string(::getuid()));
  lines.Add("Network User Name", login != nullptr ? login : "");
  lines.Add("Screen Resolution", inputs.screenResolution);
  lines.Add("Mouse Present", YesNo(inputs.mousePresent));
  lines.Add("Processor/CPU", Processor(ReadKeyValues("/proc/cpuinfo", ':'), processors));
  // Fewer than two online processors counts as slow; a failed sysconf returns -1 and so also
  // counts.
  lines.Add("Slow Computer", YesNo(processors < 2));
  lines.Add("Physical Memory", Megabytes(total));
  lines.Add("Available Physical Memory", Megabytes(available));
  lines.Add("Memory Usage Percentage",
            total == 0 ? "Unknown" : std::to_string(100 - available * 100 / total) + "%");
  lines.Add("Process Virtual Memory", Megabytes(virtualSize));
  lines.Add(
      "Available Virtual Memory",
      limited
          ? Megabytes(addressSpace.rlim_cur > virtualSize ? addressSpace.rlim_cur - virtualSize : 0)
          : "Unlimited");
  lines.Add("Available Drives", Joined(mountPoints));
  lines.Add("Windows Directory", "/usr");
  // An unset or empty TMPDIR falls back to /tmp.
  lines.Add("Temporary Directory", temporary != nullptr && *temporary ? temporary : "/tmp");
  lines.Add("Proxy Server(s)", Joined(ProxyServers()));
  lines.Add("Default E-mail Client", mailClient.empty() ? "None" : mailClient);
  // Yes only when a mailto handler is registered and xdg-email is on PATH, the program MailCommand
  // hands messages to.
  lines.Add("MAPI Client Available",
            YesNo(!mailClient.empty() && !FindOnPath("xdg-email").empty()));
  lines.Add("Local Date", LocalTimeText(std::time(nullptr), "%Y-%m-%d"));
  lines.Add("Local Time", LocalTimeText(std::time(nullptr), "%H:%M:%S"));
  lines.Add("Generating Program", inputs.generatingProgram);
}

std::string DriveType(const MountedDrive& drive) {
  // File-system types reported as network drives; they are checked first, so a network mount never
  // reaches the sysfs lookups below.
  static constexpr std::string_view kNetwork[] = {"nfs",   "nfs4",       "cifs", "smb3",
                                                  "smbfs", "fuse.sshfs", "9p",   "afs"};
  for (std::string_view type : kNetwork)
    if (drive.fileSystem == type) return "Network";
  if (drive.fileSystem == "tmpfs" || drive.fileSystem == "ramfs") return "RAM Disk";
  // A mount whose source is not a /dev path has no block device, so it is reported as virtual.
  if (drive.device.rfind("/dev/", 0) != 0) return "Virtual";
  const std::filesystem::path block =
      "/sys/class/block" / std::filesystem::path(drive.device).filename();
  std::ifstream removable(block / "removable");
  int flag = 0;
  if (removable >> flag && flag != 0) return "Removable";
  std::error_code error;
  // A partition's canonical sysfs path lies inside its disk's folder, so the parent (…/sdb)
  // carries the disk's removable flag; a missing or zero flag there means Fixed.
  const auto parent = std::filesystem::canonical(block, error).parent_path();
  std::ifstream parentRemovable(parent / "removable");
  return parentRemovable >> flag && flag != 0 ? "Removable" : "Fixed";
}

std::string DeviceModel(const MountedDrive& drive) {
  std::error_code error;
  const std::filesystem::path block = std::filesystem::canonical(
      "/sys/class/block" / std::filesystem::path(drive.device).filename(), error);
  if (error) return "";
  // The model file hangs off the disk rather than the partition, so the entry itself and then its
  // parent are tried.
  for (const auto& holder : {block, block.parent_path()}) {
    std::ifstream model(holder / "device" / "model");
    std::string text;
    // Trailing blanks are cut; a model of only blanks gives npos + 1 = 0 and so an empty string.
    if (std::getline(model, text)) return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  return "";
}

std::string VolumeName(const MountedDrive& drive) {
  std::error_code error;
  // Both sides are resolved to real paths because /dev/disk/by-label holds symlinks and the mount
  // table may name the device through another link.
  const auto device = std::filesystem::canonical(drive.device, error);
  if (error) return "";
  // When the label folder cannot be opened, `error` is set and the loop runs zero times, so the
  // volume name is empty.
  for (const auto& label : std::filesystem::directory_iterator("/dev/disk/by-label", error)) {
    std::error_code same;
    // The link's own file name is the label; a link that fails to resolve sets `same` and is
    // skipped.
    if (std::filesystem::canonical(label.path(), same) == device && !same)
      return label.path().filename().string();
  }
  return "";
}

void DriveSection(Lines& lines, const std::vector<MountedDrive>& drives) {
  lines.Heading("Drive Info");
  for (const MountedDrive& drive : drives) {
    struct statvfs space {};
    // When statvfs fails, `space` stays zeroed, so the space lines read "0 MB" and Long File Names
    // reads "Unknown".
    const bool ready = ::statvfs(drive.mountPoint.c_str(), &space) == 0;
    // Mount options such as "compress=zstd" mark the volume compressed; both compression lines
    // below share this one test.
    const bool compressed = drive.options.find("compress") != std::string::npos;
    // These file systems are reported as not case sensitive; every other type is reported as case
    // sensitive.
    const bool foldsCase = drive.fileSystem == "vfat" || drive.fileSystem == "exfat" ||
                           drive.fileSystem == "msdos" || drive.fileSystem == "ntfs" ||
                           drive.fileSystem == "ntfs3";
    lines.Add("=== Drive", drive.mountPoint.string());
    lines.Add("Drive Type", DriveType(drive));
    lines.Add("Drive Ready", YesNo(ready));
    lines.Add("Physical Drive", drive.device);
    lines.Add("Device Info", DeviceModel(drive));
    lines.Add("Drive Mapping", drive.mountPoint.string());
    lines.Add("Total Space", Megabytes(uint64_t{space.f_blocks} * space.f_frsize));
    lines.Add("Total Free Space", Megabytes(uint64_t{space.f_bfree} * space.f_frsize));
    lines.Add("User Free Space", Megabytes(uint64_t{space.f_bavail} * space.f_frsize));
    lines.Add("Volume Name", VolumeName(drive));
    lines.Add("File System", drive.fileSystem);
    lines.Add("Compressed Volume", YesNo(compressed));
    lines.Add("File Compression", YesNo(compressed));
    lines.Add("Long File Names",
              ready ? YesNo(space.f_namemax > 12) + " (" + std::to_string(space.f_namemax) + ")"
                    : "Unknown");
    lines.Add("Case Sensitive", YesNo(!foldsCase));
    // Only msdos is reported as not preserving case.
    lines.Add("Preserves Case", YesNo(drive.fileSystem != "msdos"));
  }
}

void DirectorySection(Lines& lines, const std::vector<std::filesystem::path>& directories) {
  lines.Heading("Directories in Use");
  for (const std::filesystem::path& folder : directories) {
    std::error_code error;
    lines.Add("=== Directory", folder.string());
    // A missing folder, or one whose check fails, reads "No"; the error itself is not reported.
    lines.Add("Exists", YesNo(std::filesystem::is_directory(folder, error)));
  }
}

// Shared objects carry no maker or build notes; their versions come from
// their installed file names.
void ModuleSection(Lines& lines, const std::string& program) {
  lines.Heading("Program Modules");
  bool first = true;
  // The first entry is taken as the program itself and gets `program` as its version and "the
  // program" as its comment; each later entry is a loaded shared object.
  for (const std::filesystem::path& module : LoadedModules()) {
    const std::string version = first ? program : ModuleVersion(module);
    std::string name = module.filename().string();
    // Cuts the name at ".so", so "libz.so.1" gives "libz"; a name without ".so" stays whole
    // because find gives npos.
    name = name.substr(0, name.find(".so"));
    lines.Add("=== Module", module.string());
    lines.Add("Company Name", "");
    lines.Add("Product Name", name);
    lines.Add("Product Version", version);
    lines.Add("File Version", version);
    lines.Add("File Comments", first ? "the program" : "a module it depends on");
    lines.Add("Private Build", "");
    lines.Add("Special Build", "");
    lines.Add("Loaded", "Yes");
    first = false;
  }
}

}  // namespace

std::string ComputerReport::Text(const ReportInputs& inputs) {
  // Read once, so the COMPUTER section's drive list and the Drive Info section describe the same
  // mounts.
  const std::vector<MountedDrive> drives = MountedDrives();
  Lines lines;
  ComputerSection(lines, inputs, drives);
  DriveSection(lines, drives);
  DirectorySection(lines, inputs.directories);
  ModuleSection(lines, inputs.generatingProgram);
  return lines.Text();
}

bool ComputerReport::Write(const std::filesystem::path& file, const ReportInputs& inputs) {
  // True only when WriteFileSafely reports success; the report text is rebuilt on every call.
  return WriteFileSafely(file, Text(inputs)).ok();
}

}  // namespace sonarch
