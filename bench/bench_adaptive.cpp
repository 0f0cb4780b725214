#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>

#include "engine/dsp/adaptive_filters.h"
#include "engine/dsp/cw_pre_filter.h"

namespace sonarch {
namespace {

using BlockData = std::array<float, kBlockSize>;
template <class Home>
using MemberBlock = void (Home::*)(std::span<float, kBlockSize>, ReceiveParameters&);

// A tone in noise on the 16-bit scale.
BlockData ToneInNoise() {
  BlockData input;
  uint32_t seed = 1;
  for (int i = 0; i < kBlockSize; ++i) {
    seed = seed * 1664525u + 1013904223u;
    input[i] = 5000.0f * std::sin(0.4f * static_cast<float>(i)) +
               3000.0f * (static_cast<float>(seed >> 16) / 65536.0f - 0.5f);
  }
  return input;
}

// One member on one 2048-sample block, again and again; the rate counter is
// audio seconds per second at the rate the member runs at.
template <class Home>
void RunMember(benchmark::State& state, MemberBlock<Home> member, ReceiveParameters& params,
               double rate) {
  const BlockData input = ToneInNoise();
  Home filters;
  filters.Reset();
  BlockData block;
  for (auto _ : state) {
    block = input;
    (filters.*member)(block, params);
    benchmark::DoNotOptimize(block.data());
  }
  state.SetItemsProcessed(state.iterations() * kBlockSize);
  state.counters["x_real_time"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kBlockSize / rate, benchmark::Counter::kIsRate);
}

// The argument is the number of stages (lmsTaps).
void BM_NoiseReductionBlock(benchmark::State& state) {
  ReceiveParameters params;
  params.lmsTaps = static_cast<uint8_t>(state.range(0));
  params.lmsDelay = static_cast<uint8_t>(state.range(0) / 3);
  params.lmsReset = 1;
  RunMember(state, &AdaptiveFilters::NoiseReductionBlock, params, 11025);
}
BENCHMARK(BM_NoiseReductionBlock)->Arg(3)->Arg(24)->Arg(75);

void BM_AutoNotchBlock(benchmark::State& state) {
  ReceiveParameters params;
  params.adaptiveReset = 1;
  RunMember(state, &AdaptiveFilters::AutoNotchBlock, params, 11025);
}
BENCHMARK(BM_AutoNotchBlock);

void BM_AutoPeakBlock(benchmark::State& state) {
  ReceiveParameters params;
  params.adaptiveReset = 1;
  RunMember(state, &AdaptiveFilters::AutoPeakBlock, params, 11025);
}
BENCHMARK(BM_AutoPeakBlock);

// The CW mode runs its devices at 44100 Hz.
void BM_CwPreFilterBlock(benchmark::State& state) {
  ReceiveParameters params;
  params.adaptiveReset = 1;
  RunMember(state, &CwPreFilter::Process, params, 44100);
}
BENCHMARK(BM_CwPreFilterBlock);

}  // namespace
}  // namespace sonarch
