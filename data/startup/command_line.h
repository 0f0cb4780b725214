#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sonarch {

// The switches other parts of the program read.
inline constexpr std::string_view kSwitchRestart = "/Restart";
inline constexpr std::string_view kSwitchRestartRepair = "/RestartRepair";
inline constexpr std::string_view kSwitchExtract = "/Extract";
inline constexpr std::string_view kSwitchCreate = "/Create";
inline constexpr std::string_view kSwitchUpgrade = "/Upgrade=";  // followed by a file name
inline constexpr std::string_view kSwitchUpgradeAll = "/Upgrade";

// The program's switches ("/Restart", "/Upgrade=name", ...). Switch names and
// prefixes compare without regard to case.
class CommandLine {
 public:
  CommandLine() = default;
  // Tokens as the shell already split them (argv without the program name).
  explicit CommandLine(std::vector<std::string> tokens) : tokens_(std::move(tokens)) {}
  CommandLine(int argc, const char* const* argv);

  // Splits an argument text at blanks; a double quote opens and closes a
  // quoted token, and "" inside a quoted token stands for one quote.
  static CommandLine Parse(std::string_view argumentText);

  // True when a token equals `name`.
  [[nodiscard]] bool HasSwitch(std::string_view name) const;
  // The rest of the first token that starts with `prefix`; `fallback` when
  // there is none or the rest is empty.
  [[nodiscard]] std::string SwitchValue(std::string_view prefix, std::string_view fallback) const;

  [[nodiscard]] const std::vector<std::string>& Tokens() const { return tokens_; }

 private:
  std::vector<std::string> tokens_;
};

bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace sonarch
