#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "data/startup/status.h"

namespace sonarch {

// An operation under way on a table file: written before its first change,
// cleared after its last step, so that the next start completes or undoes
// an operation a crash interrupted.
struct RecoveryRecord {
  std::string operation;  // "conversion", "file repair recover", "pack" ...
  std::string label;      // the table's name in its file; empty marks a free slot
  int version = 0;
  std::string file;
  std::string secondary;  // the copy or backup involved, or empty
  std::string date;       // month/day/year of writing; valid only that day
};

// "AutoRepair.INI" in the data folder: ten record slots in the section
// "radio File Upgrade Manager".
class RecoveryRecords {
 public:
  static constexpr int kSlots = 10;
  static constexpr std::string_view kFileName = "AutoRepair.INI";

  explicit RecoveryRecords(std::filesystem::path folder, std::string_view programName = "radio");

  // Writes the record into the first free slot, dated today.
  [[nodiscard]] std::optional<int> Add(RecoveryRecord record);
  Status Replace(int slot, RecoveryRecord record);
  Status Clear(int slot);
  [[nodiscard]] std::array<RecoveryRecord, kSlots> ReadAll() const;

  // Today as the records carry it: "12/13/2026".
  static std::string Today();
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  [[nodiscard]] const std::string& section() const { return section_; }

 private:
  Status Write(int slot, const RecoveryRecord& record);

  std::filesystem::path path_;
  std::string section_;
};

}  // namespace sonarch
