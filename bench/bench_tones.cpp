#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <numbers>
#include <random>
#include <span>
#include <vector>

#include "tones/ctcss_detector.h"
#include "tones/ctcss_standard_detector.h"
#include "tones/dtmf_detector.h"
#include "tones/dtmf_standard_detector.h"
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

// One second of a DTMF digit in noise at the rate of range(0).
std::vector<float> DigitSecond(uint32_t rate) {
  std::vector<float> samples(rate);
  std::mt19937 random(1);
  std::normal_distribution<float> noise(0.0f, 300.0f);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    samples[i] = static_cast<float>(1000.0 * (std::sin(2 * std::numbers::pi * 770 * t) +
                                              std::sin(2 * std::numbers::pi * 1336 * t))) +
                 noise(random);
  }
  return samples;
}

// The detectors per second of audio: the time per iteration is the processor
// time one second of audio costs; items per second are seconds of audio.
void BM_DtmfClassicPerSecond(benchmark::State& state) {
  const auto rate = static_cast<uint32_t>(state.range(0));
  std::vector<float> samples = DigitSecond(rate);
  samples.resize(samples.size() + kBlockSize);
  DtmfDetector detector;
  detector.InitDtmf(rate);
  for (auto _ : state) {
    for (std::size_t at = 0; at + kBlockSize <= samples.size(); at += kNewSamples) {
      benchmark::DoNotOptimize(detector.DetectDtmf(
          std::span<const float, kBlockSize>(samples.data() + at, kBlockSize), {}));
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DtmfClassicPerSecond)->Arg(8000)->Arg(11024)->Arg(44100);

void BM_DtmfStandardPerSecond(benchmark::State& state) {
  const auto rate = static_cast<uint32_t>(state.range(0));
  const std::vector<float> samples = DigitSecond(rate);
  DtmfStandardDetector detector;
  detector.Reset(rate);
  for (auto _ : state) benchmark::DoNotOptimize(detector.Feed(samples));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DtmfStandardPerSecond)->Arg(8000)->Arg(11024)->Arg(44100);

void BM_CtcssStandardPerSecond(benchmark::State& state) {
  const auto rate = static_cast<uint32_t>(state.range(0));
  std::vector<float> samples = DigitSecond(rate);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] += static_cast<float>(500.0 * std::sin(2 * std::numbers::pi * 123.0 * i / rate));
  CtcssStandardDetector detector;
  detector.Reset(rate, CtcssDetector::kTones);
  for (auto _ : state) benchmark::DoNotOptimize(detector.Feed(samples));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CtcssStandardPerSecond)->Arg(8000)->Arg(11024)->Arg(44100);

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
