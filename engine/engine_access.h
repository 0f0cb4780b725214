#pragma once

#include <cstdint>
#include <mutex>
#include <string_view>

#include "engine/engine_error.h"
#include "engine/engine_parameters.h"
#include "engine/engine_results.h"
#include "engine/mixer_control.h"
#include "engine/wave_files.h"

namespace sonarch {

class AudioEngine;

// The only way to the engine's mutable state: it holds EngineLock for its
// whole life, so a window cannot change a parameter the processing step is
// reading, and whatever it reads belongs to one block.
//
//   auto engine = audioEngine.Edit();
//   engine->agcOn = 1;
//
// Keep it short-lived: the processing step waits while one exists.
class EngineAccess {
 public:
  explicit EngineAccess(AudioEngine& engine);
  EngineAccess(EngineAccess&&) = default;
  EngineAccess& operator=(EngineAccess&&) = delete;

  EngineParameters* operator->() { return &Parameters(); }
  EngineParameters& Parameters();
  EngineSettings& Settings();
  MixerSettings& MixerConfig();
  MixerControl& Mixer();
  const EngineResults& Results() const;

  // The decoder readouts for the status bar.
  std::string_view DtmfLine() const;
  std::string_view CtcssText() const;
  // The capture buffer processed last; the frame's idle callback paces the displays by it.
  int CaptureIndex() const;

  const WaveFiles& Files() const;

  // Runs one block if a capture buffer is complete.
  bool ProcessStep();
  void UpdateDisplays();

 private:
  std::unique_lock<std::recursive_mutex> lock_;
  AudioEngine* engine_;
};

}  // namespace sonarch
