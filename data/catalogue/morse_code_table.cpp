#include "data/catalogue/morse_code_table.h"

#include <algorithm>
#include <utility>

#include "data/catalogue/shipped_data.h"
#include "data/catalogue/table_catalogue.h"

namespace sonarch {

TableStatus ReadMorseCodeTable(const std::string& fileName, ErrorCatalogue& messages,
                               std::vector<CodeRecord>& rows) {
  rows.clear();
  DataTable table(CatalogueTable("CODE"), messages);
  table.SetFileName(fileName);
  if (TableStatus opened = table.Open(); !opened) return opened;
  if (TableStatus ordered = table.SetOrder("KeyCharacter"); !ordered) return ordered;
  for (;;) {
    TableStatus read = table.Next();
    if (read.error == TableError::kNotFound) return {};
    if (!read) return read;
    const Record& row = table.Buffer();
    rows.push_back({row.Text("CHARACTER"), row.Text("MORSECODE"),
                    static_cast<uint8_t>(row.Integer("USERRECORD"))});
  }
}

std::vector<CodeRecord> ShippedMorseCode() {
  std::vector<CodeRecord> rows;
  std::string_view text = ShippedText("morse_code.tsv");
  bool header = true;
  while (!text.empty()) {
    const size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Comment lines name the source; the header names the two fields.
    if (line.starts_with('#')) continue;
    if (std::exchange(header, false)) continue;
    const size_t tab = line.find('\t');
    if (tab == std::string_view::npos) continue;
    rows.push_back({std::string(line.substr(0, tab)), std::string(line.substr(tab + 1)), 0});
  }
  return rows;
}

}  // namespace sonarch
