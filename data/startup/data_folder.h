#pragma once

#include <filesystem>

#include "data/startup/status.h"

namespace sonarch {

// The folder that holds every table file, the INI files and the logs:
// $SONARCH_HOME, else $XDG_DATA_HOME/veltrane-sonarch, else
// ~/.local/share/veltrane-sonarch. Empty or unset variables are skipped.
std::filesystem::path ResolveDataFolder(const char* sonarchHome, const char* xdgDataHome,
                                        const char* home);
// The same from this process's environment.
std::filesystem::path ResolveDataFolder();

// Creates the folder when missing and makes it the current folder, so that
// file names without a folder land in it.
[[nodiscard]] Status EnterDataFolder(const std::filesystem::path& folder);

}  // namespace sonarch
