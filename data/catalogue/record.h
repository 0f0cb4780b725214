#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "data/catalogue/table_definition.h"

namespace sonarch {

// BYTE, USHORT and ULONG as int64_t; SREAL and REAL as double; text as
// string; BLOB as bytes.
using FieldValue = std::variant<int64_t, double, std::string, std::vector<uint8_t>>;

// One record of a table, a value per column. Fields are named as in the
// catalogue, with or without prefix ("PRE:PRESET" or "PRESET"); naming a
// field the table does not have is a programming error (std::out_of_range).
class Record {
 public:
  explicit Record(const TableDef& def);

  [[nodiscard]] const TableDef& def() const { return *def_; }
  // The record's identity in its file; 0 until it was read or inserted.
  [[nodiscard]] int64_t id() const { return id_; }

  [[nodiscard]] int64_t Integer(std::string_view field) const;
  [[nodiscard]] double Real(std::string_view field) const;
  // Text without the blanks that pad a STRING field.
  [[nodiscard]] std::string Text(std::string_view field) const {
    return std::string(TextView(field));
  }
  // The same text as a view into the record, valid until the field changes.
  [[nodiscard]] std::string_view TextView(std::string_view field) const;
  [[nodiscard]] const std::vector<uint8_t>& Blob(std::string_view field) const;

  // Integers are accepted for real fields; any other mismatch of type is a
  // programming error (std::invalid_argument).
  void Set(std::string_view field, FieldValue value);

  [[nodiscard]] const FieldValue& Value(size_t column) const { return values_[column]; }
  void SetValue(size_t column, FieldValue value);
  // Every field zero or blank, no identity.
  void Clear();

 private:
  friend class DataTable;
  [[nodiscard]] size_t Index(std::string_view field) const;

  const TableDef* def_;
  std::vector<FieldValue> values_;
  int64_t id_ = 0;
};

// The zero or blank value of a column's type.
FieldValue EmptyValue(FieldType type);

}  // namespace sonarch
