// Adds a row to the operator's Morse code table through the browse window's
// table logic, as the "Insert" button of the Morse code browser does.

#include <cstdio>
#include <string>

#include "data/catalogue/morse_code_table.h"
#include "data/catalogue/table_catalogue.h"
#include "data/startup/data_folder.h"
#include "data/startup/message_sink.h"
#include "data/upgrade/shipped_container.h"
#include "ui/common/table_browser.h"

int main(int argc, char** argv) {
  using namespace sonarch;
  if (argc != 3) {
    std::fputs("usage: add-morse-row CHARACTER CODE\n", stderr);
    return 2;
  }
  StderrSink sink;
  ErrorCatalogue messages(sink);
  const std::filesystem::path folder = ResolveDataFolder();
  if (!EnterDataFolder(folder).ok() || !InstallShippedFiles(folder, messages)) return 1;
  TableBrowser browser(CatalogueTable("CODE"), {{"KeyCharacter", "CHARACTER"}}, messages);
  if (!browser.Open(std::string(kMorseCodeFile)).ok()) return 1;
  Record row = browser.NewRecord();
  row.Set("CHARACTER", std::string(argv[1]));
  row.Set("MORSECODE", std::string(argv[2]));
  std::optional<size_t> listed;
  return browser.Insert(row, listed).ok() && listed ? 0 : 1;
}
