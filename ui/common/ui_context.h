#pragma once

#include <filesystem>

#include "data/startup/error_catalogue.h"
#include "data/startup/settings_store.h"
#include "engine/audio_engine.h"
#include "ui/common/rig_readout.h"
#include "ui/common/window_slots.h"

namespace sonarch {

struct UpgradeServices;

// What every window of the program works with. The frame owns each of these
// for the whole run and hands the windows this context when it opens them.
struct UiContext {
  AudioEngine& engine;
  WindowRegistry& windows;
  ErrorCatalogue& messages;
  SettingsStore& settings;
  std::filesystem::path dataFolder;
  // Set by the frame for its whole run; windows opened without one read no rig.
  RigReadout* rig = nullptr;
  // Start-up's, so a window that opens a table file of the operator's
  // choosing converts an earlier layout; without it such a file is refused.
  UpgradeServices* upgrade = nullptr;
};

}  // namespace sonarch
