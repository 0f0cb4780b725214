/*
 * Wraps the SQLite calls the upgrade needs on a table file. It opens a file or a working copy,
 * checks integrity and locks, reads the stored layout version and column names, and moves rows.
 * Rows are read in rowid order through ReadRows, or through SalvageRows on a damaged file.
 * ConvertRow reshapes them from one TableDef to another, and RowWriter writes them; it builds its
 * INSERT and key-lookup SQL once and prepares a statement per row. Every function takes a raw
 * sqlite3 handle the caller owns, except the openers, which return a Database that closes itself.
 */
#include "data/upgrade/table_file.h"

#include <stdexcept>

#include "data/catalogue/data_table.h"
#include "data/catalogue/sqlite_statement.h"
#include "data/catalogue/table_catalogue.h"
#include "data/startup/command_line.h"

namespace sonarch {
namespace {

bool IsBusy(int rc) {
  // Extended result codes keep the primary code in the low byte, so extended busy or locked
  // variants also count as busy here.
  rc &= 0xff;
  return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

// Reads def's columns from the current result row starting at column `first`; SalvageRows passes 1
// because its column 0 is the rowid.
Row ReadRow(const SqliteStatement& read, const TableDef& def, int first) {
  Row row;
  row.reserve(def.columns.size());
  for (size_t i = 0; i < def.columns.size(); ++i) {
    row.push_back(read.Read(first + static_cast<int>(i), def.columns[i].type));
  }
  return row;
}

}  // namespace

Database OpenDatabase(const std::filesystem::path& path, std::string* error) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  // The handle is wrapped before rc is checked because sqlite3_open_v2 can allocate a handle even
  // when it fails; the wrapper closes it on the nullptr return. No SQLITE_OPEN_CREATE flag is
  // passed, so a missing file fails to open.
  Database db(raw);
  if (rc != SQLITE_OK) {
    // The handle's own message is more specific when there is one; with no handle only the result
    // code can be turned into text.
    if (error != nullptr) *error = db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc);
    return nullptr;
  }
  return db;
}

Database OpenWorkingCopy(const std::filesystem::path& path, std::string* error) {
  Database db = OpenDatabase(path, error);
  if (db && !ExecSql(db.get(), "PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY")) {
    if (error != nullptr) *error = sqlite3_errmsg(db.get());
    return nullptr;
  }
  return db;
}

FileState ExamineFile(const std::filesystem::path& path) {
  const Database db = OpenDatabase(path);
  if (!db) return FileState::kDamaged;
  // quick_check answers with a single row "ok" when it finds nothing wrong; any other first row,
  // or no row at all, marks the file damaged.
  SqliteStatement check(db.get(), "PRAGMA quick_check");
  const int rc = check.Step();
  // Busy or locked is told apart from damage so callers report another connection instead of
  // attempting a repair.
  if (IsBusy(rc)) return FileState::kLocked;
  if (rc != SQLITE_ROW || std::get<std::string>(check.Read(0, FieldType::kCString)) != "ok") {
    return FileState::kDamaged;
  }
  // BEGIN IMMEDIATE takes the write lock at once, so it fails busy when another connection is
  // writing even though the read above succeeded; the ROLLBACK gives the lock back.
  if (!ExecSql(db.get(), "BEGIN IMMEDIATE")) {
    return IsBusy(sqlite3_errcode(db.get())) ? FileState::kLocked : FileState::kDamaged;
  }
  (void)ExecSql(db.get(), "ROLLBACK");
  return FileState::kSound;
}

int StoredLayout(sqlite3* db) {
  SqliteStatement version(db, "PRAGMA user_version");
  return version.Step() == SQLITE_ROW ? static_cast<int>(version.Integer(0)) : -1;
}

std::vector<std::string> StoredColumns(sqlite3* db, std::string_view table) {
  std::vector<std::string> names;
  SqliteStatement columns(db, "SELECT name FROM pragma_table_info(?)");
  columns.Bind(std::string(table));
  while (columns.Step() == SQLITE_ROW) {
    names.push_back(std::get<std::string>(columns.Read(0, FieldType::kCString)));
  }
  return names;
}

