#include <benchmark/benchmark.h>

#include <array>

#include "platform/midi/sidetone.h"

namespace sonarch {
namespace {

// One buffer of the sidetone's device callback while a note sounds.
void BM_SidetoneBuffer(benchmark::State& state) {
  Sidetone sidetone;
  sidetone.NoteOn(66, 127);
  std::array<int16_t, Sidetone::kBufferFrames> samples{};
  for (auto _ : state) {
    sidetone.Render(samples);
    benchmark::DoNotOptimize(samples.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(samples.size()));
}
BENCHMARK(BM_SidetoneBuffer);

}  // namespace
}  // namespace sonarch
