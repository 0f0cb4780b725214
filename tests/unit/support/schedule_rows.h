#pragma once

#include <shapefil.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "data/catalogue/schedule_file.h"

namespace sonarch::test_support {

// One schedule entry: its frequency and any text fields by catalogue name.
struct ScheduleRow {
  double frequency;
  std::vector<std::pair<std::string, std::string>> texts;
};

// Writes a schedule file with shapelib, as the schedule service's files are
// written; false when it cannot.
inline bool WriteSchedule(const std::filesystem::path& path, const std::vector<ScheduleRow>& rows) {
  if (!ScheduleFile::CreateEmpty(path).ok()) return false;
  DBFHandle file = DBFOpen(path.c_str(), "rb+");
  if (file == nullptr) return false;
  bool written = true;
  const int frequency = DBFGetFieldIndex(file, "FREQ");
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const ScheduleRow& row = rows[static_cast<size_t>(i)];
    written = written && DBFWriteDoubleAttribute(file, i, frequency, row.frequency);
    for (const auto& [field, text] : row.texts) {
      const int stored = DBFGetFieldIndex(file, std::string(DbaseFieldName(field)).c_str());
      written = written && stored >= 0 && DBFWriteStringAttribute(file, i, stored, text.c_str());
    }
  }
  DBFClose(file);
  return written;
}

}  // namespace sonarch::test_support
