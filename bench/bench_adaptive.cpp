#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>

#include "engine/adaptive_filters.h"

namespace sonarch {
namespace {

// Noise reduction on one 2048-sample block of a tone in noise; the argument is
// the number of stages (lmsTaps).
void BM_NoiseReductionBlock(benchmark::State& state) {
  std::array<float, kBlockSize> input;
  uint32_t seed = 1;
  for (int i = 0; i < kBlockSize; ++i) {
    seed = seed * 1664525u + 1013904223u;
    input[i] = 5000.0f * std::sin(0.4f * static_cast<float>(i)) +
               3000.0f * (static_cast<float>(seed >> 16) / 65536.0f - 0.5f);
  }
  AdaptiveFilters filters;
  EngineParameters params;
  params.lmsTaps = static_cast<uint8_t>(state.range(0));
  params.lmsDelay = static_cast<uint8_t>(state.range(0) / 3);
  params.lmsReset = 1;
  filters.Initialise(params);
  std::array<float, kBlockSize> block;
  for (auto _ : state) {
    block = input;
    filters.NoiseReductionBlock(block, params);
    benchmark::DoNotOptimize(block.data());
  }
  state.SetItemsProcessed(state.iterations() * kBlockSize);
}
BENCHMARK(BM_NoiseReductionBlock)->Arg(3)->Arg(24)->Arg(75);

}  // namespace
}  // namespace sonarch
