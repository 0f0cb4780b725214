// A schedule in a dBase III file obtained elsewhere. Whatever the bytes,
// opening it must not crash or allocate by a count the file cannot hold,
// and every key order must list each row once.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "data/catalogue/schedule_file.h"
#include "data/catalogue/table_catalogue.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace sonarch;
  ScheduleFile schedule;
  if (!schedule.Open(fuzz::InputFile("schedule.dbf", data, size))) return 0;
  const TableDef& table = CatalogueTable("ILGA");
  // The file holds whole records after its header, each at least a byte.
  fuzz::Require(schedule.Count() <= size);
  const auto listsEveryRowOnce = [&](std::vector<size_t> order) {
    std::sort(order.begin(), order.end());
    for (size_t i = 0; i < order.size(); ++i)
      if (order[i] != i) return false;
    return order.size() == schedule.Count();
  };
  for (const KeyDef& key : table.keys) fuzz::Require(listsEveryRowOnce(schedule.Order(key.name)));
  for (size_t column = 0; column < table.columns.size(); ++column)
    fuzz::Require(listsEveryRowOnce(schedule.SortedBy(column)));
  return 0;
}
