#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "data/startup/status.h"

namespace sonarch {

inline constexpr std::string_view kDictionaryVersion = "RADIO v4";
inline constexpr std::string_view kUnknownVersion = "Unknown";

// What the version information file says of one table file.
struct VersionInfo {
  std::optional<int> layout;  // none: no entry
  std::string dictionary{kUnknownVersion};
  std::string product{kUnknownVersion};
};

// "FileUpg.tps": per table file, the layout last written and the versions
// of the program that wrote it. A plain table file: the operator may read
// it; there is nothing secret in it.
class VersionInfoFile {
 public:
  static constexpr std::string_view kFileName = "FileUpg.tps";

  VersionInfoFile(std::filesystem::path folder, std::string productVersion)
      : path_(std::move(folder) / kFileName), productVersion_(std::move(productVersion)) {}

  // The entry of the highest layout recorded for the file.
  [[nodiscard]] VersionInfo Read(uint32_t fileId, std::string_view fileName) const;
  // Records that the file now holds `layout`, written by this program.
  Status Write(uint32_t fileId, std::string_view fileName, int layout) const;

  [[nodiscard]] const std::string& productVersion() const { return productVersion_; }
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::string productVersion_;
};

}  // namespace sonarch
