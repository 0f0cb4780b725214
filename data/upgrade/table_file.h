#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/catalogue/record.h"
#include "data/catalogue/table_definition.h"
#include "data/startup/error_catalogue.h"
#include "data/startup/status.h"

namespace sonarch {

// The storage engine's side of the upgrade: table files as SQLite
// databases, read and written record by record.

struct DatabaseCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;

// Opens an existing file for reading and writing without waiting for other
// connections; nullptr when that fails. Opening for writing lets the
// storage engine roll back a transaction a crash interrupted.
Database OpenDatabase(const std::filesystem::path& path, std::string* error = nullptr);

// Opens a working copy. It replaces a file only when complete, after a
// flush of its own, and is thrown away after a crash, so its commits need
// not reach the disk one by one.
Database OpenWorkingCopy(const std::filesystem::path& path, std::string* error = nullptr);

// What examining a file found.
enum class FileState : uint8_t { kSound, kDamaged, kLocked };
// Whether the file is a sound database that no other connection is writing.
FileState ExamineFile(const std::filesystem::path& path);

// The layout the file records; -1 when it cannot be read.
int StoredLayout(sqlite3* db);
// The column names of `table` in the file, in stored order.
std::vector<std::string> StoredColumns(sqlite3* db, std::string_view table);
// The catalogue tables present in the file, in catalogue order; `own`
// first, even when the file does not hold it.
std::vector<std::string_view> StoredTables(sqlite3* db, std::string_view own);

// A record read in one layout, given to the writer in another.
using Row = std::vector<FieldValue>;
// Brings a row of `from` to the columns of `to`: columns are matched by
// name; a column `from` lacks is zero or blank.
Row ConvertRow(const TableDef& from, const TableDef& to, const Row& row);

// Reads the rows of `def` in stored order; `each` returns false to stop.
// Returns the storage engine's result (SQLITE_DONE when all were read).
int ReadRows(sqlite3* db, const TableDef& def, std::string_view where,
             const std::function<bool(Row&&)>& each);

// Reads every row of `def` that can still be read from a damaged file,
// stepping over the parts that cannot.
void SalvageRows(sqlite3* db, const TableDef& def, const std::function<void(Row&&)>& each);

// Inserts rows into `def`'s table.
class RowWriter {
 public:
  RowWriter(sqlite3* db, const TableDef& def);
  // The storage engine's result: SQLITE_DONE, or SQLITE_CONSTRAINT when a
  // unique key would hold a value twice, or another error.
  int Insert(const Row& row);
  // Whether a row with the same values of the table's primary key (or its
  // first key) is there already.
  [[nodiscard]] bool KeyExists(const Row& row);

 private:
  sqlite3* db_;
  std::string insertSql_;
  std::string existsSql_;
  std::vector<size_t> keyColumns_;
};

// Creates `path` holding the tables `defs` as layout `version` describes
// them, empty; earlier layouts are made this way for tests.
Status CreateLayoutFile(const std::filesystem::path& path, const std::vector<const TableDef*>& defs,
                        int version, ErrorCatalogue& messages);

// The catalogue table stored under `name` ("Bands"); std::out_of_range when
// there is none.
const TableDef& TableNamed(std::string_view name);

// The number of rows of `table`; -1 when it cannot be counted.
int64_t CountRows(sqlite3* db, std::string_view table);
// The storage engine's text of the last error.
std::string LastError(sqlite3* db);

}  // namespace sonarch
