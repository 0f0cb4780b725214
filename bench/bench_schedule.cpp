#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "data/catalogue/schedule_file.h"
#include "data/catalogue/schedule_query.h"
#include "data/catalogue/table_catalogue.h"
#include "support/schedule_rows.h"
#include "ui/reference/schedule_view.h"

namespace sonarch {
namespace {

constexpr int kEntries = 50'000;

// A schedule of kEntries made-up broadcasts in a temporary folder, written
// once with shapelib as the service writes its files.
class BenchSchedule {
 public:
  BenchSchedule()
      : folder_(std::filesystem::temp_directory_path() /
                ("schedule-bench-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(folder_);
    std::minstd_rand random(42);
    const char* words[] = {"Radio", "Voice", "World", "News", "Music", "Nord", "Free", "Int"};
    const char* types[] = {"N", "M", "F", "R", "S"};
    std::vector<test_support::ScheduleRow> rows;
    for (int i = 0; i < kEntries; ++i) {
      const auto word = [&] { return std::string(words[random() % 8]); };
      rows.push_back(
          {2300.0 + static_cast<double>(random() % 2400000) / 100.0,
           {{"STATIONNAME", word() + " " + word() + " " + std::to_string(random() % 900)},
            {"PROGRAMNAME", word() + " " + word()},
            {"PROGRAMTYPE", types[random() % 5]},
            {"TXLOCATION", "Site " + std::to_string(random() % 400)},
            {"LANGUAGE", "Language " + std::to_string(random() % 60)}}});
    }
    written_ = test_support::WriteSchedule(path(), rows);
  }
  ~BenchSchedule() { std::filesystem::remove_all(folder_); }

  [[nodiscard]] std::filesystem::path path() const { return folder_ / "ilgsBench.dbf"; }
  [[nodiscard]] bool written() const { return written_; }

 private:
  std::filesystem::path folder_;
  bool written_ = false;
};

BenchSchedule& Schedule() {
  static BenchSchedule schedule;
  return schedule;
}

// What the window does when it opens: read the file and list it by frequency.
void BM_OpenSchedule(benchmark::State& state) {
  if (!Schedule().written()) state.SkipWithError("cannot write the schedule");
  for (auto _ : state) {
    ScheduleFile file;
    ScheduleView view(file);
    if (!file.Open(Schedule().path()).ok()) state.SkipWithError("cannot read the schedule");
    view.Reset();
    benchmark::DoNotOptimize(view.RowCount());
  }
  state.counters["entries"] = kEntries;
}
BENCHMARK(BM_OpenSchedule)->Unit(benchmark::kMillisecond);

void BM_SortByStationName(benchmark::State& state) {
  ScheduleFile file;
  if (!file.Open(Schedule().path()).ok()) state.SkipWithError("cannot read the schedule");
  ScheduleView view(file);
  view.Reset();
  const auto station = static_cast<size_t>(CatalogueTable("ILGA").ColumnIndex("STATIONNAME"));
  for (auto _ : state) {
    view.SortBy(station);
    benchmark::DoNotOptimize(view.Row(0));
  }
}
BENCHMARK(BM_SortByStationName)->Unit(benchmark::kMillisecond);

void BM_FilterSchedule(benchmark::State& state) {
  ScheduleFile file;
  if (!file.Open(Schedule().path()).ok()) state.SkipWithError("cannot read the schedule");
  ScheduleView view(file);
  view.Reset();
  auto parsed = ScheduleQuery::Parse(
      "FREQUENCY between 5900 and 6200 AND PROGRAMNAME contains news OR STATIONNAME begins with "
      "voice AND PROGRAMTYPE = M");
  for (auto _ : state) {
    view.Filter(std::get<ScheduleQuery>(parsed));
    benchmark::DoNotOptimize(view.RowCount());
  }
  state.counters["matching"] = static_cast<double>(view.RowCount());
}
BENCHMARK(BM_FilterSchedule)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sonarch
