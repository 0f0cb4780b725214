#include "data/catalogue/morse_code_table.h"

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

}  // namespace sonarch
