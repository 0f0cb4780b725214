#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/catalogue/data_table.h"
#include "data/logbook/adif_text.h"
#include "data/reference/callsign_lookup.h"

namespace sonarch {

// The ADIF band holding a frequency in MHz; empty outside every band.
[[nodiscard]] std::string_view AdifBand(double mhz);

// The header of an exported .adi file; `created` as "YYYYMMDD HHMMSS" (UTC).
[[nodiscard]] std::string AdifHeader(std::string_view created);
// Appends the ADIF record of one log book contact. A contact that came from
// ADIF goes out with every field it came with, as it was written, except
// where the operator has changed the log book's value since.
void AppendAdifContact(const Record& contact, std::string& out);

// Fills a primed log book record from an ADIF record and keeps the record
// whole in LOG:ADIF. A text longer than its log book field is shortened
// there and goes out whole again. Returns why the record cannot become a
// contact, if it cannot.
[[nodiscard]] std::optional<std::string> ContactFromAdif(const AdifRecord& record, Record& contact);

struct AdifImport {
  static constexpr size_t kReasonsKept = 3;

  size_t added = 0;
  size_t duplicates = 0;             // already in the log book
  size_t refused = 0;                // broken records and records that are no contact
  std::vector<std::string> reasons;  // why the first ones were refused
  bool cancelled = false;
  TableStatus failure;  // a write the storage refused: nothing was added

  // "3 contacts added, 1 skipped as duplicates, 2 refused: why; why".
  [[nodiscard]] std::string Summary() const;
};

// Adds the document's contacts to the open log book in one transaction, so
// a cancelled or failed import adds nothing. A contact the log book already
// held (same call, band and mode, started within a minute) is skipped as a
// duplicate. `lookup`, when given, fills an empty country from the call
// sign. `progress` is told how many records are done and returns false to
// cancel.
AdifImport ImportAdifContacts(DataTable& log, const AdifDocument& document,
                              const CallsignLookup* lookup,
                              const std::function<bool(size_t done, size_t total)>& progress);

}  // namespace sonarch
