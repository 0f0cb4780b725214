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

// kEntries made-up contacts as another logging program writes them, with
// the fields the log book has no column for (grid squares, submode, the
// station's call, LoTW and eQSL states) that an import keeps with each.
std::string MadeUpAdif() {
  std::minstd_rand random(7);
  const char* modes[] = {"CW", "SSB", "FT8", "RTTY", "MFSK"};
  std::string text = AdifHeader("20240301 120000");
  for (int i = 0; i < kEntries; ++i) {
    const auto pick = [&random](uint32_t n) { return std::to_string(random() % n); };
    AppendAdifField(text, "CALL", "VS" + pick(10) + "A" + pick(100000));
    AppendAdifField(text, "QSO_DATE", "20240" + std::to_string(1 + random() % 9) + "1" + pick(10));
    const std::string minute = std::to_string(10 + random() % 50);
    AppendAdifField(text, "TIME_ON", std::to_string(10 + random() % 14) + minute + "30");
    AppendAdifField(text, "FREQ", "14.0" + pick(10) + pick(10) + pick(10) + "23");
    AppendAdifField(text, "BAND", "20m");
    AppendAdifField(text, "MODE", modes[random() % 5]);
    AppendAdifField(text, "SUBMODE", "FT4");
    AppendAdifField(text, "RST_SENT", "-" + pick(20));
    AppendAdifField(text, "RST_RCVD", "-" + pick(20));
    AppendAdifField(text, "NAME", "Operator " + pick(5000));
    AppendAdifField(text, "QTH", "City " + pick(800));
    AppendAdifField(text, "GRIDSQUARE", "JO" + pick(10) + pick(10));
    AppendAdifField(text, "MY_GRIDSQUARE", "JO62qm");
    AppendAdifField(text, "STATION_CALLSIGN", "VS1ABC");
    AppendAdifField(text, "TX_PWR", pick(100));
    AppendAdifField(text, "LOTW_QSL_SENT", "Y");
    AppendAdifField(text, "EQSL_QSL_SENT", "N");
    AppendAdifField(text, "COMMENT", "tnx fer QSO");
    text += "<EOR>\r\n";
  }
  return text;
}

// Reading the .adi text and adding every contact to an empty log book.
size_t ImportInto(DataTable& log, const std::string& text) {
  AdifDocument document;
  (void)ReadAdif(text, document);
  return ImportAdifContacts(log, document, nullptr, [](size_t, size_t) { return true; }).added;
}

void BM_ImportAdif(benchmark::State& state) {
  LogBook scratch;
  const std::string text = MadeUpAdif();
  StderrSink sink;
  ErrorCatalogue messages(sink);
  size_t added = 0;
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    DataTable log(CatalogueTable("LOG"), messages);
    log.SetFileName((scratch.Folder() / ("Import" + std::to_string(round++) + ".ral")).string());
    (void)log.Open();
    state.ResumeTiming();
    added = ImportInto(log, text);
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
  state.counters["added"] = static_cast<double>(added);
  state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_ImportAdif)->Unit(benchmark::kMillisecond)->Iterations(3);

// The imported log in call-sign order written as an .adi file: each
// contact goes out with the fields it came with.
void BM_ExportAdif(benchmark::State& state) {
  LogBook book;
  (void)book.Table().Open();
  (void)ImportInto(book.Table(), MadeUpAdif());
  size_t bytes = 0;
  for (auto _ : state) {
    std::string text = AdifHeader("20240301 120000");
    (void)book.Table().SetOrder("KeyCallSign");
    book.Table().Restart();
    while (book.Table().Next().ok()) AppendAdifContact(book.Table().Buffer(), text);
    std::ofstream(book.Folder() / "Export.adi", std::ios::binary)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
    bytes = text.size();
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_ExportAdif)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace sonarch
