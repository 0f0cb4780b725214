/*
 * Lists audio devices and runs live processing for radio-batch. Listing asks the sound server
 * first and falls back to the PortAudio card names only when the server returns no devices. A live
 * run prepares its parameters as a file run does. It then joins the server, the cards and a
 * virtual card playing the demo recording into one SoundCards set. It turns --seconds into a block
 * count and leaves the loop to ProcessLive, which receives the interrupt flag.
 */
#include "app/batch_devices.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/batch_run.h"
#include "engine/engine_parameters.h"
#include "engine/live_processing.h"
#include "platform/audio/demo_signal.h"
#include "platform/audio/portaudio_devices.h"
#include "platform/audio/server_devices.h"
#include "platform/audio/sound_cards.h"
#include "platform/audio/virtual_sound_card.h"
#include "tones/analysis_frame.h"

namespace sonarch {

namespace {

// Set by Ctrl+C; a signal handler can do no more than set a lock-free flag.
std::atomic<bool> interrupted{false};
// Compilation fails on a platform where this flag would need a lock, so the handlers stay limited
// to a lock-free store.
static_assert(std::atomic<bool>::is_always_lock_free);

// The names in one column for both directions, so the descriptions line up.
void PrintDirection(std::FILE* out, const char* heading, const std::vector<ServerDevice>& devices,
                    WaveDirection direction) {
  std::size_t width = 0;
  for (const ServerDevice& d : devices) width = std::max(width, d.name.size());
  std::fprintf(out, "%s\n", heading);
  for (const ServerDevice& d : devices) {
    // Each call prints only one direction's devices, using a width taken over both.
    if (d.direction != direction) continue;
    std::fprintf(out, "  %-*s  %s\n", static_cast<int>(width), d.name.c_str(),
                 d.description.c_str());
  }
}

}  // namespace

int ListDevices(std::FILE* out) {
  const std::vector<ServerDevice> devices = ServerDevices("radio-batch").List();
  if (!devices.empty()) {
    PrintDirection(out, "Inputs:", devices, WaveDirection::kCapture);
    PrintDirection(out, "Outputs:", devices, WaveDirection::kPlayback);
    return EXIT_SUCCESS;
  }
  std::fprintf(out, "No sound server answers. Sound cards:\n");
  for (const std::string& name : PortAudioDevices().DeviceNames())
    std::fprintf(out, "  %s\n", name.c_str());
  return EXIT_SUCCESS;
}

int RunLive(const BatchSwitches& switches) {
  const uint32_t rate = switches.rate.value_or(EngineSettings{}.sampleRate);
  EngineParameters params;
  std::string error;
  if (!PrepareParameters(switches, rate, params, error)) {
    std::fprintf(stderr, "radio-batch: %s\n", error.c_str());
    return EXIT_FAILURE;
  }
  // The operator picks from what --list-devices shows; the virtual card
  // plays the demo recording, for a try without a receiver.
  ServerDevices server("radio-batch");
  PortAudioDevices cards;
  VirtualSoundCard virtualCard(VirtualSoundCard::Pacing::kRealTime);
  virtualCard.SetSource(std::make_unique<RecordingSource>(MakeDemoSignal(), true));
  virtualCard.SetCollectPlayback(false);
  SoundCards devices(server, cards, virtualCard);

  // Seconds become samples rounded up to whole blocks of kNewSamples. For example, 1 s at 11024 Hz
  // is 11024 samples, divided by kNewSamples and rounded up. Without --seconds the count is 0.
  const std::size_t blocks =
      switches.seconds
          ? (static_cast<std::size_t>(*switches.seconds) * rate + kNewSamples - 1) / kNewSamples
          : 0;
  // The handlers are installed only around ProcessLive and reset to the defaults afterwards, so
  // Ctrl+C outside the run ends the program as usual. The captureless lambdas convert to plain
  // function pointers.
  std::signal(SIGINT, [](int) { interrupted = true; });
  std::signal(SIGTERM, [](int) { interrupted = true; });
  const LiveRun run =
      ProcessLive(devices, switches.input, switches.output, rate, params, blocks, interrupted);
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  // A run that processed some blocks before failing still reports them, then the error. A run that
  // failed before its first block prints only the error.
  if (run.blocks > 0 || run.error.empty())
    std::printf("Live: %s to %s at %u Hz, %zu blocks (%.1f s)\n", switches.input.c_str(),
                switches.output.c_str(), rate, run.blocks,
                static_cast<double>(run.blocks * kNewSamples) / rate);
  if (!run.error.empty()) {
    std::fprintf(stderr, "radio-batch: %s\n", run.error.c_str());
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}

}  // namespace sonarch
