#include "data/catalogue/shipped_data.h"

#include <charconv>
#include <vector>

namespace sonarch {
namespace {

std::vector<std::string_view> Split(std::string_view line, char separator) {
  std::vector<std::string_view> parts;
  for (size_t at = line.find(separator); at != std::string_view::npos; at = line.find(separator)) {
    parts.push_back(line.substr(0, at));
    line.remove_prefix(at + 1);
  }
  parts.push_back(line);
  return parts;
}

bool ParseValue(FieldType type, std::string_view text, FieldValue& value) {
  const char* end = text.data() + text.size();
  if (IsText(type)) {
    value = std::string(text);
    return true;
  }
  if (IsReal(type)) {
    double real = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), end, real);
    value = real;
    return ec == std::errc() && ptr == end;
  }
  int64_t number = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), end, number);
  value = number;
  return ec == std::errc() && ptr == end && type != FieldType::kBlob;
}

}  // namespace

TableStatus LoadTableText(const TableDef& def, std::string_view text, const std::string& fileName,
                          ErrorCatalogue& messages) {
  std::vector<std::string_view> lines = Split(text, '\n');
  for (std::string_view& line : lines) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  }
  // The text opens with comment lines naming its source.
  while (!lines.empty() && lines.front().starts_with('#')) lines.erase(lines.begin());
  if (lines.empty() || lines.front().empty()) return {TableError::kNoFile, "No header line"};
  std::vector<size_t> columns;
  for (const std::string_view name : Split(lines.front(), '\t')) {
    const int column = def.ColumnIndex(name);
    if (column < 0) return {TableError::kDamaged, "Unknown field " + std::string(name)};
    columns.push_back(static_cast<size_t>(column));
  }
  const int userRecord = def.ColumnIndex("USERRECORD");

  DataTable table(def, messages);
  table.SetFileName(fileName);
  if (TableStatus created = table.Create(); !created) return created;
  if (TableStatus begun = table.Begin(); !begun) return begun;
  for (size_t n = 1; n < lines.size(); ++n) {
    if (lines[n].empty()) continue;
    const std::vector<std::string_view> values = Split(lines[n], '\t');
    if (values.size() != columns.size()) {
      table.Rollback();
      return {TableError::kDamaged, "Line " + std::to_string(n + 1) + " has the wrong field count"};
    }
    table.Prime();
    if (userRecord >= 0) table.Buffer().SetValue(static_cast<size_t>(userRecord), int64_t{0});
    for (size_t i = 0; i < values.size(); ++i) {
      FieldValue value;
      if (!ParseValue(def.columns[columns[i]].type, values[i], value)) {
        table.Rollback();
        return {TableError::kDamaged,
                "Line " + std::to_string(n + 1) + ": bad value " + std::string(values[i])};
      }
      table.Buffer().SetValue(columns[i], std::move(value));
    }
    if (TableStatus inserted = table.Insert(); !inserted) {
      table.Rollback();
      return {inserted.error, "Line " + std::to_string(n + 1) + ": " + inserted.message};
    }
  }
  return table.Commit();
}

}  // namespace sonarch
