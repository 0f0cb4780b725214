// ADIF files come from any logging program. Whatever the bytes, reading
// them and turning their records into contacts must not crash, and every
// contact must go out as ADIF that reads back whole: as many records, none
// broken.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "data/catalogue/record.h"
#include "data/catalogue/table_catalogue.h"
#include "data/logbook/adif_contacts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace sonarch;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  AdifDocument document;
  if (ReadAdif(text, document)) return 0;
  Record contact(CatalogueTable("LOG"));
  std::string exported = AdifHeader("20240101 000000");
  size_t contacts = 0;
  for (const AdifRecord& record : document.records) {
    contact.Clear();
    if (ContactFromAdif(record, contact)) continue;
    AppendAdifContact(contact, exported);
    ++contacts;
  }
  AdifDocument again;
  if (ReadAdif(exported, again) || again.broken != 0 || again.records.size() != contacts) {
    std::abort();
  }
  return 0;
}
