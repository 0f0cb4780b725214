#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>

#include "data/catalogue/record.h"

namespace sonarch {

// A prepared statement that finalises itself. Every value reaches SQLite as a
// bound parameter; only identifiers of the program's own tables are written
// into statement texts.
class SqliteStatement {
 public:
  SqliteStatement(sqlite3* db, std::string_view sql);
  ~SqliteStatement() { sqlite3_finalize(stmt_); }
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  [[nodiscard]] bool prepared() const { return stmt_ != nullptr; }
  // Binds to the next parameter.
  void Bind(const FieldValue& value) { Bind(value, SQLITE_TRANSIENT); }
  // Binds to the next parameter without a copy: `value` must stay as it is
  // until the next Reset.
  void BindUncopied(const FieldValue& value) { Bind(value, SQLITE_STATIC); }
  // Ready to run again with new values.
  void Reset() {
    if (stmt_ == nullptr) return;
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    next_ = 1;
  }
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int Step() { return stmt_ == nullptr ? prepareCode_ : sqlite3_step(stmt_); }
  [[nodiscard]] FieldValue Read(int column, FieldType type) const;
  // Read into `value`, whose text keeps its room: reading row after row
  // into one record then allocates nothing.
  void ReadInto(int column, FieldType type, FieldValue& value) const;
  [[nodiscard]] int64_t Integer(int column) const { return sqlite3_column_int64(stmt_, column); }

 private:
  void Bind(const FieldValue& value, sqlite3_destructor_type keep);

  sqlite3_stmt* stmt_ = nullptr;
  int prepareCode_ = SQLITE_OK;
  int next_ = 1;
};

// Runs a statement without parameters or results; false on error.
[[nodiscard]] bool ExecSql(sqlite3* db, const std::string& sql);

// An identifier in double quotes. Used only with names from the table
// definitions, which hold no quotes.
std::string QuoteName(std::string_view name);

// The table's columns, quoted and separated by commas, in their order.
std::string ColumnList(const TableDef& def);

// Gives the connection a NOCASE collation in SQLite's own order that passes
// over equal stretches eight bytes at a time: key texts are padded with
// blanks to their width, and building a case-insensitive key compares them
// millions of times. Where SQLite refuses, its own NOCASE stays, which
// orders the same.
void UseQuickNoCase(sqlite3* db);

}  // namespace sonarch
