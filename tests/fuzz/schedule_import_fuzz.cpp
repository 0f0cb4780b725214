// A semicolon-separated schedule list from a broadcasters' list site.
// Whatever the text, the import must not crash, and the schedule file it
// writes must open again with as many rows as it says it wrote, each with
// a frequency the import accepted.

#include <cstdint>
#include <variant>

#include "data/catalogue/schedule_file.h"
#include "data/catalogue/schedule_import.h"
#include "data/catalogue/table_catalogue.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace sonarch;
  const auto source = fuzz::InputFile("list.csv", data, size);
  const auto target = fuzz::FreshPath("ilgslist.dbf");
  fuzz::FreshPath("ilgslist.cpg");
  ImportReport report;
  if (!ImportScheduleText(source, target, report)) return 0;
  ScheduleFile schedule;
  fuzz::Require(schedule.Open(target).ok() && schedule.Count() == report.written);
  const int frequency = CatalogueTable("ILGA").ColumnIndex("FREQUENCY");
  for (size_t i = 0; i < schedule.Count(); ++i) {
    const auto* khz = std::get_if<double>(&schedule.Row(i).Value(static_cast<size_t>(frequency)));
    fuzz::Require(khz != nullptr && *khz > 0);
  }
  return 0;
}
