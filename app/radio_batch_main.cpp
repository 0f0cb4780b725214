// radio-batch: the engine without windows. Processes audio exactly as the DSP
// control window would and reports what it did.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "engine/audio_engine.h"
#include "platform/audio/demo_signal.h"
#include "platform/audio/virtual_sound_card.h"
#include "platform/mixer/mixer_devices.h"

namespace sonarch {
namespace {

constexpr std::string_view kUsage =
    "usage: radio-batch --demo\n"
    "\n"
    "  --demo   process the built-in demo recording (60 s) on the virtual sound\n"
    "           card and report the levels\n"
    "  --help   show this text\n";

class ConsoleHost final : public EngineHost {
 public:
  void ShowEngineError(const std::string& text) override {
    std::fprintf(stderr, "%s", text.c_str());
  }
  void ShowInputFileDone() override { std::puts("Input wave file completed!"); }
  void NotifyEngineError() override {}
  void RefreshDisplay(uint8_t) override {}
};

int Peak(std::span<const int16_t> samples) {
  int peak = 0;
  for (int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak;
}

int RunDemo() {
  VirtualSoundCard card(VirtualSoundCard::Pacing::kStepped);
  const std::vector<int16_t> demo = MakeDemoSignal();
  card.SetSource(std::make_unique<RecordingSource>(demo, false));
  card.SetCollectPlayback(true);
  ClientSlots clients;
  ConsoleHost host;
  MixerDevices mixers(MixerDevices::Scope::kSimulatedOnly);
  AudioEngine engine(card, mixers, clients, host);
  engine.Settings().sampleRate = kDemoSampleRate;

  // The batch program is the DSP window's stand-in: it holds that client slot.
  class NoWindow final : public EventTarget {
    void PostEvent(int, uint8_t) override {}
  } dspWindow;
  clients.Fill(Client::DspControl, &dspWindow);

  const auto start = std::chrono::steady_clock::now();
  if (!engine.InitEngine()) {
    engine.ShutdownEngine();
    return EXIT_FAILURE;
  }
  const std::size_t blocks = demo.size() / kNewSamples;
  for (std::size_t i = 0; i < blocks; ++i) {
    card.Step(kNewSamples);
    for (;;) {
      auto lock = engine.Lock();
      if (!engine.ProcessStep()) break;
    }
  }
  for (int i = 0; i < engine.PrequeueCount(); ++i) card.Step(kNewSamples);  // play out the queue
  engine.ShutdownEngine();
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const std::vector<int16_t> played = card.TakePlayback();
  const double seconds = static_cast<double>(demo.size()) / kDemoSampleRate;

  std::printf("Demo recording: %.1f s of 16-bit mono at %u Hz on the %s\n", seconds,
              kDemoSampleRate, std::string(VirtualSoundCard::kName).c_str());
  std::printf("Blocks processed: %zu of %d new samples\n", blocks, kNewSamples);
  std::printf("Peak level in: %d, out: %d\n", Peak(demo), Peak(played));
  std::printf("Elapsed: %.3f s (%.0f x real time)\n", elapsed, seconds / elapsed);
  return EXIT_SUCCESS;
}

}  // namespace
}  // namespace sonarch

int main(int argc, char** argv) {
  const std::string_view command = argc > 1 ? argv[1] : "";
  if (argc == 2 && command == "--demo") return sonarch::RunDemo();
  std::fputs(sonarch::kUsage.data(), command == "--help" ? stdout : stderr);
  return command == "--help" ? EXIT_SUCCESS : 2;
}
