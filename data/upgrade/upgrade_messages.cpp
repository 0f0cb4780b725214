#include "data/upgrade/upgrade_messages.h"

#include <array>
#include <cctype>
#include <stdexcept>

namespace sonarch {
namespace {

constexpr Severity kAsk = Severity::kQuestion;
constexpr Severity kTell = Severity::kNotice;

constexpr std::array<ErrorEntry, 13> kEntries{{
    {1, kTell, "Could not \"UPGRADE\" File",
     "The %File file is not a candidate for file upgrades."},
    {2, kTell, "Exclusive File Access Required",
     "%Message of %File could not be performed. Exclusive file access is required."},
    {3, kTell, "Could not \"UPGRADE\" File",
     "The %File file could not be upgraded. Cause:%Message."},
    {4, kTell, "Could not \"REPAIR\" File",
     "The %File file could not be repaired. Cause:%Message."},
    {5, kTell, "Could not \"IMPORT\" User Data",
     "%File file user data could not be merged into the new %File file. Cause:%Message."},
    {6, kTell, "Could not \"REFRESH\" File",
     "The %File file could not be refreshed. Cause:%Message."},
    {7, kAsk, "Program/Data Version Warning!",
     "The %File file was last opened with a different program and/or version (%Message). "
     "Attempting to repair this file with this program version may cause file damage. Continue ?"},
    {8, kTell, "Unrecognized File Version!",
     "Cannot %Message %File. The file does not appear to be a valid version of this file."},
    {9, kAsk, "File repair requires restart", "Restart program to continue repairing %File ?"},
    {10, kAsk, "File repair may require program restart",
     "Restart program to retry repairing %File ?"},
    {11, kTell, "File is prior version",
     "Cannot %Message %File. This file is a prior file version not yet upgraded."},
    {12, kTell, "File recovery failed", "Cannot recover %File from aborted operation. %Message"},
    {13, kTell, "File missing variable name attribute",
     "Cannot %Message %File because it does not have a variable name attribute."},
}};

const ErrorEntry& Entry(uint16_t number) {
  if (number < 1 || number > kEntries.size()) {
    throw std::out_of_range("No file-upgrade message " + std::to_string(number));
  }
  return kEntries[number - 1u];
}

}  // namespace

std::string UpgradeMessages::Text(uint16_t number, std::string_view file,
                                  std::string_view message) {
  return ErrorCatalogue::Fill(Entry(number).text, file, message);
}

std::string UpgradeMessages::Operation(std::string_view name) {
  std::string text = "\"";
  for (const char c : name) text += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text + "\"";
}

Answer UpgradeMessages::Show(uint16_t number, std::string_view file, std::string_view message,
                             bool show) {
  const ErrorEntry& entry = Entry(number);
  const std::string text = Text(number, file, message);
  log_.Write(std::string(entry.title) + ": " + text);
  if (!show) return entry.severity == kAsk ? Answer::kNo : Answer::kOk;
  return messages_.ShowText(entry.severity, entry.title, text);
}

}  // namespace sonarch
