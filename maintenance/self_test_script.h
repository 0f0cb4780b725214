#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "data/startup/settings_store.h"

namespace sonarch {

// The folders that hold the file of one of the program's tables, each once,
// in catalogue order. Files without a folder lie in `dataFolder`.
[[nodiscard]] std::vector<std::filesystem::path> TableFolders(
    const std::filesystem::path& dataFolder, const SettingsStore& settings);

// `text` as one word of the shell, whatever it holds.
[[nodiscard]] std::string ShellQuoted(std::string_view text);

// "FileTest.sh": runs the file-sharing self-test `LockProbe32` over each
// folder, collecting its reports in "FileTest.txt".
class SelfTestScript {
 public:
  static constexpr std::string_view kFileName = "FileTest.sh";
  static constexpr std::string_view kReportName = "FileTest.txt";

  // One line that empties the report, then one line per folder.
  [[nodiscard]] static std::string Text(const std::filesystem::path& probe,
                                        const std::vector<std::filesystem::path>& folders,
                                        const std::filesystem::path& report);
  // Writes the script, executable, into `folder` with the report beside it.
  [[nodiscard]] static bool Write(const std::filesystem::path& folder,
                                  const std::filesystem::path& probe,
                                  const std::vector<std::filesystem::path>& folders);
};

}  // namespace sonarch
