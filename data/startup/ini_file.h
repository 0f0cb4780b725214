#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/startup/status.h"

namespace sonarch {

// Orders section and key names without regard to case, as INI files do.
struct NoCaseLess {
  bool operator()(std::string_view a, std::string_view b) const;
  using is_transparent = void;
};

using IniSection = std::map<std::string, std::string, NoCaseLess>;
using IniContents = std::map<std::string, IniSection, NoCaseLess>;

// One INI file: "[Section]" lines start a section, "key=value" lines set a
// key. The file is locked while it is read or written; another process that
// holds it is waited for up to the lock timeout.
class IniFile {
 public:
  static constexpr std::chrono::milliseconds kLockTimeout{5000};
  static constexpr int kBackupAttempts = 10;

  explicit IniFile(std::filesystem::path path, std::chrono::milliseconds lockTimeout = kLockTimeout)
      : path_(std::move(path)), lockTimeout_(lockTimeout) {}

  // Reads every section; a missing file reads as empty.
  [[nodiscard]] Status Read(IniContents& contents) const;
  // Sets `values` in `section`, keeping every other line of the file. The
  // file as it was is first copied to the same name with extension ".BAK".
  [[nodiscard]] Status Write(std::string_view section,
                             const std::vector<std::pair<std::string, std::string>>& values) const;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

  // The text the operator sees when the lock could not be taken in time.
  static constexpr std::string_view kLockErrorTitle = "File Access Error";

 private:
  std::filesystem::path path_;
  std::chrono::milliseconds lockTimeout_;
};

// Parses INI text into `contents` (later keys replace earlier ones).
void ParseIni(std::string_view text, IniContents& contents);
// `text` with `values` set in `section`; the section is appended when absent.
std::string MergeIni(std::string_view text, std::string_view section,
                     const std::vector<std::pair<std::string, std::string>>& values);

}  // namespace sonarch
