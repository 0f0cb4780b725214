#include "data/startup/data_folder.h"

#include <cstdlib>

namespace sonarch {
namespace {

bool Set(const char* value) {
  return value != nullptr && *value != '\0';
}

}  // namespace

std::filesystem::path ResolveDataFolder(const char* sonarchHome, const char* xdgDataHome,
                                        const char* home) {
  if (Set(sonarchHome)) return sonarchHome;
  if (Set(xdgDataHome)) return std::filesystem::path(xdgDataHome) / "veltrane-sonarch";
  return std::filesystem::path(Set(home) ? home : ".") / ".local/share/veltrane-sonarch";
}

std::filesystem::path ResolveDataFolder() {
  return ResolveDataFolder(std::getenv("SONARCH_HOME"), std::getenv("XDG_DATA_HOME"),
                           std::getenv("HOME"));
}

Status EnterDataFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return Status::Error("Cannot create " + folder.string() + ": " + error.message());
  std::filesystem::current_path(folder, error);
  if (error) return Status::Error("Cannot enter " + folder.string() + ": " + error.message());
  return Status::Ok();
}

}  // namespace sonarch
