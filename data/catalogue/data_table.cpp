#include "data/catalogue/data_table.h"

#include <sqlite3.h>

#include <cmath>

#include "data/catalogue/sqlite_statement.h"
#include "data/catalogue/table_catalogue.h"
#include "data/startup/command_line.h"

namespace sonarch {
namespace {

constexpr uint16_t kDuplicateMessage = 13;
constexpr std::string_view kContainerMark = "\\!";

// A key component as it is compared: text of a case-insensitive key with
// the NOCASE collation.
std::string IndexName(std::string_view table, const KeyDef& key) {
  return std::string(table) + "_" + std::string(key.name);
}

std::string ComponentExpr(const TableDef& def, const KeyDef& key, std::string_view component) {
  const Column& column = def.columns[static_cast<size_t>(def.ColumnIndex(component))];
  std::string expr = QuoteName(column.name);
  if (key.noCase && IsText(column.type)) expr += " COLLATE NOCASE";
  return expr;
}

// An optional key leaves out records whose components are all blank or zero.
std::string OptionalPredicate(const TableDef& def, const KeyDef& key) {
  std::string predicate = "(";
  for (size_t i = 0; i < key.components.size(); ++i) {
    const Column& column = def.columns[static_cast<size_t>(def.ColumnIndex(key.components[i]))];
    if (i > 0) predicate += " OR ";
    predicate += IsText(column.type) ? "rtrim(" + QuoteName(column.name) + ") <> ''"
                                     : QuoteName(column.name) + " <> 0";
  }
  return predicate + ")";
}

std::string SqlType(FieldType type) {
  if (IsReal(type)) return "REAL NOT NULL DEFAULT 0";
  if (IsText(type)) return "TEXT NOT NULL DEFAULT ''";
  if (type == FieldType::kBlob) return "BLOB NOT NULL DEFAULT x''";
  return "INTEGER NOT NULL DEFAULT 0";
}

bool IsConstraint(sqlite3* db) {
  return (sqlite3_errcode(db) & 0xff) == SQLITE_CONSTRAINT;
}

// Rolls back unless committed. A savepoint, so that it nests inside a
// transaction the caller began.
class Transaction {
 public:
  explicit Transaction(sqlite3* db) : db_(db), begun_(ExecSql(db, "SAVEPOINT change")) {}
  ~Transaction() {
    if (begun_) (void)ExecSql(db_, "ROLLBACK TO change; RELEASE change");
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  [[nodiscard]] bool begun() const { return begun_; }
  [[nodiscard]] bool Commit() {
    if (!ExecSql(db_, "RELEASE change")) return false;
    begun_ = false;
    return true;
  }

 private:
  sqlite3* db_;
  bool begun_;
};

// Text of the list in a rule, as the Value Error notice shows it: 'Yes','No'.
std::string QuotedList(const FieldRule& rule) {
  std::string list;
  for (const std::string_view value : rule.allowed) {
    if (!list.empty()) list += ',';
    list.append("'").append(value).append("'");
  }
  return list;
}

}  // namespace

DataTable::DataTable(const TableDef& def, ErrorCatalogue& messages)
    : def_(def), messages_(messages), fileName_(def.defaultFile), buffer_(def) {}

DataTable::~DataTable() {
  Close();
}

std::filesystem::path DataTable::FilePart(std::string_view fileName) {
  const size_t mark = fileName.find(kContainerMark);
  return std::filesystem::path(std::string(fileName.substr(0, mark)));
}

TableStatus DataTable::Failure(TableError error, std::string_view what) const {
  std::string message(what);
  if (db_ != nullptr) message += std::string(": ") + sqlite3_errmsg(db_);
  return {error, message};
}

TableStatus DataTable::EnsureTable(const TableDef& def, std::string_view table, bool create) {
  if (create) {
    std::string sql = "CREATE TABLE IF NOT EXISTS " + QuoteName(table) + " (";
    for (size_t i = 0; i < def.columns.size(); ++i) {
      if (i > 0) sql += ", ";
      sql += QuoteName(def.columns[i].name) + " " + SqlType(def.columns[i].type);
    }
    if (!ExecSql(db_, sql + ")")) return Failure(TableError::kStorage, "Cannot create table");
  }
  for (const KeyDef& key : def.keys) {
    std::string sql = std::string("CREATE ") + (key.unique ? "UNIQUE " : "") +
                      "INDEX IF NOT EXISTS " + QuoteName(IndexName(table, key)) + " ON " +
                      QuoteName(table) + " (";
    for (size_t i = 0; i < key.components.size(); ++i) {
      if (i > 0) sql += ", ";
      sql += ComponentExpr(def, key, key.components[i]);
    }
    sql += ")";
    if (key.optional) sql += " WHERE " + OptionalPredicate(def, key);
    if (!ExecSql(db_, sql)) return Failure(TableError::kStorage, "Cannot build key");
  }
  return {};
}

TableStatus DataTable::Open() {
  return OpenFile(def_.createWhenMissing);
}

TableStatus DataTable::Create() {
  Close();
  // A table inside a container is emptied; the container's other tables stay.
  if (fileName_.find(kContainerMark) != std::string::npos) {
    if (TableStatus opened = OpenFile(true); !opened) return opened;
    return Empty();
  }
  if (TableStatus removed = RemoveFile(fileName_); !removed) return removed;
  return OpenFile(true);
}

TableStatus DataTable::OpenFile(bool create) {
  Close();
  if (def_.dBase) return {TableError::kStorage, "dBase III tables are not table containers"};
  const std::filesystem::path path = FilePart(fileName_);
  table_ = std::string(def_.name);
  if (const size_t mark = fileName_.find(kContainerMark); mark != std::string::npos) {
    if (!EqualsNoCase(std::string_view(fileName_).substr(mark + kContainerMark.size()),
                      def_.name)) {
      return {TableError::kNoFile, fileName_ + " does not address table " + std::string(def_.name)};
    }
  }
  std::error_code error;
  const bool existed = std::filesystem::exists(path, error);
  if (!existed && !create) {
    return {TableError::kNoFile, path.string() + " not found"};
  }
  const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
  if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    TableStatus failed = Failure(TableError::kNoFile, "Cannot open " + path.string());
    Close();
    return failed;
  }
  sqlite3_busy_timeout(db_, 5000);
  UseQuickNoCase(db_);