std::vector<std::string_view> StoredTables(sqlite3* db, std::string_view own) {
  std::vector<std::string_view> tables{own};
  for (const TableDef& def : Catalogue()) {
    // Skipping `own` keeps it from being listed twice; catalogue entries flagged dBase are never
    // looked for.
    if (def.dBase || EqualsNoCase(def.name, own)) continue;
    if (!StoredColumns(db, def.name).empty()) tables.push_back(def.name);
  }
  return tables;
}

Row ConvertRow(const TableDef& from, const TableDef& to, const Row& row) {
  Row converted;
  converted.reserve(to.columns.size());
  for (const Column& column : to.columns) {
    // Example: converting a V4_LOG row to the catalogue LOG, ADIF has no source index and gets
    // EmptyValue of its type; columns only `from` has are dropped, and the result follows `to`'s
    // column order.
    const int source = from.ColumnIndex(column.name);
    converted.push_back(source < 0 ? EmptyValue(column.type) : row[static_cast<size_t>(source)]);
  }
  return converted;
}

int ReadRows(sqlite3* db, const TableDef& def, std::string_view where,
             const std::function<bool(Row&&)>& each) {
  std::string sql = "SELECT " + ColumnList(def) + " FROM " + QuoteName(def.name);
  if (!where.empty()) sql += " WHERE " + std::string(where);
  SqliteStatement read(db, sql + " ORDER BY rowid");
  int rc = SQLITE_ROW;
  while ((rc = read.Step()) == SQLITE_ROW) {
    // A stop requested by `each` also returns SQLITE_DONE, so callers cannot tell it from the end
    // of the table and must record their own reason for stopping.
    if (!each(ReadRow(read, def, 0))) return SQLITE_DONE;
  }
  return rc;
}

// The bytes of the database's pages.
int64_t FileBytes(sqlite3* db) {
  SqliteStatement pages(db, "PRAGMA page_count");
  SqliteStatement size(db, "PRAGMA page_size");
  if (pages.Step() != SQLITE_ROW || size.Step() != SQLITE_ROW) return 0;
  return pages.Integer(0) * size.Integer(0);
}

// A damaged page stops a read at the row after `last`. The rows beyond it
// are reached again by starting just past the damage: the first start that
// reads is found by doubling the jump, then narrowed by halving it.
//
// On a damaged file SQLite may also return rowids out of order or again; only
// rows past the last one taken count, and never more than the file's pages
// can hold (a row takes at least four bytes of a page), so the salvage ends.
void SalvageRows(sqlite3* db, const TableDef& def, const std::function<void(Row&&)>& each) {
  const std::string sql = "SELECT rowid, " + ColumnList(def) + " FROM " + QuoteName(def.name) +
                          " WHERE rowid > ? ORDER BY rowid";
  // Probes with a fresh statement whether a first step past `after` works; a row and a clean end
  // both count as readable, only an error does not.
  auto readsFrom = [&](int64_t after) {
    SqliteStatement probe(db, sql);
    probe.Bind(after);
    const int rc = probe.Step();
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
  };
  // Row budget example: 1000 pages of 4096 bytes allow 1,024,000 rows before the salvage gives up.
  int64_t rowsLeft = FileBytes(db) / 4;
  int64_t last = 0;
  for (;;) {
    {
      SqliteStatement read(db, sql);
      read.Bind(last);
      int rc = SQLITE_ROW;
      // The loop also stops on a rowid not above `last`, which leaves rc at SQLITE_ROW and sends
      // control to the probing below as if a page had failed.
      while ((rc = read.Step()) == SQLITE_ROW && read.Integer(0) > last) {
        if (rowsLeft-- <= 0) return;
        last = read.Integer(0);
        each(ReadRow(read, def, 1));
      }
      // Only a clean end of the table finishes; an error or an out-of-order rowid falls through to
      // the search for the next readable start.
      if (rc == SQLITE_DONE) return;
    }
    int64_t failing = last;
    int64_t jump = 1;
    // Worked example: with last = 100, probes past 101 and 102 fail and past 104 succeeds, so
    // failing = 102 and reading = 104; halving then tries 103, and if that reads, the next pass
    // reads rowids above 103.
    while (!readsFrom(last + jump)) {
      failing = last + jump;
      // The cap keeps the doubled jump within int64_t.
      if (jump > (int64_t{1} << 61)) return;  // nothing readable lies beyond
      jump *= 2;
    }
    int64_t reading = last + jump;
    // failing always names a start that errors (or last) and reading one that reads; the gap
    // halves until they are adjacent.
    while (reading - failing > 1) {
      const int64_t middle = failing + (reading - failing) / 2;
      (readsFrom(middle) ? reading : failing) = middle;
    }
    last = reading;
  }
}

