#include <benchmark/benchmark.h>

#include <array>

#include "engine/dsp/spectral_filter.h"
#include "engine/dsp/transforms.h"

namespace sonarch {
namespace {

std::array<float, kBlockSize> TestBlock() {
  std::array<float, kBlockSize> block{};
  for (int i = 0; i < kBlockSize; ++i) block[i] = static_cast<float>((i * 7919) % 65536 - 32768);
  return block;
}

// The analysis every unfiltered receive block and every record block runs.
void BM_AnalyzeNormalized(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Transforms transforms;
  const auto input = TestBlock();
  std::array<float, kBlockSize> re{};
  std::array<float, kBlockSize> im{};
  for (auto _ : state) {
    re = input;
    im.fill(0.0f);
    transforms.AnalyzeNormalized(re.data(), im.data(), n);
    benchmark::DoNotOptimize(re.data());
    benchmark::DoNotOptimize(im.data());
  }
}
BENCHMARK(BM_AnalyzeNormalized)->Arg(kBlockSize)->Arg(kCwBlockSize);

// The whole filtered path of one block: forward, fixed response, the receive
// bin operations, synthesis.
void BM_FilteredPath(benchmark::State& state) {
  Transforms transforms;
  SpectralFilter filter(transforms);
  filter.Reset(11024);
  ReceiveParameters params;
  params.rxEqOn = params.rejectBandOn = 1;
  params.rejectBandLo = 100;
  params.rejectBandHi = 120;
  const auto input = TestBlock();
  std::array<float, kBlockSize> re{};
  std::array<float, kBlockSize> im{};
  for (auto _ : state) {
    re = input;
    im.fill(0.0f);
    transforms.TransformForward(re.data(), im.data(), kBlockSize);
    filter.ApplyFixedResponse(re.data(), im.data());
    filter.ApplyReceiveFilters(params, re.data(), im.data());
    filter.Synthesize(re.data(), im.data());
    benchmark::DoNotOptimize(im.data());
  }
}
BENCHMARK(BM_FilteredPath);

}  // namespace
}  // namespace sonarch
