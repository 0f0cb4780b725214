#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "data/startup/error_catalogue.h"

namespace sonarch {

// The data container "RADIO.RAD" as the build made it from resources/data;
// the program carries it. Linked from sonarch_container.
std::span<const uint8_t> ShippedContainer();

// Installs the program's own container into `folder` as the main window
// does when it opens.
bool InstallShippedFiles(const std::filesystem::path& folder, ErrorCatalogue& messages,
                         bool create = false);

}  // namespace sonarch
