#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/catalogue/record.h"
#include "data/catalogue/sqlite_statement.h"
#include "data/catalogue/table_definition.h"
#include "data/startup/error_catalogue.h"

struct sqlite3;

namespace sonarch {

enum class TableError : uint8_t {
  kNone,
  kNotFound,      // no such record, or no further record in the order
  kNoFile,        // the file (or its table) is missing and is not created when missing
  kDuplicate,     // a unique key would hold a value twice; message 13 was shown
  kInvalidValue,  // a field rule refused a value; the Value Error notice was shown
  kFieldSize,     // a text longer than its field, or a number outside its type
  kOldLayout,     // the file holds an earlier layout; the upgrade converts it
  kDamaged,       // the file is no table container, or its table does not fit
  kNotOpen,
  kStorage,  // any other failure of the storage engine
};

struct [[nodiscard]] TableStatus {
  TableError error = TableError::kNone;
  std::string message;

  bool ok() const { return error == TableError::kNone; }
  explicit operator bool() const { return ok(); }
};

// One table of the catalogue over its SQLite file: the record buffer, the
// keys as indexes, the field rules, the priming of new records and the
// relations to child tables in the same file.
class DataTable {
 public:
  DataTable(const TableDef& def, ErrorCatalogue& messages);
  ~DataTable();
  DataTable(const DataTable&) = delete;
  DataTable& operator=(const DataTable&) = delete;

  // "name" or "name\!Table"; the second addresses a table inside a container
  // and must name this table. Takes effect at the next Open.
  void SetFileName(std::string fileName) { fileName_ = std::move(fileName); }
  [[nodiscard]] const std::string& FileName() const { return fileName_; }

  // Opens the file, creating it (and the table inside it) when the catalogue
  // says so. A file of another layout is refused with kOldLayout.
  TableStatus Open();
  // Opens the file, creating it (and the table inside it) when missing,
  // whatever the catalogue says.
  TableStatus OpenOrCreate() { return OpenFile(true); }
  // Creates the file afresh, empty, whatever the catalogue says (a table
  // addressed inside a container is emptied instead); used to write the
  // delivered files and the tables rebuilt at every start.
  TableStatus Create();
  void Close();
  [[nodiscard]] bool IsOpen() const { return db_ != nullptr; }

  [[nodiscard]] const TableDef& def() const { return def_; }
  [[nodiscard]] Record& Buffer() { return buffer_; }
  [[nodiscard]] const Record& Buffer() const { return buffer_; }
  // Clears the buffer and gives it the values new records start with.
  void Prime();

  // Chooses the key order by name or description; reading restarts.
  TableStatus SetOrder(std::string_view key);
  // Without an order records come in the order they were added.
  void ClearOrder();
  // Next reads the first record, Previous the last.
  void Restart();
  // Next reads the first record whose key is at or after `start`'s key
  // values; Previous the last one at or before them.
  void StartFrom(const Record& start);
  TableStatus Next();
  TableStatus Previous();

  // Reads into the buffer the first record whose components of `key` equal
  // those of `values`.
  TableStatus Fetch(std::string_view key, const Record& values);

  // Write the buffer. On failure the buffer keeps what the caller put in.
  TableStatus Insert();
  TableStatus Update();  // the record last read, fetched or inserted
  TableStatus Delete();

  // Groups many writes into one transaction; each write still succeeds or
  // fails on its own.
  TableStatus Begin();
  TableStatus Commit();
  void Rollback();
  // Inside a transaction, many inserts go faster when the keys that allow
  // duplicates are built once at the end than when each insert updates them;
  // a rollback brings them back. Unique keys stay to refuse duplicates.
  TableStatus SuspendKeys();
  TableStatus RestoreKeys();

  [[nodiscard]] std::optional<int64_t> Count();
  TableStatus Empty();

  // Deletes a table file (the container as a whole) with the storage
  // engine's side files. The file must not be open.
  static TableStatus RemoveFile(std::string_view fileName);

  // The file part of a file name, without "\!Table".
  static std::filesystem::path FilePart(std::string_view fileName);

 private:
  struct Position {
    std::vector<FieldValue> keyValues;
    int64_t rowid = 0;
    bool atStart = true;  // set by StartFrom: the bound is inclusive
  };

  TableStatus OpenFile(bool create);
  TableStatus Step(bool forward);
  // The query that reads on from the current position in one direction.
  [[nodiscard]] std::unique_ptr<SqliteStatement> OpenCursor(bool forward) const;
  TableStatus CheckRecord(std::vector<FieldValue>& values);
  // The field rules, then CheckRecord on a copy of the buffer.
  TableStatus Validate(std::vector<FieldValue>& values);
  TableStatus WriteFailure(std::string_view what);
  // The stored values of the relations' parent fields of the buffer's record.
  std::optional<std::vector<FieldValue>> StoredParentValues();
  std::string ChildStatement(const RelationDef& relation, bool update) const;
  TableStatus Failure(TableError error, std::string_view what) const;
  TableStatus EnsureTable(const TableDef& def, std::string_view table, bool create);

  const TableDef& def_;
  ErrorCatalogue& messages_;
  std::string fileName_;
  std::string table_;
  sqlite3* db_ = nullptr;
  Record buffer_;
  const KeyDef* order_ = nullptr;
  std::optional<Position> position_;
  std::unique_ptr<SqliteStatement> cursor_;  // the read in progress, if any
  std::unique_ptr<SqliteStatement> insert_;  // kept: imports insert many records
  bool cursorForward_ = true;
};

}  // namespace sonarch
