#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "data/catalogue/data_table.h"
#include "data/logbook/adif_text.h"
#include "data/reference/callsign_lookup.h"

namespace sonarch {

// The ADIF band holding a frequency in MHz; empty outside every band.
[[nodiscard]] std::string_view AdifBand(double mhz);

// The header of an exported .adi file; `created` as "YYYYMMDD HHMMSS" (UTC).
[[nodiscard]] std::string AdifHeader(std::string_view created);
// Appends the ADIF record of one log book contact.
void AppendAdifContact(const Record& contact, std::string& out);

// Fills a primed log book record from an ADIF record; unknown fields are
// passed over. Returns why the record cannot become a contact, if it cannot.
[[nodiscard]] std::optional<std::string> ContactFromAdif(const AdifRecord& record, Record& contact);

struct AdifImport {
  size_t added = 0;
  size_t skipped = 0;  // broken records and records that are no contact
  std::string firstReason;
  bool cancelled = false;
  TableStatus failure;  // a write the storage refused: nothing was added
};

// Adds the document's contacts to the open log book in one transaction, so
// a cancelled or failed import adds nothing. `lookup`, when given, fills an
// empty country from the call sign. `progress` is told how many records are
// done and returns false to cancel.
AdifImport ImportAdifContacts(DataTable& log, const AdifDocument& document,
                              const CallsignLookup* lookup,
                              const std::function<bool(size_t done, size_t total)>& progress);

}  // namespace sonarch
