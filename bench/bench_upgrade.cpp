#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "data/catalogue/sqlite_statement.h"
#include "data/catalogue/table_catalogue.h"
#include "data/upgrade/table_file.h"
#include "data/upgrade/table_version_manager.h"

namespace sonarch {
namespace {

namespace fs = std::filesystem;

// A log book of `entries` contacts in layout 0, in a folder of its own; the
// upgrade converts it to the current layout as an operator's first start
// of a new release would.
class OldLogBook {
 public:
  explicit OldLogBook(int entries)
      : folder_(fs::temp_directory_path() / ("upgrade-bench-" + std::to_string(getpid()))) {
    fs::create_directories(folder_);
    const TableDef& log = CatalogueTable("LOG");
    (void)CreateLayoutFile(Master(), {&log}, 0, catalogue_);
    const Database db = OpenDatabase(Master());
    (void)ExecSql(db.get(), "BEGIN");
    RowWriter writer(db.get(), log);
    for (int n = 0; n < entries; ++n) {
      Record entry(log);
      entry.Set("CALLSIGN", "VS" + std::to_string(n));
      entry.Set("NAME", "Operator " + std::to_string(n % 5000));
      entry.Set("QSLREQUESTED", std::string("No"));
      entry.Set("QSLSENT", std::string("No"));
      entry.Set("DATE", int64_t{80000 + n % 3000});
      Row row;
      for (size_t i = 0; i < log.columns.size(); ++i) row.push_back(entry.Value(i));
      (void)writer.Insert(row);
    }
    (void)ExecSql(db.get(), "COMMIT");
  }
  ~OldLogBook() { fs::remove_all(folder_); }

  // A fresh copy of the old file to convert; the manager's files cleared.
  void Reset() {
    for (const auto& entry : fs::directory_iterator(folder_)) {
      if (entry.path() != Master()) fs::remove(entry.path());
    }
    fs::copy_file(Master(), File());
  }
  [[nodiscard]] fs::path File() const { return folder_ / "Default Logbook.ral"; }
  [[nodiscard]] const fs::path& folder() const { return folder_; }
  ErrorCatalogue& catalogue() { return catalogue_; }

 private:
  [[nodiscard]] fs::path Master() const { return folder_ / "master"; }
  fs::path folder_;
  StderrSink sink_;
  ErrorCatalogue catalogue_{sink_};
};

void BM_UpgradeLogBook(benchmark::State& state) {
  OldLogBook book(static_cast<int>(state.range(0)));
  UpgradeLog log(book.folder());
  UpgradeMessages messages(book.catalogue(), log);
  RecoveryRecords recovery(book.folder());
  VersionInfoFile versions(book.folder(), "bench");
  UpgradeServices services{messages, recovery, versions};
  DataTable table(CatalogueTable("LOG"), book.catalogue());
  table.SetFileName(book.File().string());
  TableVersionManager manager(table, services);
  for (auto _ : state) {
    state.PauseTiming();
    book.Reset();
    state.ResumeTiming();
    if (manager.OpenWithUpgrade(false) != OpenResult::kOpened) state.SkipWithError("not upgraded");
    table.Close();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UpgradeLogBook)->Arg(10'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sonarch
