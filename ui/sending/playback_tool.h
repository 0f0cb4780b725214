#pragma once

#include <cstdint>
#include <string_view>

class QWidget;

#include "ui/common/speaker_volume.h"
#include "ui/common/ui_context.h"

namespace sonarch {

// What the playback tools (the DTMF sender, the voice keyer's editor and
// sender) do alike with the engine around them.

// Opens and sets up the sound card's mixer for the tool's client slot.
void OpenToolMixer(AudioEngine& engine);
// Writes back what the mixer's opening saved, then opens it again for the
// engine's other clients when one is still open.
void RestoreToolMixer(AudioEngine& engine);

// The engine lets go of its sound card while a tool plays, so the tool's
// own stream can open on it, and takes it back afterwards.
class EngineDeviceHold {
 public:
  explicit EngineDeviceHold(AudioEngine& engine) : engine_(engine) {}
  ~EngineDeviceHold() { (void)Resume(); }
  EngineDeviceHold(const EngineDeviceHold&) = delete;
  EngineDeviceHold& operator=(const EngineDeviceHold&) = delete;

  // False when the running engine could not release its devices. An engine
  // that is not running, or whose devices are released already, holds none.
  [[nodiscard]] bool Release();
  // Reopens what Release closed; false when that fails.
  [[nodiscard]] bool Resume();

 private:
  AudioEngine& engine_;
  bool released_ = false;
};

}  // namespace sonarch
