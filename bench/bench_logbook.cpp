#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "data/catalogue/data_table.h"
#include "data/catalogue/table_catalogue.h"
#include "data/logbook/adif_contacts.h"
#include "data/startup/error_catalogue.h"

namespace sonarch {
namespace {

constexpr int kEntries = 100'000;
constexpr const char* kOrders[] = {"KeyCallSign",      "KeyName",         "KeyCity",
                                   "KeyStateProvince", "KeyFrequency",    "KeyMode",
                                   "KeyDate",          "KeyQSLRequested", "KeyQSLSent"};

// A log book of kEntries made-up contacts in a temporary folder, written once.
class LogBook {
 public:
  LogBook()
      : folder_(std::filesystem::temp_directory_path() /
                ("logbook-bench-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(folder_);
    table_.SetFileName((folder_ / "Bench.ral").string());
  }
  ~LogBook() {
    table_.Close();
    std::filesystem::remove_all(folder_);
  }

  DataTable& Table() { return table_; }
  const std::filesystem::path& Folder() const { return folder_; }

  void Fill() {
    (void)table_.Create();
    std::minstd_rand random(42);
    const char* modes[] = {"CW", "SSB", "AM", "FM", "RTTY"};
    const char* answers[] = {"Yes", "No"};
    (void)table_.Begin();
    for (int i = 0; i < kEntries; ++i) {
      table_.Prime();
      Record& r = table_.Buffer();
      r.Set("CALLSIGN", "VS" + std::to_string(random() % 10) + std::to_string(random() % 100000));
      r.Set("NAME", "Operator " + std::to_string(random() % 5000));
      r.Set("CITY", "City " + std::to_string(random() % 800));
      r.Set("STATEPROVINCE", "Region " + std::to_string(random() % 60));
      r.Set("FREQUENCY", 1.8 + static_cast<double>(random() % 28000) / 1000.0);
      r.Set("MODE", std::string(modes[random() % 5]));
      r.Set("DATE", static_cast<int64_t>(80000 + random() % 3000));
      r.Set("TIMEON", static_cast<int64_t>(random() % 8640000));
      r.Set("QSLREQUESTED", std::string(answers[random() % 2]));
      r.Set("QSLSENT", std::string(answers[random() % 2]));
      (void)table_.Insert();
    }
    (void)table_.Commit();
  }

 private:
  StderrSink sink_;
  ErrorCatalogue messages_{sink_};
  std::filesystem::path folder_;
  DataTable table_{CatalogueTable("LOG"), messages_};
};

void BM_InsertLogEntries(benchmark::State& state) {
  for (auto _ : state) {
    LogBook book;
    book.Fill();
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_InsertLogEntries)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ReadLogInOrder(benchmark::State& state) {
  static LogBook book;
  static const bool filled = (book.Fill(), true);
  (void)filled;
  const char* order = kOrders[state.range(0)];
  state.SetLabel(order);
  for (auto _ : state) {
    (void)book.Table().SetOrder(order);
    book.Table().Restart();
    int64_t rows = 0;
    while (book.Table().Next().ok()) ++rows;
    benchmark::DoNotOptimize(rows);
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_ReadLogInOrder)->DenseRange(0, 8)->Unit(benchmark::kMillisecond);

// The whole log in call-sign order written as an .adi file.
std::string ExportAdif(DataTable& log, const std::filesystem::path& file) {
  std::string text = AdifHeader("20240301 120000");
  (void)log.SetOrder("KeyCallSign");
  log.Restart();
  while (log.Next().ok()) AppendAdifContact(log.Buffer(), text);
  std::ofstream(file, std::ios::binary)
      .write(text.data(), static_cast<std::streamsize>(text.size()));
  return text;
}

void BM_ExportAdif(benchmark::State& state) {
  static LogBook book;
  static const bool filled = (book.Fill(), true);
  (void)filled;
  size_t bytes = 0;
  for (auto _ : state) bytes = ExportAdif(book.Table(), book.Folder() / "Export.adi").size();
  state.SetItemsProcessed(state.iterations() * kEntries);
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_ExportAdif)->Unit(benchmark::kMillisecond)->Iterations(3);

// Reading the .adi file and adding every contact to an empty log book.
void BM_ImportAdif(benchmark::State& state) {
  LogBook source;
  source.Fill();
  const std::filesystem::path file = source.Folder() / "Export.adi";
  (void)ExportAdif(source.Table(), file);
  StderrSink sink;
  ErrorCatalogue messages(sink);
  size_t added = 0;
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    DataTable log(CatalogueTable("LOG"), messages);
    log.SetFileName((source.Folder() / ("Import" + std::to_string(round++) + ".ral")).string());
    (void)log.Open();
    state.ResumeTiming();
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    AdifDocument document;
    (void)ReadAdif(text, document);
    added = ImportAdifContacts(log, document, nullptr, [](size_t, size_t) { return true; }).added;
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
  state.counters["added"] = static_cast<double>(added);
}
BENCHMARK(BM_ImportAdif)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace sonarch
