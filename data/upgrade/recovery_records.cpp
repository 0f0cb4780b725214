#include "data/upgrade/recovery_records.h"

#include <charconv>
#include <ctime>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "data/startup/ini_file.h"
#include "data/startup/time_text.h"
#include "data/upgrade/safe_file.h"

namespace sonarch {
namespace {

std::string Key(int slot, std::string_view name) {
  return "Op" + std::to_string(slot) + std::string(name);
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

RecoveryRecords::RecoveryRecords(std::filesystem::path folder, std::string_view programName)
    : path_(std::move(folder) / kFileName),
      section_(std::string(programName) + " File Upgrade Manager") {}

std::string RecoveryRecords::Today() {
  return LocalTimeText(std::time(nullptr), "%m/%d/%Y");
}

std::array<RecoveryRecord, RecoveryRecords::kSlots> RecoveryRecords::ReadAll() const {
  IniContents contents;
  ParseIni(ReadText(path_), contents);
  std::array<RecoveryRecord, kSlots> records;
  const auto found = contents.find(section_);
  if (found == contents.end()) return records;
  const IniSection& keys = found->second;
  auto value = [&](int slot, std::string_view name) {
    const auto key = keys.find(Key(slot, name));
    return key == keys.end() ? std::string() : key->second;
  };
  for (int slot = 0; slot < kSlots; ++slot) {
    RecoveryRecord& record = records[static_cast<size_t>(slot)];
    record.operation = value(slot, "RecoveryOperation");
    record.label = value(slot, "RecoveryFileLabel");
    const std::string version = value(slot, "RecoveryFileVersion");
    (void)std::from_chars(version.data(), version.data() + version.size(), record.version);
    record.file = value(slot, "RecoveryFileName");
    record.secondary = value(slot, "SecondaryFileName");
    record.date = value(slot, "RecoveryDate");
  }
  return records;
}

// The whole file is replaced at once: a crash while a record is written
// leaves the records as they were.
Status RecoveryRecords::Write(int slot, const RecoveryRecord& record) {
  const bool empty = record.label.empty();
  const std::vector<std::pair<std::string, std::string>> values{
      {Key(slot, "RecoveryOperation"), record.operation},
      {Key(slot, "RecoveryFileLabel"), record.label},
      {Key(slot, "RecoveryFileVersion"), empty ? "" : std::to_string(record.version)},
      {Key(slot, "RecoveryFileName"), record.file},
      {Key(slot, "SecondaryFileName"), record.secondary},
      {Key(slot, "RecoveryDate"), record.date},
  };
  return WriteFileSafely(path_, MergeIni(ReadText(path_), section_, values));
}

std::optional<int> RecoveryRecords::Add(RecoveryRecord record) {
  const auto records = ReadAll();
  for (int slot = 0; slot < kSlots; ++slot) {
    if (!records[static_cast<size_t>(slot)].label.empty()) continue;
    if (!Replace(slot, std::move(record))) return std::nullopt;
    return slot;
  }
  return std::nullopt;
}

Status RecoveryRecords::Replace(int slot, RecoveryRecord record) {
  record.date = Today();
  return Write(slot, record);
}

Status RecoveryRecords::Clear(int slot) {
  return Write(slot, RecoveryRecord{});
}

}  // namespace sonarch
