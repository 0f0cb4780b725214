#pragma once

#include <cstdint>
#include <filesystem>

#include "data/startup/error_catalogue.h"
#include "data/startup/settings_store.h"
#include "engine/audio_engine.h"
#include "ui/common/rig_readout.h"
#include "ui/common/window_slots.h"

namespace sonarch {

struct UpgradeServices;

// The catalogue's message for a failure that has no message of its own.
inline constexpr uint16_t kProgramErrorMessage = 1046;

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

  // Stores a setting the operator changed. A value the store refuses (a text
  // longer than the setting holds, a number out of its range) is shown as
  // the program error and leaves the setting as it was.
  template <SettingCppType T>
  bool Store(const SettingKey<T>& key, SettingArgument<T> value) {
    const Status set = settings.Set(key, std::move(value));
    if (!set) (void)messages.Show(kProgramErrorMessage, {}, set.message());
    return set.ok();
  }
};

}  // namespace sonarch