RowWriter::RowWriter(sqlite3* db, const TableDef& def) : db_(db) {
  insertSql_ = "INSERT INTO " + QuoteName(def.name) + " (" + ColumnList(def) + ") VALUES (";
  for (size_t i = 0; i < def.columns.size(); ++i) insertSql_ += i == 0 ? "?" : ", ?";
  insertSql_ += ")";
  // A primary key wins wherever it sits in the list; otherwise the first key is used, and with no
  // keys existsSql_ stays empty so KeyExists answers false.
  const KeyDef* key = def.keys.empty() ? nullptr : &def.keys.front();
  for (const KeyDef& candidate : def.keys) {
    if (candidate.primary) key = &candidate;
  }
  if (key == nullptr) return;
  // WHERE 1 lets every key component be appended the same way, as AND column = ?.
  existsSql_ = "SELECT 1 FROM " + QuoteName(def.name) + " WHERE 1";
  for (const std::string_view component : key->components) {
    const auto column = static_cast<size_t>(def.ColumnIndex(component));
    keyColumns_.push_back(column);
    existsSql_ += " AND " + QuoteName(def.columns[column].name) + " = ?";
    // Case-insensitive keys compare text columns with NOCASE, so "ABC" and "abc" count as the same
    // key.
    if (key->noCase && IsText(def.columns[column].type)) existsSql_ += " COLLATE NOCASE";
  }
  existsSql_ += " LIMIT 1";
}

int RowWriter::Insert(const Row& row) {
  SqliteStatement insert(db_, insertSql_);
  for (const FieldValue& value : row) insert.Bind(value);
  const int rc = insert.Step();
  // Extended constraint codes are folded into the primary SQLITE_CONSTRAINT so callers compare
  // against one value; every other result passes unchanged.
  return (rc & 0xff) == SQLITE_CONSTRAINT ? SQLITE_CONSTRAINT : rc;
}

bool RowWriter::KeyExists(const Row& row) {
  if (existsSql_.empty()) return false;
  SqliteStatement exists(db_, existsSql_);
  // keyColumns_ holds each key component's index in the row, in the order the ? marks appear in
  // existsSql_.
  for (const size_t column : keyColumns_) exists.Bind(row[column]);
  return exists.Step() == SQLITE_ROW;
}

Status CreateLayoutFile(const std::filesystem::path& path, const std::vector<const TableDef*>& defs,
                        int version, ErrorCatalogue& messages) {
  // Any file already at path is removed first, so the tables are created into a fresh file.
  if (TableStatus removed = DataTable::RemoveFile(path.string()); !removed) {
    return Status::Error(removed.message);
  }
  for (const TableDef* def : defs) {
    DataTable table(*def, messages);
    table.SetFileName(path.string());
    if (TableStatus created = table.OpenOrCreate(); !created) return Status::Error(created.message);
  }
  const Database db = OpenDatabase(path);
  // user_version records the layout, which StoredLayout and DetectVersion read back.
  if (!db || !ExecSql(db.get(), "PRAGMA user_version = " + std::to_string(version))) {
    return Status::Error("Cannot set the layout of " + path.string());
  }
  return Status::Ok();
}

const TableDef& TableNamed(std::string_view name) {
  for (const TableDef& def : Catalogue()) {
    if (EqualsNoCase(def.name, name)) return def;
  }
  throw std::out_of_range("No table named " + std::string(name));
}

int64_t CountRows(sqlite3* db, std::string_view table) {
  SqliteStatement count(db, "SELECT count(*) FROM " + QuoteName(table));
  // -1 when the table is missing or cannot be read; Convert counts such a table as 0 when
  // totalling.
  return count.Step() == SQLITE_ROW ? count.Integer(0) : -1;
}

std::string LastError(sqlite3* db) {
  // The message is followed by the extended result code in parentheses.
  return std::string(sqlite3_errmsg(db)) + " (" + std::to_string(sqlite3_extended_errcode(db)) +
         ")";
}

}  // namespace sonarch
