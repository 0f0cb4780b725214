#include "data/startup/command_line.h"

#include <cctype>

namespace sonarch {

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

CommandLine::CommandLine(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) tokens_.emplace_back(argv[i]);
}

CommandLine CommandLine::Parse(std::string_view argumentText) {
  std::vector<std::string> tokens;
  std::string token;
  bool inToken = false;
  bool quoted = false;
  for (size_t i = 0; i < argumentText.size(); ++i) {
    const char c = argumentText[i];
    if (quoted) {
      if (c != '"') {
        token += c;
      } else if (i + 1 < argumentText.size() && argumentText[i + 1] == '"') {
        token += '"';
        ++i;
      } else {
        quoted = false;
      }
    } else if (c == ' ') {
      if (inToken) tokens.push_back(std::move(token));
      token.clear();
      inToken = false;
    } else {
      inToken = true;
      if (c == '"') {
        quoted = true;
      } else {
        token += c;
      }
    }
  }
  if (inToken) tokens.push_back(std::move(token));
  return CommandLine(std::move(tokens));
}

bool CommandLine::HasSwitch(std::string_view name) const {
  for (const std::string& token : tokens_) {
    if (EqualsNoCase(token, name)) return true;
  }
  return false;
}

std::string CommandLine::SwitchValue(std::string_view prefix, std::string_view fallback) const {
  for (const std::string& token : tokens_) {
    if (token.size() >= prefix.size() && EqualsNoCase(token.substr(0, prefix.size()), prefix)) {
      const std::string rest = token.substr(prefix.size());
      return rest.empty() ? std::string(fallback) : rest;
    }
  }
  return std::string(fallback);
}

}  // namespace sonarch
