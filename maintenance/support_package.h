#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/catalogue/data_table.h"
#include "data/startup/error_catalogue.h"

namespace sonarch {

// The diagnostics package "ProgramInfo.": a table of the files that tell the
// program's maker how this computer runs it, one record per file.
class SupportPackage {
 public:
  static constexpr std::string_view kFileName = "ProgramInfo.";
  static constexpr std::string_view kUserInfoName = "User Info.txt";

  // The files the package takes, in order, whether they exist or not: the
  // user information, the computer report, the two settings files, the
  // recovery records, the upgrade log, the developer logs of the program
  // named `programStem` and the error log.
  [[nodiscard]] static std::vector<std::filesystem::path> Candidates(
      const std::filesystem::path& dataFolder, std::string_view programStem);

  // Empties the package at `package` and fills it with each of `files` that
  // exists and is not empty, in that order; gives the names packed.
  [[nodiscard]] static std::optional<std::vector<std::string>> Build(
      const std::filesystem::path& package, const std::vector<std::filesystem::path>& files,
      ErrorCatalogue& messages);
};

// The text of "User Info.txt": the main window's title and a line end.
[[nodiscard]] std::string UserInfoText(std::string_view title);

// An address the mail command can take as it stands: one "name@host", not
// beginning with a dash that would read as a switch.
[[nodiscard]] bool IsMailAddress(std::string_view address);

// The command that hands the support message to the desktop's mail program,
// as its arguments: never through a shell.
[[nodiscard]] std::vector<std::string> MailCommand(
    std::string_view address, std::string_view subject, std::string_view body,
    const std::optional<std::filesystem::path>& attachment);

}  // namespace sonarch
