#include "data/upgrade/upgrade_log.h"

#include <unistd.h>

#include <array>
#include <ctime>
#include <fstream>

#include "data/startup/time_text.h"

namespace sonarch {

std::string HostName() {
  std::array<char, 256> name{};
  if (::gethostname(name.data(), name.size() - 1) != 0) return "localhost";
  return name.data();
}

std::string UpgradeLog::Line(std::chrono::system_clock::time_point when, std::string_view host,
                             std::string_view message) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  return LocalTimeText(seconds, "%m/%d/%Y @ %H:%M:%S") + " -- " + std::string(host) + " --> " +
         std::string(message);
}

void UpgradeLog::Start() const {
  std::error_code error;
  std::filesystem::remove(path_, error);
}

// The log is a record for the operator; a line that cannot be written
// must not stop the work it describes.
void UpgradeLog::Write(std::string_view message) const {
  std::ofstream out(path_, std::ios::app);
  out << Line(std::chrono::system_clock::now(), HostName(), message) << '\n';
}

void UpgradeLog::Finish() const {
  std::error_code error;
  if (std::filesystem::exists(path_, error) && std::filesystem::file_size(path_, error) == 0) {
    std::filesystem::remove(path_, error);
  }
}

}  // namespace sonarch
