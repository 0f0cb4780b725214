#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "app/batch_run.h"
#include "engine/engine_error.h"
#include "engine/wave_files.h"
#include "platform/audio/demo_signal.h"

namespace sonarch {
namespace {

// radio-batch on a ten-minute recording (the demo looped ten times) with a
// typical receive chain; the rate counter is audio seconds per second.
void BM_BatchTenMinutes(benchmark::State& state) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("batch-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const auto input = folder / "ten-minutes.wav";
  {
    EngineError error;
    WaveFiles files(error);
    files.ResetDspFiles({}, input);
    const std::vector<int16_t> demo = MakeDemoSignal();
    for (int pass = 0; pass < 10; ++pass)
      (void)files.AppendOutput(demo, true, BlockWriter::kDsp, kDemoSampleRate);
    (void)files.CloseWaveFiles();
  }
  BatchSwitches switches;
  switches.files = {input.string(), (folder / "out.wav").string()};
  switches.agc = true;
  switches.nrStages = 24;
  switches.rejectAbove = 3000;
  double audioSeconds = 0;
  for (auto _ : state) {
    const BatchReport report = ProcessRecording(switches);
    if (!report.error.empty()) state.SkipWithError(report.error.c_str());
    audioSeconds += static_cast<double>(report.frames) / report.rate;
  }
  state.counters["x_real_time"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_BatchTenMinutes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace sonarch
