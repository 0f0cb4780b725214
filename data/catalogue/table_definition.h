#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace sonarch {

enum class FieldType : uint8_t {
  kByte,
  kUShort,
  kULong,
  kSReal,
  kReal,
  kString,
  kCString,
  kMemo,
  kBlob
};

struct FieldDef {
  std::string_view name;  // without prefix: "PRESET" for PRE:PRESET
  FieldType type;
  uint16_t width = 0;  // characters of STRING, CSTRING (bytes, terminator included) and MEMO
  uint8_t count = 1;   // array fields (PRE:TXEQGAIN holds seven values)
};

// One stored value. Arrays are stored as one column per element, named
// "TXEQGAIN_1" ... "TXEQGAIN_7".
struct Column {
  std::string name;
  FieldType type;
  uint16_t width;
};

struct KeyDef {
  std::string_view name;
  std::vector<std::string_view> components{};
  bool unique = false;
  bool noCase = false;
  bool optional = false;  // records whose components are all blank or zero are left out
  bool primary = false;
  std::string_view description{};  // the sort order's text in browse windows; the name when empty
};

// A field that must hold one of a list of values.
struct FieldRule {
  std::string_view field;
  std::string_view shownName;  // as the Value Error notice names it, e.g. "LOG:QSLRequested"
  std::vector<std::string_view> allowed;
};

// A value a new record starts with.
struct PrimeValue {
  std::string_view field;
  std::variant<int64_t, std::string_view> value;
};

// A parent field whose changes and deletes are carried to the records of a
// child table in the same file.
struct RelationDef {
  std::string_view parentField;
  std::string_view childPrefix;
  std::string_view childField;
};

// Finds a column by a name given as std::string_view without making a
// std::string of it.
struct ColumnNameHash {
  using is_transparent = void;
  size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

struct TableDef {
  std::string_view prefix{};       // "PRE"
  std::string_view name{};         // table name in its file, "Presets"
  std::string_view description{};  // "Named DSP Settings"
  std::string_view defaultFile{};  // empty when the file is named at the time of use
  bool createWhenMissing = false;
  bool dBase = false;  // kept in a dBase III file, not in a table container
  std::vector<FieldDef> fields{};
  std::vector<KeyDef> keys{};
  std::vector<FieldRule> rules{};
  std::vector<PrimeValue> primes{};
  std::vector<RelationDef> relations{};
  std::vector<Column> columns{};  // derived from `fields`
  // Records are read and written by column name many times per record.
  std::unordered_map<std::string, int, ColumnNameHash, std::equal_to<>> columnsByName{};
  // The layout this program writes the table's files in (PRAGMA
  // user_version); files of an earlier one are converted by the upgrade.
  int layout = 4;

  // The column index of a field given as "PRE:PRESET", "PRESET" or, for an
  // array element, "TXEQGAIN_3" (any case); -1 when there is none.
  [[nodiscard]] int ColumnIndex(std::string_view field) const;
  [[nodiscard]] const KeyDef* FindKey(std::string_view nameOrDescription) const;
  // Bytes of the record as laid out in the original files; MEMO and BLOB
  // data are stored outside the record and count nothing.
  [[nodiscard]] size_t RecordBytes() const;
};

// Fills `columns` from `fields`.
void DeriveColumns(TableDef& def);

inline bool IsText(FieldType type) {
  return type == FieldType::kString || type == FieldType::kCString || type == FieldType::kMemo;
}
inline bool IsReal(FieldType type) {
  return type == FieldType::kSReal || type == FieldType::kReal;
}

}  // namespace sonarch
