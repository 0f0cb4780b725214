#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <numbers>

#include "tones/ctcss_detector.h"
#include "tones/dtmf_detector.h"
#include "tones/morse_decoder.h"

namespace sonarch {
namespace {

constexpr uint32_t kRate = 11024;

void BM_DetectDtmf(benchmark::State& state) {
  std::array<float, kBlockSize> block{};
  for (int i = 0; i < kBlockSize; ++i) {
    const double t = i / static_cast<double>(kRate);
    block[static_cast<std::size_t>(i)] =
        static_cast<float>(1000.0 * (std::sin(2 * std::numbers::pi * 770 * t) +
                                     std::sin(2 * std::numbers::pi * 1336 * t)));
  }
  DtmfDetector detector;
  detector.InitDtmf(kRate);
  const DtmfGateContext context{.recorderOpen = true, .nowCentiseconds = 1};
  for (auto _ : state) benchmark::DoNotOptimize(detector.DetectDtmf(block, context));
}
BENCHMARK(BM_DetectDtmf);

void BM_DetectCtcss(benchmark::State& state) {
  std::array<uint32_t, kBins> levels{};
  levels[static_cast<std::size_t>(FrequencyToBin(123.0f, kRate))] = 3000;
  CtcssDetector detector;
  detector.InitCtcss(kRate);
  const std::array<float, kBlockSize> samples{};
  for (auto _ : state)
    benchmark::DoNotOptimize(detector.DetectCtcss(levels, samples, true, 123.0f));
}
BENCHMARK(BM_DetectCtcss);

class NoEffects : public CwSideEffects {
 public:
  void NoteOn() override {}
  void NoteOff() override {}
  void SendStateChanged() override {}
};

// One tick alternating key-down and key-up every 6 ticks (about 20 wpm dots).
void BM_MorseTick(benchmark::State& state) {
  const MorseTables tables;
  SendBuffer buffer;
  NoEffects effects;
  MorseDecoder decoder(tables, buffer, effects);
  decoder.FullReset();
  std::array<float, kCwProfileColumns> up;
  up.fill(100.0f);
  std::array<float, kCwProfileColumns> down = up;
  down[15] = 10.0f;
  int n = 0;
  for (auto _ : state) {
    decoder.Tick((n++ / 6) % 2 == 0 ? up : down, 100, false);
  }
}
BENCHMARK(BM_MorseTick);

}  // namespace
}  // namespace sonarch
