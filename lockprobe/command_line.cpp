/*
 * Reads lockprobe's command line and checks its path. The arguments are an optional -d flag with a
 * debug level, then a path and a mode whose names match case-insensitively. CheckProbePath turns a
 * path ending in a slash into LOCKPROBE.TMP inside that directory, takes any other path as the
 * test file itself, and for AUTO2 adds LOCKPROBE.SEM in the same directory. Errors are printed to
 * the console and returned as an empty optional; PrintUsage and ProgramName supply the help text.
 */
#include "lockprobe/command_line.h"

#include <sys/stat.h>

#include <cctype>
#include <charconv>

namespace sonarch {
namespace {

// Paths longer than this many characters are rejected before any file-system check.
constexpr std::size_t kLongestPath = 65;
constexpr std::string_view kTestFileName = "LOCKPROBE.TMP";
constexpr std::string_view kSemaphoreName = "LOCKPROBE.SEM";

std::string Upper(std::string_view text) {
  std::string upper(text);
  // The cast to unsigned char keeps toupper defined for bytes above 127.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

std::optional<ProbeMode> ModeNamed(std::string_view text) {
  const std::string name = Upper(text);
  if (name == "AUTO") return ProbeMode::kAuto;
  if (name == "AUTO2") return ProbeMode::kAuto2;
  if (name == "REPLACE") return ProbeMode::kReplace;
  if (name == "APPEND") return ProbeMode::kAppend;
  if (name == "MODIFY") return ProbeMode::kModify;
  if (name == "READ") return ProbeMode::kRead;
  return std::nullopt;
}

bool IsDirectory(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool IsExistingFile(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

}  // namespace

std::optional<ProbeCommandLine> ParseProbeCommandLine(std::span<const std::string_view> args) {
  ProbeCommandLine line;
  // The debug flag is recognised only as the first of exactly three arguments; a bare -d keeps the
  // default level, -d5 sets 5, and -dx or -d5x reject the whole line.
  if (args.size() == 3 && args.front().starts_with("-d")) {
    const std::string_view level = args.front().substr(2);
    if (!level.empty()) {
      const auto [end, error] =
          std::from_chars(level.data(), level.data() + level.size(), line.debugLevel);
      if (error != std::errc{} || end != level.data() + level.size()) return std::nullopt;
    }
    line.debug = true;
    args = args.subspan(1);
  }
  // After any debug flag exactly the path and the mode must remain.
  if (args.size() != 2) return std::nullopt;
  const std::optional<ProbeMode> mode = ModeNamed(args[1]);
  if (!mode) return std::nullopt;
  line.path = std::string(args[0]);
  line.mode = *mode;
  return line;
}

std::string ProgramName(std::string_view argv0) {
  const std::size_t slash = argv0.find_last_of('/');
  // Only the last path component is kept, upper-cased, and a trailing .EXE is dropped:
  // "/usr/bin/lockprobe.exe" gives "LOCKPROBE".
  std::string name = Upper(slash == std::string_view::npos ? argv0 : argv0.substr(slash + 1));
  if (name.ends_with(".EXE")) name.resize(name.size() - 4);
  return name;
}

void PrintUsage(Console& console, std::string_view program) {
  const std::string name(program);
  // The program name fills both %s; %% prints a literal percent sign.
  console.Print(
      "Common Usage:\n"
      "       %s {PATH} {MODE}\n"
      "\n"
      "where:\n"
      "\n"
      "  {PATH} should be a directory spec, ending in a slash, like these:\n"
      "     /path/\n"
      "     /mnt/server/vol/path/\n"
      "\n"
      "  {MODE} (which is NOT optional) is one of the following:\n"
      "     AUTO    - automatic test of various functions\n"
      "     AUTO2 is like AUTO, but does a more thorough 2-computer (or 2-session)\n"
      "           test (it instructs you to run a 2nd copy of %s from the other\n"
      "           computer)\n"
      "\n"
      "     Several other {MODE}s are also supported, for manually testing various\n"
      "     shared-file operations.  But 99%% of the time there's no point in using\n"
      "     anything except AUTO or AUTO2.\n"
      "\n"
      "See LOCKPROBE.TXT for detailed instructions.\n",
      name.c_str(), name.c_str());
}

std::optional<ProbeFiles> CheckProbePath(const std::string& path, ProbeMode mode,
                                         Console& console) {
  if (path.size() > kLongestPath) {
    console.Print("ERROR: Path too long:\n\"%s\"\n", path.c_str());
    return std::nullopt;
  }
  ProbeFiles files;
  if (path.ends_with('/')) {
    // The slash is removed so the directory can be tested; a directory that does not exist passes
    // here, and "/mnt/x/" gives "/mnt/x/LOCKPROBE.TMP".
    const std::string folder = path.substr(0, path.size() - 1);
    if (IsExistingFile(folder)) {
      console.Print("ERROR: \"%s\" is a file, not a directory.\n", folder.c_str());
      return std::nullopt;
    }
    files.testFile = path + std::string(kTestFileName);
  } else {
    // Without a trailing slash an existing directory is refused; any other path, existing or not,
    // becomes the test file.
    if (IsDirectory(path)) {
      console.Print("ERROR: directory spec \"%s\" should end in a slash.\n", path.c_str());
      return std::nullopt;
    }
    files.testFile = path;
  }
  if (mode == ProbeMode::kAuto2) {
    const std::size_t slash = files.testFile.find_last_of('/');
    // The semaphore goes beside the test file; a test file without a slash puts it in the current
    // directory.
    const std::string folder =
        slash == std::string::npos ? std::string() : files.testFile.substr(0, slash + 1);
    files.semaphoreFile = folder + std::string(kSemaphoreName);
    // Both files in one would let the semaphore overwrite the test file, so a test file named
    // LOCKPROBE.SEM is refused.
    if (files.semaphoreFile == files.testFile) {
      console.Print("ERROR: don't specify LOCKPROBE.SEM as the test file.\n");
      return std::nullopt;
    }
  }
  return files;
}

}  // namespace sonarch
