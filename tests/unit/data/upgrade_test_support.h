#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "data/catalogue/record.h"
#include "data/catalogue/sqlite_statement.h"
#include "data/startup/error_catalogue.h"
#include "data/upgrade/table_file.h"
#include "data/upgrade/table_version_manager.h"
#include "data_test_support.h"

namespace sonarch {

// The services one table's version manager works with, over a data folder.
struct UpgradeRig {
  explicit UpgradeRig(const std::filesystem::path& folder)
      : log(folder), recovery(folder), versions(folder, "Beta v2004.7.12.836") {}

  RecordingSink sink;
  ErrorCatalogue catalogue{sink};
  UpgradeLog log;
  UpgradeMessages messages{catalogue, log};
  RecoveryRecords recovery;
  VersionInfoFile versions;
  UpgradeServices services{messages, recovery, versions};
};

// The record's values as its file stores them: STRING fields padded.
inline Row RowOf(const Record& record) {
  Row row;
  for (size_t i = 0; i < record.def().columns.size(); ++i) {
    row.push_back(record.Value(i));
    const Column& column = record.def().columns[i];
    if (column.type == FieldType::kString)
      std::get<std::string>(row.back()).resize(column.width, ' ');
  }
  return row;
}

// Adds rows to a table file of any layout, as a file of that layout holds
// them.
inline bool AddRows(const std::filesystem::path& file, const TableDef& def,
                    const std::vector<Row>& rows) {
  const Database db = OpenDatabase(file);
  if (!db || !ExecSql(db.get(), "BEGIN")) return false;
  RowWriter writer(db.get(), def);
  for (const Row& row : rows) {
    if (writer.Insert(row) != SQLITE_DONE) return false;
  }
  return ExecSql(db.get(), "COMMIT");
}

inline std::string RowText(const Row& row) {
  std::string text;
  for (const FieldValue& value : row) {
    if (const auto* i = std::get_if<int64_t>(&value)) text += std::to_string(*i);
    if (const auto* d = std::get_if<double>(&value)) text += std::to_string(*d);
    if (const auto* s = std::get_if<std::string>(&value)) text += *s;
    if (const auto* b = std::get_if<std::vector<uint8_t>>(&value))
      text += std::to_string(b->size());
    text += '|';
  }
  return text;
}

// The rows of a table as text, for comparing whole contents.
inline std::multiset<std::string> RowsOf(const std::filesystem::path& file, const TableDef& def) {
  std::multiset<std::string> rows;
  const Database db = OpenDatabase(file);
  if (!db) return rows;
  (void)ReadRows(db.get(), def, {}, [&](Row&& row) {
    rows.insert(RowText(row));
    return true;
  });
  return rows;
}

inline int LayoutOf(const std::filesystem::path& file) {
  const Database db = OpenDatabase(file);
  return db ? StoredLayout(db.get()) : -1;
}

}  // namespace sonarch
