/*
 * Reads facts about the running system for the report and the support code: key/value files, the
 * mount table, network addresses, loaded shared objects, the mail handler and proxy settings. Each
 * function reads afresh on every call, and a source that cannot be read gives an empty result
 * rather than an error.
 */
#include "maintenance/system_facts.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <link.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/statvfs.h>

#include <cstdlib>
#include <fstream>
#include <set>

#include "data/catalogue/text_encoding.h"
#include "maintenance/program_runner.h"

namespace sonarch {
namespace {

// The mount table writes blanks and the like in octal ("\040").
std::string Unescaped(std::string_view field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    // An escape needs three more characters: "\040" becomes a space, while a backslash not
    // followed by three octal digits is copied as it is.
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string digits(field.substr(i + 1, 3));
      if (digits.find_first_not_of("01234567") == std::string::npos) {
        out.push_back(static_cast<char>(std::stoi(digits, nullptr, 8)));
        i += 3;
        continue;
      }
    }
    out.push_back(field[i]);
  }
  return out;
}

int AddModule(dl_phdr_info* info, size_t, void* data) {
  auto& modules = *static_cast<std::vector<std::filesystem::path>*>(data);
  // Only absolute paths are kept, which leaves out the main program's unnamed entry and
  // kernel-supplied objects with bare names.
  if (info->dlpi_name != nullptr && info->dlpi_name[0] == '/')
    modules.emplace_back(info->dlpi_name);
  // Returning 0 lets dl_iterate_phdr go on through every object.
  return 0;
}

}  // namespace

std::map<std::string, std::string> ReadKeyValues(const std::filesystem::path& file,
                                                 char separator) {
  std::map<std::string, std::string> values;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find(separator);
    if (at == std::string::npos) continue;
    // The value and the key are trimmed, and a matching pair of surrounding quotes is removed:
    // PRETTY_NAME="Example OS 1" gives Example OS 1.
    std::string value(Trimmed(std::string_view(line).substr(at + 1)));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    // emplace keeps the first value for a repeated key.
    values.emplace(std::string(Trimmed(std::string_view(line).substr(0, at))), std::move(value));
  }
  return values;
}

std::vector<MountedDrive> MountedDrives() {
  std::vector<MountedDrive> drives;
  std::set<std::filesystem::path> seen;
  std::ifstream in("/proc/self/mounts");
  for (std::string device, mountPoint, type, options, rest;
       in >> device >> mountPoint >> type >> options && std::getline(in, rest);) {
    if (type == "devtmpfs" || type == "cgroup" || type == "cgroup2") continue;
    MountedDrive drive{Unescaped(device), Unescaped(mountPoint), type, options};
    struct statvfs space {};
    // Pseudo file systems report zero blocks and are left out, as are mounts that statvfs cannot
    // query.
    if (::statvfs(drive.mountPoint.c_str(), &space) != 0 || space.f_blocks == 0) continue;
    // A mount point listed twice is kept at its first listing.
    if (!seen.insert(drive.mountPoint).second) continue;
    drives.push_back(std::move(drive));
  }
  return drives;
}

std::vector<std::string> InterfaceAddresses() {
  std::vector<std::string> addresses;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return addresses;
  for (const ifaddrs* at = list; at != nullptr; at = at->ifa_next) {
    // Only addresses of interfaces that are up and not loopback are listed.
    if (at->ifa_addr == nullptr || (at->ifa_flags & IFF_UP) == 0 ||
        (at->ifa_flags & IFF_LOOPBACK) != 0) {
      continue;
    }
    char text[INET6_ADDRSTRLEN] = {};
    const int family = at->ifa_addr->sa_family;
    const void* address = nullptr;
    if (family == AF_INET) address = &reinterpret_cast<const sockaddr_in*>(at->ifa_addr)->sin_addr;
    if (family == AF_INET6)
      address = &reinterpret_cast<const sockaddr_in6*>(at->ifa_addr)->sin6_addr;
    if (address != nullptr && ::inet_ntop(family, address, text, sizeof text) != nullptr) {
      addresses.push_back(std::string(at->ifa_name) + " " + text);
    }
  }
  ::freeifaddrs(list);
  return addresses;
}

std::vector<std::filesystem::path> LoadedModules() {
  std::vector<std::filesystem::path> modules;
  std::error_code error;
  // The executable goes first so that ModuleSection can treat the first entry as the program.
  if (auto self = std::filesystem::read_symlink("/proc/self/exe", error); !error) {
    modules.push_back(self);
  }
  ::dl_iterate_phdr(AddModule, &modules);
  return modules;
}

std::string ModuleVersion(const std::filesystem::path& module) {
  std::error_code error;
  const std::filesystem::path real = std::filesystem::canonical(module, error);
  // The real file is named after symlinks are resolved: a link "libfoo.so.1" to "libfoo.so.1.2.3"
  // gives "1.2.3"; a name without ".so." gives empty.
  const std::string name = (error ? module : real).filename().string();
  const size_t so = name.find(".so.");
  return so == std::string::npos ? std::string() : name.substr(so + 4);
}

std::string DefaultMailClient() {
  const auto handler = RunForOutput({"xdg-mime", "query", "default", "x-scheme-handler/mailto"});
  // The handler's desktop file name, trimmed; empty when xdg-mime is missing or fails.
  return handler ? std::string(Trimmed(*handler)) : std::string();
}

std::vector<std::string> ProxyServers() {
  std::vector<std::string> proxies;
  // Lower- and upper-case spellings are both read, so a variable set in both forms is listed
  // twice.
  for (const char* name : {"http_proxy", "https_proxy", "ftp_proxy", "all_proxy", "no_proxy",
                           "HTTP_PROXY", "HTTPS_PROXY", "FTP_PROXY", "ALL_PROXY", "NO_PROXY"}) {
    if (const char* value = std::getenv(name); value != nullptr && *value != '\0') {
      proxies.push_back(std::string(name) + "=" + WithoutCredentials(value));
    }
  }
  return proxies;
}

std::string WithoutCredentials(std::string_view address) {
  const size_t scheme = address.find("://");
  const size_t hostStart = scheme == std::string_view::npos ? 0 : scheme + 3;
  const size_t hostEnd = address.find('/', hostStart);
  const size_t at = address.substr(0, hostEnd).rfind('@');
  if (at == std::string_view::npos || at < hostStart) return std::string(address);
  return std::string(address.substr(0, hostStart)) + std::string(address.substr(at + 1));
}

}  // namespace sonarch
