// A table file as a crash, a full disk or another program may leave it.
// Whatever the bytes, opening it the way the program opens its tables
// (with repair and salvage of a damaged file) must end without crashing,
// and a table it opens must hold no more rows than the file could.

#include <cstdint>

#include "data/catalogue/data_table.h"
#include "data/catalogue/table_catalogue.h"
#include "data/startup/command_line.h"
#include "data/startup/error_catalogue.h"
#include "data/upgrade/recovery_records.h"
#include "data/upgrade/table_version_manager.h"
#include "data/upgrade/upgrade_log.h"
#include "data/upgrade/upgrade_messages.h"
#include "data/upgrade/version_info_file.h"
#include "fuzz_input.h"
#include "quiet_sink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace sonarch;
  const auto file = fuzz::InputFile("presets.tps", data, size);
  const auto folder = fuzz::FreshPath("data");
  fuzz::QuietSink sink;
  ErrorCatalogue messages(sink);
  UpgradeLog log(folder);
  UpgradeMessages upgradeMessages(messages, log);
  RecoveryRecords recovery(folder, "fuzz");
  VersionInfoFile versions(folder, "fuzz");
  UpgradeServices services{upgradeMessages, recovery, versions};
  DataTable table(CatalogueTable("PRE"), messages);
  table.SetFileName(file.string());
  if (TableVersionManager(table, services).OpenWithUpgrade(false) != OpenResult::kOpened) return 0;
  size_t rows = 0;
  table.Restart();
  while (table.Next().ok()) fuzz::Require(++rows <= size);
  return 0;
}
