#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "bench/quiet_engine_world.h"
#include "engine/audio_engine.h"
#include "platform/audio/signal_source.h"
#include "platform/audio/virtual_sound_card.h"
#include "platform/mixer/mixer_devices.h"

namespace sonarch {
namespace {

using bench::IgnoreEvents;
using bench::QuietHost;

// The live path from capture to playback on the virtual card in real time,
// its processing thread scheduled as the program's is. A click a second goes
// in; latency_ms is the latest any click came out, late_clicks the clicks
// that came later than the queued buffers explain (the processing missed its
// turn and playback ran dry). The argument is the BufferTime in hundredths.
void BM_LiveLatency(benchmark::State& state) {
  constexpr uint32_t kRate = 11024;
  constexpr int kClicks = 6;
  const float bufferTime = static_cast<float>(state.range(0)) / 100.0f;
  std::vector<int16_t> input(static_cast<std::size_t>(kClicks + 1) * kRate, 0);
  for (int k = 0; k < kClicks; ++k) input[static_cast<std::size_t>(k) * kRate + 500] = 20000;
  const int expectedMs = PlaybackLatencyMs(kRate, bufferTime);

  double worstMs = 0;
  int late = 0;
  for (auto _ : state) {
    VirtualSoundCard card(VirtualSoundCard::Pacing::kRealTime);
    card.SetSource(std::make_unique<RecordingSource>(input, false));
    card.SetCollectPlayback(true);
    ClientSlots clients;
    QuietHost host;
    IgnoreEvents window;
    clients.Fill(Client::DspControl, &window);
    MixerDevices mixers(MixerDevices::Scope::kSimulatedOnly);
    AudioEngine engine(card, mixers, clients, host);
    engine.Edit().Settings().sampleRate = kRate;
    engine.Edit().Settings().bufferTime = bufferTime;
    if (!engine.InitEngine()) {
      state.SkipWithError("engine did not start");
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kClicks * 1000 + expectedMs + 500));
    engine.ShutdownEngine();
    const std::vector<int16_t> played = card.TakePlayback();

    int k = 0;
    for (std::size_t i = 0; i < played.size() && k < kClicks; ++i) {
      if (std::abs(played[i]) < 10000) continue;
      const double ms =
          (static_cast<double>(i) - static_cast<double>(k) * kRate - 500) * 1000.0 / kRate;
      worstMs = std::max(worstMs, ms);
      late += ms > expectedMs + 1;
      ++k;
    }
    late += kClicks - k;  // never heard
  }
  state.counters["latency_ms"] = worstMs;
  state.counters["expected_ms"] = expectedMs;
  state.counters["late_clicks"] = late;
}
BENCHMARK(BM_LiveLatency)
    ->Arg(0)
    ->Arg(25)
    ->Arg(150)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace sonarch
