#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace sonarch {

// "Upgrade.log": one line per conversion, import, repair and file-upgrade
// message. Emptied when the program starts; an empty log is removed when the
// program ends.
class UpgradeLog {
 public:
  static constexpr std::string_view kFileName = "Upgrade.log";

  explicit UpgradeLog(std::filesystem::path folder) : path_(std::move(folder) / kFileName) {}

  void Start() const;
  void Write(std::string_view message) const;
  void Finish() const;
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

  // "12/13/2026 @ 04:05:06 -- host --> message".
  static std::string Line(std::chrono::system_clock::time_point when, std::string_view host,
                          std::string_view message);

 private:
  std::filesystem::path path_;
};

// The computer's name.
std::string HostName();

}  // namespace sonarch
