#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sonarch {

// What the report needs that the system cannot tell a plain program: the
// screen and pointer as the windows see them, and the folders in use.
struct ReportInputs {
  std::string screenResolution;  // "1920 x 1080, 24 bits per pixel"
  bool mousePresent = true;
  std::string generatingProgram;  // name and version
  std::vector<std::filesystem::path> directories;
};

// The computer report "CompInfo.txt": sections "COMPUTER", "Drive Info",
// "Directories in Use" and "Program Modules" of labelled lines, memory and
// space in MB.
class ComputerReport {
 public:
  static constexpr std::string_view kFileName = "CompInfo.txt";

  [[nodiscard]] static std::string Text(const ReportInputs& inputs);
  // Writes the report to `file`, replacing what was there.
  [[nodiscard]] static bool Write(const std::filesystem::path& file, const ReportInputs& inputs);
};

}  // namespace sonarch
