#include "ui/sending/playback_tool.h"

#include "data/startup/ini_file.h"
#include "data/startup/preserved_settings.h"
#include "engine/engine_events.h"
#include "ui/common/window_placement.h"

namespace sonarch {

namespace {

RoutingState Routing(EngineAccess& locked) {
  const EngineParameters& params = locked.Parameters();
  return {params.suspendState, params.inputVolume, params.fileInputMode != 0, 0};
}

}  // namespace

void OpenToolMixer(AudioEngine& engine) {
  {
    auto locked = engine.Edit();
    // A mixer that fails to open has recorded the engine's error; the tool
    // still plays, only without the routing.
    (void)locked.Mixer().OpenMixer(Routing(locked));
  }
  // Routes again with the keyer's state, which only the engine knows.
  engine.ApplyAudioRouting();
}

void RestoreToolMixer(AudioEngine& engine) {
  {
    auto locked = engine.Edit();
    (void)locked.Mixer().ReopenMixerIfNeeded(Routing(locked), !engine.Running());
  }
  engine.ApplyAudioRouting();
}

bool EngineDeviceHold::Release() {
  if (released_ || !engine_.Running()) return true;
  {
    auto locked = engine_.Edit();
    if (locked->restarting) return true;
  }
  released_ = engine_.StartStreams(StreamStart::kStop);
  return released_;
}

bool EngineDeviceHold::Resume() {
  if (!released_) return true;
  released_ = false;
  return engine_.StartStreams(StreamStart::kResume);
}

}  // namespace sonarch
