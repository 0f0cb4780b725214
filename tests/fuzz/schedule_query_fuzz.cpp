// The schedule window's query language, as typed by the operator or read
// from saved queries. Whatever the text, parsing must not crash or recurse
// without bound; a query it accepts must match rows without fault, and its
// written-out text must parse again to the same text.

#include <cstdint>
#include <variant>

#include "data/catalogue/record.h"
#include "data/catalogue/schedule_query.h"
#include "data/catalogue/table_catalogue.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace sonarch;
  auto parsed = ScheduleQuery::Parse(fuzz::Text(data, size));
  const auto* query = std::get_if<ScheduleQuery>(&parsed);
  if (query == nullptr) return 0;

  static const Record rows[] = {
      [] {
        Record row(CatalogueTable("ILGA"));
        row.Set("FREQUENCY", 9500.0);
        row.Set("STATIONNAME", std::string("Radio Nederland"));
        row.Set("LONGITUDE", std::string("-12.5"));
        row.Set("TXLOCATION", std::string("Bonaire Ü"));
        return row;
      }(),
      Record(CatalogueTable("ILGA")),
  };
  for (const Record& row : rows) (void)query->Matches(row);

  auto again = ScheduleQuery::Parse(query->Text());
  const auto* reparsed = std::get_if<ScheduleQuery>(&again);
  fuzz::Require(reparsed != nullptr && reparsed->Text() == query->Text());
  for (const Record& row : rows) fuzz::Require(reparsed->Matches(row) == query->Matches(row));
  return 0;
}
