#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "app/batch_run.h"
#include "engine/engine_error.h"
#include "engine/wave_files.h"
#include "platform/audio/demo_signal.h"

namespace sonarch {
namespace {

// radio-batch on a ten-minute recording (the demo at 11025 Hz looped ten
// times) through the chain `chain` sets; the rate counter is audio seconds per
// second.
template <typename Chain>
void RunTenMinutes(benchmark::State& state, Chain chain) {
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
  chain(switches);
  double audioSeconds = 0;
  for (auto _ : state) {
    const BatchReport report = ProcessRecording(switches);
    if (!report.error.empty()) state.SkipWithError(report.error.c_str());
    audioSeconds += static_cast<double>(report.frames) / report.rate;
  }
  state.counters["x_real_time"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
  std::filesystem::remove_all(folder);
}

// A typical receive chain at the program's default rate.
void BM_BatchTenMinutes(benchmark::State& state) {
  RunTenMinutes(state, [](BatchSwitches& s) {
    s.agc = true;
    s.nrStages = 24;
    s.rejectAbove = 3000;
  });
}
BENCHMARK(BM_BatchTenMinutes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The full receive chain for a CW signal: the heaviest the DSP window offers.
void BM_BatchFullReceiveChain(benchmark::State& state) {
  RunTenMinutes(state, [](BatchSwitches& s) {
    s.rate = kDemoSampleRate;
    s.rejectBelow = 300;
    s.rejectAbove = 1000;
    s.nrStages = 75;
    s.notch = true;
    s.agc = true;
  });
}
BENCHMARK(BM_BatchFullReceiveChain)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace sonarch
