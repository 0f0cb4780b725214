#pragma once

#include <span>
#include <string_view>

#include "data/startup/settings_store.h"
#include "engine/engine_access.h"

namespace sonarch {

// One setting of section "Preserved" that the engine runs with, and the
// engine field it feeds.
struct EngineSettingsKey {
  std::string_view name;
  void (*load)(const SettingsStore& store, EngineAccess& engine);
  Status (*store)(EngineAccess& engine, SettingsStore& store);
};

// Every setting the engine runs with; each engine setting and mixer setting,
// and the input level, has its key here.
std::span<const EngineSettingsKey> EngineSettingsKeys();

// Copies every key of the table from the store into the engine; the caller
// holds the engine through `engine`.
void LoadEngineSettings(const SettingsStore& store, EngineAccess& engine);

// Writes the keys named (by their SettingKey's name) back from the engine's fields, after a window
// changed them there. Stops at the first value the store refuses.
[[nodiscard]] Status StoreEngineSettings(EngineAccess& engine,
                                         std::span<const std::string_view> keys,
                                         SettingsStore& store);

}  // namespace sonarch
