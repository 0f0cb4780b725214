#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "data/startup/error_catalogue.h"
#include "data/startup/status.h"

namespace sonarch {

inline constexpr std::string_view kContainerFile = "RADIO.RAD";

// One file the data container carries.
struct ContainerEntry {
  std::string fileName;  // in the data folder
  bool replaceAlways = false;
  bool extractOnce = false;
  std::vector<uint8_t> data;
};

// Writes the container file holding `entries`, in their order.
Status WriteContainer(const std::filesystem::path& path, const std::vector<ContainerEntry>& entries,
                      ErrorCatalogue& messages);

// Installs the delivered data files from `container` (the program's own
// copy of "RADIO.RAD") into `folder`: writes the container there when it is
// missing (always in create mode) and extracts its entries. A file of a
// table that exists already is written beside it under its import name, so
// that its next open merges the operator's rows into it. In create mode
// every delivered file is written afresh. False after messages 1055, 1056
// or 1057.
bool InstallShippedData(const std::filesystem::path& folder, std::span<const uint8_t> container,
                        bool create, ErrorCatalogue& messages);

}  // namespace sonarch
