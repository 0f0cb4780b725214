#include "data/catalogue/ctcss_table.h"

#include "data/catalogue/table_catalogue.h"

namespace sonarch {

TableStatus RebuildCtcssTable(ErrorCatalogue& messages, const std::string& fileName) {
  DataTable table(CatalogueTable("CTCSS"), messages);
  table.SetFileName(fileName);
  if (TableStatus created = table.Create(); !created) return created;
  if (TableStatus begun = table.Begin(); !begun) return begun;
  for (const float tone : kCtcssTones) {
    table.Prime();
    table.Buffer().Set("FREQUENCY", double{tone});
    if (TableStatus inserted = table.Insert(); !inserted) {
      table.Rollback();
      return inserted;
    }
  }
  return table.Commit();
}

}  // namespace sonarch
