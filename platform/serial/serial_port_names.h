#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sonarch {

// The serial ports of the machine, as device paths: the stable names under
// /dev/serial/by-id first, then the USB adapters (ttyUSB*, ttyACM*) those
// names do not already cover, then the built-in ports (ttyS*) that have a
// UART behind them. Each group in number order.
std::vector<std::string> ListSerialPorts(const std::filesystem::path& dev = "/dev",
                                         const std::filesystem::path& sysTty = "/sys/class/tty");

// A stored port name as a device path: "COMn:" (any case, colon optional) is
// the n-th built-in port, /dev/ttyS(n-1); "COM0" and "" are no port; any
// other text is a device path already.
std::string PortDevice(std::string_view stored, const std::filesystem::path& dev = "/dev");

}  // namespace sonarch
