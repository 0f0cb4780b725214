#include "data/catalogue/shipped_data.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "data/catalogue/table_catalogue.h"

namespace sonarch {
namespace {

struct ShippedTable {
  std::string_view prefix;
  std::string_view text;
  std::string_view file;
};

constexpr ShippedTable kShippedTables[] = {
    {"CODE", "morse_code.tsv", "Morse Code.ram"},
    {"PRE", "presets.tsv", "Default Presets.rap"},
    {"CALLPRE", "callsign_prefixes.tsv", "Callsign Prefixes.rai"},
    {"CWABV", "cw_abbreviations.tsv", "CW Abbreviations.rai"},
    {"QSIG", "q_signals.tsv", "CW Q Signals.rai"},
    {"BANDPLAN", "band_plan_iaru_region_1.tsv", "IARU Region 1.rab"},
    {"BANDPLAN", "band_plan_iaru_region_2.tsv", "IARU Region 2.rab"},
    {"BANDPLAN", "band_plan_iaru_region_3.tsv", "IARU Region 3.rab"},
};

// The texts the reference viewers show, written under the names they are
// read by.
constexpr std::pair<std::string_view, std::string_view> kShippedFiles[] = {
    {"cw_prosigns.txt", "CW Prosigns.txt"},
    {"qn_signals.txt", "QN Signals.txt"},
    {"rst_system.txt", "RST System.txt"},
};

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

namespace {

TableStatus Install(const ShippedTable& shipped, const std::filesystem::path& file,
                    ErrorCatalogue& messages) {
  std::error_code error;
  if (std::filesystem::exists(file, error)) return {};
  TableStatus loaded = LoadTableText(CatalogueTable(shipped.prefix), ShippedText(shipped.text),
                                     file.string(), messages);
  if (!loaded) (void)DataTable::RemoveFile(file.string());
  return loaded;
}

}  // namespace

TableStatus InstallShippedTable(std::string_view prefix, const std::filesystem::path& file,
                                ErrorCatalogue& messages) {
  for (const ShippedTable& shipped : kShippedTables) {
    if (shipped.prefix == prefix) return Install(shipped, file, messages);
  }
  return {TableError::kNoFile, "No table " + std::string(prefix) + " is delivered"};
}

TableStatus InstallMissingShippedTables(ErrorCatalogue& messages) {
  for (const ShippedTable& shipped : kShippedTables) {
    if (TableStatus installed = Install(shipped, shipped.file, messages); !installed) {
      return installed;
    }
  }
  for (const auto& [text, name] : kShippedFiles) {
    const std::filesystem::path file(name);
    std::error_code error;
    if (std::filesystem::exists(file, error)) continue;
    const std::string_view content = ShippedText(text);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.close();
    if (!out) {
      std::filesystem::remove(file, error);
      return {TableError::kStorage, "Cannot write " + file.string()};
    }
  }
  return {};
}

}  // namespace sonarch
