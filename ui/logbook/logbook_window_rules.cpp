/*
 * Holds the rules behind the log book browser's file choice and mode mapping. Everything here is
 * path and string work except the existence check.
 */
#include "ui/logbook/logbook_window_rules.h"

#include <utility>

#include "data/startup/command_line.h"

namespace sonarch {

std::filesystem::path LogbookWindowRules::Resolved(const std::string& name) const {
  const std::filesystem::path path(name);
  return path.is_absolute() ? path : dataFolder_ / path;
}

bool LogbookWindowRules::HasExtension(const std::string& name) {
  // The extension is compared without regard to case, so "LOG.RAL" qualifies.
  return EqualsNoCase(std::filesystem::path(name).extension().string(), ".ral");
}

bool LogbookWindowRules::OpensWithoutAsking(const std::string& name) const {
  // The error_code overload makes an unreadable path count as missing instead of throwing.
  std::error_code error;
  return (HasExtension(name) && std::filesystem::exists(Resolved(name), error)) ||
         EqualsNoCase(name, kDefaultLogbook);
}

std::string LogbookWindowRules::WithExtension(std::string name) {
  if (!HasExtension(name)) name += ".ral";
  return name;
}

std::string LogbookWindowRules::LogMode(std::string_view rigMode) {
  // The lookup matches exactly, case included. Any rig mode not listed, data modes among them,
  // gives an empty string.
  static constexpr std::pair<std::string_view, std::string_view> kModes[] = {
      {"USB", "SSB"}, {"LSB", "SSB"}, {"CW", "CW"},  {"CWR", "CW"},    {"AM", "AM"},
      {"SAM", "AM"},  {"FM", "FM"},   {"WFM", "FM"}, {"RTTY", "RTTY"}, {"RTTYR", "RTTY"}};
  for (const auto& [rig, log] : kModes) {
    if (rig == rigMode) return std::string(log);
  }
  return {};
}

}  // namespace sonarch
