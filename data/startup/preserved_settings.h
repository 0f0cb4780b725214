#pragma once

#include <filesystem>
#include <vector>

#include "data/startup/settings_store.h"

namespace sonarch {

inline constexpr std::string_view kSettingsFileName = "SETTINGS.INI";
inline constexpr std::string_view kPreservedSection = "Preserved";

// Every persistent setting of section "Preserved", with its type and default.
const std::vector<SettingSpec>& PreservedSettings();

// Registers all of them; done by the frame before it loads the store.
[[nodiscard]] Status RegisterPreservedSettings(SettingsStore& store);

}  // namespace sonarch
