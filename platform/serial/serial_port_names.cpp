#include "platform/serial/serial_port_names.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <set>

namespace sonarch {
namespace {

namespace fs = std::filesystem;

// "ttyUSB10" after "ttyUSB9".
bool NumberOrder(const std::string& a, const std::string& b) {
  const auto split = [](const std::string& name) {
    const auto digits = name.find_last_not_of("0123456789") + 1;
    const std::string number = name.substr(digits);
    return std::pair{name.substr(0, digits), number.empty() ? -1L : std::stol(number)};
  };
  return split(a) < split(b);
}

std::vector<std::string> Named(const fs::path& folder, std::string_view prefix) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(prefix) && name.size() > prefix.size()) names.push_back(name);
  }
  std::ranges::sort(names, NumberOrder);
  return names;
}

// The kernel makes ttyS0..ttyS31 whether or not a UART is there; "type" 0
// means none.
bool HasUart(const fs::path& sysTty, const std::string& name) {
  std::ifstream type(sysTty / name / "type");
  int kind = 0;
  return type >> kind && kind != 0;
}

}  // namespace

std::vector<std::string> ListSerialPorts(const fs::path& dev, const fs::path& sysTty) {
  std::vector<std::string> ports;
  std::set<fs::path> covered;
  std::error_code error;
  std::vector<std::string> stable;
  for (const auto& entry : fs::directory_iterator(dev / "serial" / "by-id", error)) {
    stable.push_back(entry.path().string());
    const fs::path target = fs::canonical(entry.path(), error);
    if (!error) covered.insert(target);
  }
  std::ranges::sort(stable);
  ports.insert(ports.end(), stable.begin(), stable.end());
  for (std::string_view prefix : {"ttyUSB", "ttyACM"}) {
    for (const std::string& name : Named(dev, prefix)) {
      const fs::path path = dev / name;
      const fs::path real = fs::canonical(path, error);
      if (!covered.contains(error ? path : real)) ports.push_back(path.string());
    }
  }
  for (const std::string& name : Named(dev, "ttyS")) {
    if (HasUart(sysTty, name)) ports.push_back((dev / name).string());
  }
  return ports;
}

std::string PortDevice(std::string_view stored, const fs::path& dev) {
  std::string_view rest = stored;
  const bool com = rest.size() >= 3 && std::tolower(static_cast<unsigned char>(rest[0])) == 'c' &&
                   std::tolower(static_cast<unsigned char>(rest[1])) == 'o' &&
                   std::tolower(static_cast<unsigned char>(rest[2])) == 'm';
  if (!com) return std::string(stored);
  rest.remove_prefix(3);
  if (rest.ends_with(':')) rest.remove_suffix(1);
  int number = 0;
  const auto [end, failed] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
  if (failed != std::errc() || end != rest.data() + rest.size()) return std::string(stored);
  if (number <= 0) return {};
  return (dev / ("ttyS" + std::to_string(number - 1))).string();
}

}  // namespace sonarch
