#include <benchmark/benchmark.h>

#include "bench/quiet_engine_world.h"
#include "engine/audio_engine.h"
#include "platform/audio/signal_source.h"
#include "platform/audio/virtual_sound_card.h"
#include "platform/mixer/mixer_devices.h"

namespace sonarch {
namespace {

using bench::IgnoreEvents;
using bench::QuietHost;

// One receive block in mode D, from a completed capture buffer to a queued
// playback buffer, on the stepped virtual card (its step is included).
void BM_ProcessStepReceive(benchmark::State& state) {
  VirtualSoundCard card(VirtualSoundCard::Pacing::kStepped);
  card.SetSource(std::make_unique<ToneSource>(700, 8000, 11024));
  card.SetCollectPlayback(false);
  ClientSlots clients;
  QuietHost host;
  IgnoreEvents window;
  clients.Fill(Client::DspControl, &window);
  MixerDevices mixers(MixerDevices::Scope::kSimulatedOnly);
  AudioEngine engine(card, mixers, clients, host);
  if (!engine.InitEngine()) {
    state.SkipWithError("engine did not start");
    return;
  }
  for (auto _ : state) {
    card.Step(kNewSamples);
    auto locked = engine.Edit();
    while (locked.ProcessStep()) {
    }
  }
  state.SetItemsProcessed(state.iterations() * kNewSamples);
}
BENCHMARK(BM_ProcessStepReceive);

}  // namespace
}  // namespace sonarch
