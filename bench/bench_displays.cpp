// One paint of each signal display: the copy of the engine's results under
// EngineLock, the display's own analysis of the output, and the drawing.
// The audio never waits for more than the copy.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <memory>

#include "bench/quiet_engine_world.h"
#include "data/startup/preserved_settings.h"
#include "engine/audio_engine.h"
#include "platform/audio/demo_signal.h"
#include "platform/audio/virtual_sound_card.h"
#include "platform/mixer/mixer_devices.h"
#include "ui/displays/display_factory.h"
#include "ui/displays/display_snapshot.h"
#include "ui/displays/signal_display.h"

namespace sonarch {
namespace {

using bench::QuietHost;

class QuietSink final : public MessageSink {
 public:
  Answer Show(Severity, std::string_view, std::string_view) override { return Answer::kOk; }
};

// The engine on a stepped virtual card with the demo recording processed for
// a few dozen blocks, so the displays paint real results.
struct Rig {
  Rig() {
    card.SetSource(std::make_unique<RecordingSource>(MakeDemoSignal(), true));
    static_cast<void>(RegisterPreservedSettings(settings));
    registry.Register(Client::DspControl, &dsp);
    if (!engine.InitEngine()) return;
    for (int block = 0; block < 40; ++block) {
      card.Step(kNewSamples);
      for (;;) {
        auto locked = engine.Edit();
        if (!locked.ProcessStep()) break;
      }
    }
  }
  ~Rig() {
    engine.ShutdownEngine();
    registry.Unregister(Client::DspControl);
  }

  QTemporaryDir folder;
  VirtualSoundCard card{VirtualSoundCard::Pacing::kStepped};
  MixerDevices mixers{MixerDevices::Scope::kSimulatedOnly};
  ClientSlots clients;
  QuietHost host;
  AudioEngine engine{card, mixers, clients, host};
  QuietSink sink;
  ErrorCatalogue messages{sink};
  SettingsStore settings{std::filesystem::path(folder.path().toStdString()) / "SETTINGS.INI",
                         "Preserved", messages};
  WindowRegistry registry{clients};
  UiContext context{engine, registry, messages, settings,
                    std::filesystem::path(folder.path().toStdString())};
  QWidget dsp;
};

void BM_PaintDisplay(benchmark::State& state) {
  Rig rig;
  auto* display = static_cast<SignalDisplay*>(
      OpenDisplay(static_cast<int>(state.range(0)), rig.context, nullptr));
  QCoreApplication::processEvents();
  for (auto _ : state) {
    display->Refresh();
    display->repaint();
  }
  delete display;
}
// 1 bar, 2 wave, 3 envelope, 4 frequency, 5 vertical frequency, 6 power.
BENCHMARK(BM_PaintDisplay)->DenseRange(1, 6)->Unit(benchmark::kMicrosecond);

// The part of a paint that holds EngineLock: copying the results.
void BM_CopyUnderEngineLock(benchmark::State& state) {
  Rig rig;
  DisplaySnapshot snapshot(false);
  for (auto _ : state) snapshot.Take(rig.engine);
}
BENCHMARK(BM_CopyUnderEngineLock)->Unit(benchmark::kMicrosecond);

// Copy plus the display's own 2048-point analysis of the output.
void BM_SpectrumSnapshot(benchmark::State& state) {
  Rig rig;
  DisplaySnapshot snapshot(true);
  for (auto _ : state) snapshot.Take(rig.engine);
}
BENCHMARK(BM_SpectrumSnapshot)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sonarch

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