  int layout = 0;
  {
    SqliteStatement version(db_, "PRAGMA user_version");
    const int rc = version.Step();
    if (rc != SQLITE_ROW) {
      TableStatus failed =
          Failure(rc == SQLITE_NOTADB ? TableError::kDamaged : TableError::kStorage,
                  path.string() + " cannot be read");
      Close();
      return failed;
    }
    layout = static_cast<int>(version.Integer(0));
  }
  std::vector<std::string> stored;
  {
    SqliteStatement columns(db_, "SELECT name FROM pragma_table_info(?)");
    columns.Bind(table_);
    while (columns.Step() == SQLITE_ROW) {
      stored.push_back(std::get<std::string>(columns.Read(0, FieldType::kCString)));
    }
  }

  TableStatus result;
  if (stored.empty()) {
    if (!create) {
      result = {TableError::kNoFile, path.string() + " holds no table " + table_};
    } else if (layout != 0 && layout != def_.layout) {
      result = {TableError::kOldLayout, path.string() + " has layout " + std::to_string(layout)};
    } else {
      Transaction transaction(db_);
      result = EnsureTable(def_, table_, true);
      if (result && !ExecSql(db_, "PRAGMA user_version = " + std::to_string(def_.layout))) {
        result = Failure(TableError::kStorage, "Cannot set the layout");
      }
      if (result && !transaction.Commit()) result = Failure(TableError::kStorage, "Cannot commit");
    }
  } else if (layout != def_.layout) {
    result = {TableError::kOldLayout, path.string() + " has layout " + std::to_string(layout)};
  } else {
    bool fits = stored.size() == def_.columns.size();
    for (size_t i = 0; fits && i < stored.size(); ++i) {
      fits = EqualsNoCase(stored[i], def_.columns[i].name);
    }
    result = fits ? EnsureTable(def_, table_, false)
                  : TableStatus{TableError::kDamaged,
                                "Table " + table_ + " of " + path.string() + " does not fit"};
  }
  // The children of a relation live in the same file; they must exist before
  // a change can be carried to them.
  for (const RelationDef& relation : def_.relations) {
    if (!result) break;
    const TableDef& child = CatalogueTable(relation.childPrefix);
    result = EnsureTable(child, child.name, true);
  }
  if (!result) {
    Close();
    return result;
  }
  order_ = nullptr;
  cursor_.reset();
  position_.reset();
  buffer_.Clear();
  return {};
}

void DataTable::Close() {
  cursor_.reset();
  insert_.reset();
  if (db_ != nullptr) sqlite3_close_v2(db_);
  db_ = nullptr;
}

void DataTable::Prime() {
  buffer_.Clear();
  for (const PrimeValue& prime : def_.primes) {
    if (const auto* number = std::get_if<int64_t>(&prime.value)) {
      buffer_.Set(prime.field, *number);
    } else {
      buffer_.Set(prime.field, std::string(std::get<std::string_view>(prime.value)));
    }
  }
}

TableStatus DataTable::SetOrder(std::string_view key) {
  const KeyDef* found = def_.FindKey(key);
  if (found == nullptr) {
    return {TableError::kNotFound, std::string(def_.prefix) + " has no key " + std::string(key)};
  }
  order_ = found;
  cursor_.reset();
  position_.reset();
  return {};
}

void DataTable::ClearOrder() {
  order_ = nullptr;
  cursor_.reset();
  position_.reset();
}

void DataTable::Restart() {
  cursor_.reset();
  position_.reset();
}

void DataTable::StartFrom(const Record& start) {
  cursor_.reset();
  Position position;
  std::vector<FieldValue> values(start.values_);
  (void)CheckRecord(values);  // pads STRING values so they compare like stored ones
  if (order_ != nullptr) {
    for (const std::string_view component : order_->components) {
      position.keyValues.push_back(values[static_cast<size_t>(def_.ColumnIndex(component))]);
    }
  }
  position_ = std::move(position);
}

TableStatus DataTable::Next() {
  return Step(true);
}
TableStatus DataTable::Previous() {
  return Step(false);
}

TableStatus DataTable::Step(bool forward) {
  if (db_ == nullptr) return {TableError::kNotOpen, "Table not open"};
  // Reading on in the same direction steps the open cursor: one query for a
  // whole pass instead of one per record.
  if (cursor_ == nullptr || cursorForward_ != forward) {
    cursor_ = OpenCursor(forward);
    cursorForward_ = forward;
  }
  const int rc = cursor_->Step();
  if (rc == SQLITE_DONE) {
    cursor_.reset();
    return {TableError::kNotFound, "No further record"};
  }
  if (rc != SQLITE_ROW) {
    cursor_.reset();
    return Failure(TableError::kStorage, "Cannot read " + table_);
  }
  buffer_.id_ = cursor_->Integer(0);
  for (size_t i = 0; i < def_.columns.size(); ++i) {
    cursor_->ReadInto(static_cast<int>(i) + 1, def_.columns[i].type, buffer_.values_[i]);
  }
  Position position{{}, buffer_.id_, false};
  if (order_ != nullptr) {
    for (const std::string_view component : order_->components) {
      position.keyValues.push_back(
          buffer_.values_[static_cast<size_t>(def_.ColumnIndex(component))]);
    }
  }
  position_ = std::move(position);
  return {};
}

std::unique_ptr<SqliteStatement> DataTable::OpenCursor(bool forward) const {
  std::vector<std::string> keyExprs;
  if (order_ != nullptr) {
    for (const std::string_view component : order_->components) {
      keyExprs.push_back(ComponentExpr(def_, *order_, component));
    }
  }
  std::vector<std::string> conditions;
  if (order_ != nullptr && order_->optional) conditions.push_back(OptionalPredicate(def_, *order_));
  std::vector<FieldValue> bound;
  if (position_) {
    std::string left = "(";
    std::string right = "(";
    const bool inclusive = position_->atStart;
    for (size_t i = 0; i < keyExprs.size(); ++i) {
      left += keyExprs[i] + ", ";
      right += "?, ";
      bound.push_back(position_->keyValues[i]);
    }
    if (!inclusive) {
      left += "rowid, ";
      right += "?, ";
      bound.emplace_back(std::in_place_type<int64_t>, position_->rowid);
    }
    if (left.size() > 1) {
      left.resize(left.size() - 2);
      right.resize(right.size() - 2);
      const char* op = forward ? (inclusive ? " >= " : " > ") : (inclusive ? " <= " : " < ");
      conditions.push_back(left + ")" + op + right + ")");
    }
  }
  std::string sql = "SELECT rowid, " + ColumnList(def_) + " FROM " + QuoteName(table_);
  for (size_t i = 0; i < conditions.size(); ++i) {
    sql += (i == 0 ? " WHERE " : " AND ") + conditions[i];
  }
  sql += " ORDER BY ";
  const char* direction = forward ? " ASC" : " DESC";
  for (const std::string& expr : keyExprs) sql += expr + direction + ", ";
  sql += std::string("rowid") + direction;

  auto cursor = std::make_unique<SqliteStatement>(db_, sql);
  for (const FieldValue& value : bound) cursor->Bind(value);
  return cursor;
}

TableStatus DataTable::Fetch(std::string_view keyName, const Record& values) {
  if (db_ == nullptr) return {TableError::kNotOpen, "Table not open"};
  const KeyDef* key = def_.FindKey(keyName);
  if (key == nullptr) {
    return {TableError::kNotFound,
            std::string(def_.prefix) + " has no key " + std::string(keyName)};
  }
  std::vector<FieldValue> wanted(values.values_);
  (void)CheckRecord(wanted);
  std::string sql = "SELECT rowid, " + ColumnList(def_) + " FROM " + QuoteName(table_) + " WHERE ";
  for (const std::string_view component : key->components) {
    sql += ComponentExpr(def_, *key, component) + " = ? AND ";
  }
  sql += key->optional ? OptionalPredicate(def_, *key) : "1";
  sql += " ORDER BY rowid LIMIT 1";
  SqliteStatement read(db_, sql);
  for (const std::string_view component : key->components) {
    read.Bind(wanted[static_cast<size_t>(def_.ColumnIndex(component))]);
  }
  const int rc = read.Step();
  if (rc == SQLITE_DONE) return {TableError::kNotFound, "No such record"};
  if (rc != SQLITE_ROW) return Failure(TableError::kStorage, "Cannot read " + table_);
  buffer_.id_ = read.Integer(0);
  for (size_t i = 0; i < def_.columns.size(); ++i) {
    buffer_.values_[i] = read.Read(static_cast<int>(i) + 1, def_.columns[i].type);
  }
  return {};
}

// Brings `values` to their stored form (STRING padded, SREAL rounded to
// single precision) and refuses what does not fit its field.
TableStatus DataTable::CheckRecord(std::vector<FieldValue>& values) {
  for (size_t i = 0; i < def_.columns.size(); ++i) {
    const Column& column = def_.columns[i];
    FieldValue& value = values[i];
    // Named only when refused: this runs for every field of every write.
    const auto field = [&] { return std::string(def_.prefix) + ":" + column.name; };
    switch (column.type) {
      case FieldType::kString: {
        auto& text = std::get<std::string>(value);
        text.erase(text.find_last_not_of(' ') + 1);
        if (text.size() > column.width) {
          return {TableError::kFieldSize,
                  field() + " holds at most " + std::to_string(column.width) + " characters"};
        }
        text.resize(column.width, ' ');
        break;
      }
      case FieldType::kCString:
      case FieldType::kMemo: {
        const size_t most = column.type == FieldType::kCString ? column.width - 1u : column.width;
        if (std::get<std::string>(value).size() > most) {
          return {TableError::kFieldSize,
                  field() + " holds at most " + std::to_string(most) + " characters"};
        }
        break;
      }
      case FieldType::kSReal: {
        auto& real = std::get<double>(value);
        real = static_cast<double>(static_cast<float>(real));
        break;
      }
      case FieldType::kByte:
      case FieldType::kUShort:
      case FieldType::kULong: {
        const int64_t most = column.type == FieldType::kByte     ? 0xff
                             : column.type == FieldType::kUShort ? 0xffff
                                                                 : 0xffffffffLL;
        const int64_t number = std::get<int64_t>(value);
        if (number < 0 || number > most) {
          return {TableError::kFieldSize, field() + " cannot hold " + std::to_string(number)};
        }
        break;
      }
      case FieldType::kReal:
      case FieldType::kBlob:
        break;
    }
  }
  return {};
}

TableStatus DataTable::Validate(std::vector<FieldValue>& values) {
  for (const FieldRule& rule : def_.rules) {
    const std::string_view value = buffer_.TextView(rule.field);
    bool listed = false;
    for (const std::string_view allowed : rule.allowed) listed = listed || value == allowed;
    if (!listed) {
      const std::string text =
          ErrorCatalogue::Fill(ReplaceAll("The value of %Field must be in the list : %Message.",
                                          "%Field", rule.shownName),
                               {}, QuotedList(rule));
      (void)messages_.ShowText(Severity::kNotice, "Value Error", text);
      return {TableError::kInvalidValue, text};
    }
  }
  values = buffer_.values_;
  return CheckRecord(values);
}

TableStatus DataTable::WriteFailure(std::string_view what) {
  if (IsConstraint(db_)) {
    (void)messages_.Show(kDuplicateMessage);
    return Failure(TableError::kDuplicate, "Duplicate key in " + table_);
  }
  return Failure(TableError::kStorage, std::string(what) + " " + table_);
}

TableStatus DataTable::Insert() {
  cursor_.reset();  // a write ends the read in progress
  if (db_ == nullptr) return {TableError::kNotOpen, "Table not open"};
  std::vector<FieldValue> values;
  if (TableStatus valid = Validate(values); !valid) return valid;
  if (insert_ == nullptr) {
    std::string sql = "INSERT INTO " + QuoteName(table_) + " (" + ColumnList(def_) + ") VALUES (";
    for (size_t i = 0; i < values.size(); ++i) sql += i == 0 ? "?" : ", ?";
    insert_ = std::make_unique<SqliteStatement>(db_, sql + ")");
  }
  insert_->Reset();
  for (const FieldValue& value : values) insert_->BindUncopied(value);
  if (insert_->Step() != SQLITE_DONE) {
    TableStatus failed = WriteFailure("Cannot add to");
    insert_->Reset();
    return failed;
  }
  insert_->Reset();
  buffer_.values_ = std::move(values);
  buffer_.id_ = sqlite3_last_insert_rowid(db_);
  return {};
}

std::optional<std::vector<FieldValue>> DataTable::StoredParentValues() {
  std::vector<FieldValue> old;
  if (def_.relations.empty()) return old;
  std::string sql = "SELECT ";
  for (size_t i = 0; i < def_.relations.size(); ++i) {
    sql += (i == 0 ? "" : ", ") + QuoteName(def_.relations[i].parentField);
  }
  SqliteStatement read(db_, sql + " FROM " + QuoteName(table_) + " WHERE rowid = ?");
  read.Bind(buffer_.id_);
  if (read.Step() != SQLITE_ROW) return std::nullopt;
  for (size_t i = 0; i < def_.relations.size(); ++i) {
    const auto column = static_cast<size_t>(def_.ColumnIndex(def_.relations[i].parentField));
    old.push_back(read.Read(static_cast<int>(i), def_.columns[column].type));
  }
  return old;
}

// The child key the relations go through is case-insensitive, so children
// are matched without regard to case.
std::string DataTable::ChildStatement(const RelationDef& relation, bool update) const {
  const TableDef& child = CatalogueTable(relation.childPrefix);
  const std::string field = QuoteName(relation.childField);
  return (update ? "UPDATE " + QuoteName(child.name) + " SET " + field + " = ?"
                 : "DELETE FROM " + QuoteName(child.name)) +
         " WHERE " + field + " = ? COLLATE NOCASE";
}

TableStatus DataTable::Update() {
  cursor_.reset();  // a write ends the read in progress
  if (db_ == nullptr) return {TableError::kNotOpen, "Table not open"};
  if (buffer_.id_ == 0) return {TableError::kNotFound, "No current record"};
  std::vector<FieldValue> values;
  if (TableStatus valid = Validate(values); !valid) return valid;
  Transaction transaction(db_);
  if (!transaction.begun()) return Failure(TableError::kStorage, "Cannot begin a transaction");
  const auto old = StoredParentValues();
  if (!old) return {TableError::kNotFound, "The record is no longer in " + table_};
  std::string sql = "UPDATE " + QuoteName(table_) + " SET ";
  for (size_t i = 0; i < def_.columns.size(); ++i) {
    sql += (i == 0 ? "" : ", ") + QuoteName(def_.columns[i].name) + " = ?";
  }
  SqliteStatement update(db_, sql + " WHERE rowid = ?");
  for (const FieldValue& value : values) update.Bind(value);
  update.Bind(buffer_.id_);
  if (update.Step() != SQLITE_DONE) return WriteFailure("Cannot change");
  if (sqlite3_changes(db_) == 0)
    return {TableError::kNotFound, "The record is no longer in " + table_};
  for (size_t i = 0; i < def_.relations.size(); ++i) {
    const RelationDef& relation = def_.relations[i];
    const FieldValue& now = values[static_cast<size_t>(def_.ColumnIndex(relation.parentField))];
    if (now == (*old)[i]) continue;
    SqliteStatement carry(db_, ChildStatement(relation, true));
    carry.Bind(now);
    carry.Bind((*old)[i]);
    if (carry.Step() != SQLITE_DONE) return WriteFailure("Cannot carry the change into");
  }
  if (!transaction.Commit()) return Failure(TableError::kStorage, "Cannot commit");
  buffer_.values_ = std::move(values);
  return {};
}

TableStatus DataTable::Delete() {
  cursor_.reset();  // a write ends the read in progress
  if (db_ == nullptr) return {TableError::kNotOpen, "Table not open"};
  if (buffer_.id_ == 0) return {TableError::kNotFound, "No current record"};
  Transaction transaction(db_);
  if (!transaction.begun()) return Failure(TableError::kStorage, "Cannot begin a transaction");
  const auto old = StoredParentValues();
  if (!old) return {TableError::kNotFound, "The record is no longer in " + table_};
  SqliteStatement remove(db_, "DELETE FROM " + QuoteName(table_) + " WHERE rowid = ?");
  remove.Bind(buffer_.id_);
  if (remove.Step() != SQLITE_DONE)
    return Failure(TableError::kStorage, "Cannot delete from " + table_);
  for (size_t i = 0; i < def_.relations.size(); ++i) {
    SqliteStatement children(db_, ChildStatement(def_.relations[i], false));
    children.Bind((*old)[i]);
    if (children.Step() != SQLITE_DONE) {
      return Failure(TableError::kStorage, "Cannot delete the records of " + table_);
    }
  }
  if (!transaction.Commit()) return Failure(TableError::kStorage, "Cannot commit");
  buffer_.id_ = 0;
  return {};
}

std::optional<int64_t> DataTable::Count() {
  if (db_ == nullptr) return std::nullopt;
  SqliteStatement count(db_, "SELECT count(*) FROM " + QuoteName(table_));
  if (count.Step() != SQLITE_ROW) return std::nullopt;
  return count.Integer(0);
}

TableStatus DataTable::Empty() {
  if (db_ == nullptr) return {TableError::kNotOpen, "Table not open"};
  if (!ExecSql(db_, "DELETE FROM " + QuoteName(table_))) {
    return Failure(TableError::kStorage, "Cannot empty " + table_);
  }
  cursor_.reset();
  position_.reset();
  buffer_.id_ = 0;
  return {};
}

TableStatus DataTable::SuspendKeys() {
  if (db_ == nullptr) return {TableError::kNotOpen, "Table not open"};
  cursor_.reset();
  for (const KeyDef& key : def_.keys) {
    if (key.unique) continue;
    if (!ExecSql(db_, "DROP INDEX IF EXISTS " + QuoteName(IndexName(table_, key)))) {
      return Failure(TableError::kStorage, "Cannot suspend key");
    }
  }
  return {};
}

TableStatus DataTable::RestoreKeys() {
  if (db_ == nullptr) return {TableError::kNotOpen, "Table not open"};
  return EnsureTable(def_, table_, false);
}

TableStatus DataTable::Begin() {
  if (db_ == nullptr) return {TableError::kNotOpen, "Table not open"};
  // Many writes touch every key's index; with them all in memory the writes
  // no longer wait on reading the same pages again.
  (void)ExecSql(db_, "PRAGMA cache_size = -65536");
  return ExecSql(db_, "BEGIN IMMEDIATE") ? TableStatus{}
                                         : Failure(TableError::kStorage, "Cannot begin");
}

TableStatus DataTable::Commit() {
  if (db_ == nullptr) return {TableError::kNotOpen, "Table not open"};
  return ExecSql(db_, "COMMIT") ? TableStatus{} : Failure(TableError::kStorage, "Cannot commit");
}

void DataTable::Rollback() {
  if (db_ != nullptr) (void)ExecSql(db_, "ROLLBACK");
}

TableStatus DataTable::RemoveFile(std::string_view fileName) {
  const std::string path = FilePart(fileName).string();
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
    std::error_code error;
    std::filesystem::remove(path + suffix, error);
    if (error)
      return {TableError::kStorage, "Cannot remove " + path + suffix + ": " + error.message()};
  }
  return {};
}

}  // namespace sonarch
