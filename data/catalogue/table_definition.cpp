/*
 * Builds the column layout of a table definition from its fields and looks up columns, keys and
 * record sizes. DeriveColumns must run after `fields` is filled, because ColumnIndex reads only
 * `columns` and `columnsByName`. FindKey and RecordBytes work directly from `keys` and `fields`.
 */
#include "data/catalogue/table_definition.h"

#include "data/startup/command_line.h"

namespace sonarch {

void DeriveColumns(TableDef& def) {
  // Clearing first lets this run again after the fields change without leaving stale columns
  // behind.
  def.columns.clear();
  def.columnsByName.clear();
  for (const FieldDef& field : def.fields) {
    if (field.count == 1) {
      def.columns.push_back({std::string(field.name), field.type, field.width});
      continue;
    }
    // An array field TXEQGAIN with count 3 gives TXEQGAIN_1, TXEQGAIN_2 and TXEQGAIN_3; a count of
    // 0 gives no column at all.
    for (int i = 1; i <= field.count; ++i) {
      def.columns.push_back(
          {std::string(field.name) + "_" + std::to_string(i), field.type, field.width});
    }
  }
  for (size_t i = 0; i < def.columns.size(); ++i) {
    // emplace keeps the first index when two columns share a name, so the earlier column wins the
    // exact lookup.
    def.columnsByName.emplace(def.columns[i].name, static_cast<int>(i));
  }
}

int TableDef::ColumnIndex(std::string_view field) const {
  // A prefix is cut only when a colon follows it: with prefix PRE, "pre:PRESET" becomes "PRESET",
  // while "PRESET" itself is left as it is.
  if (field.size() > prefix.size() && field[prefix.size()] == ':' &&
      EqualsNoCase(field.substr(0, prefix.size()), prefix)) {
    field.remove_prefix(prefix.size() + 1);
  }
  // Fields are almost always named as the catalogue spells them, and every
  // access to a record by name comes here: the exact match goes first.
  if (const auto found = columnsByName.find(field); found != columnsByName.end()) {
    return found->second;
  }
  for (size_t i = 0; i < columns.size(); ++i) {
    if (EqualsNoCase(columns[i].name, field)) return static_cast<int>(i);
  }
  return -1;
}

const KeyDef* TableDef::FindKey(std::string_view nameOrDescription) const {
  for (const KeyDef& key : keys) {
    // The first key whose name, or non-empty description, matches is returned; an empty
    // description is never compared.
    if (EqualsNoCase(key.name, nameOrDescription) ||
        (!key.description.empty() && EqualsNoCase(key.description, nameOrDescription))) {
      return &key;
    }
  }
  return nullptr;
}

size_t TableDef::RecordBytes() const {
  size_t bytes = 0;
  for (const FieldDef& field : fields) {
    size_t one = 0;
    switch (field.type) {
      case FieldType::kByte:
        one = 1;
        break;
      case FieldType::kUShort:
        one = 2;
        break;
      case FieldType::kULong:
      case FieldType::kSReal:
        one = 4;
        break;
      case FieldType::kReal:
        one = 8;
        break;
      case FieldType::kString:
      case FieldType::kCString:
        one = field.width;
        break;
      case FieldType::kMemo:
      case FieldType::kBlob:
        one = 0;
        break;
    }
    // A STRING of width 20 adds 20 bytes; a USHORT array of count 7 adds 14.
    bytes += one * field.count;
  }
  return bytes;
}

}  // namespace sonarch
