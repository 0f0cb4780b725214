#include "data/upgrade/shipped_container.h"

#include "data/upgrade/shipped_install.h"

namespace sonarch {

bool InstallShippedFiles(const std::filesystem::path& folder, ErrorCatalogue& messages,
                         bool create) {
  return InstallShippedData(folder, ShippedContainer(), create, messages);
}

}  // namespace sonarch
