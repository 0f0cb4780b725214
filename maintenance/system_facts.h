#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sonarch {

// Facts about this computer read from the system's own sources, for the
// computer report and the support message.

// "KEY=value" (os-release) or "key : value" (cpuinfo, meminfo) lines; values
// lose their quotes and surrounding blanks. The first occurrence of a key wins.
[[nodiscard]] std::map<std::string, std::string> ReadKeyValues(const std::filesystem::path& file,
                                                               char separator);

struct MountedDrive {
  std::string device;
  std::filesystem::path mountPoint;
  std::string fileSystem;
  std::string options;
};

// The mounted file systems that hold files (the kernel's device and control
// group trees and other pseudo file systems left out), in mount order.
[[nodiscard]] std::vector<MountedDrive> MountedDrives();

// The addresses of the network interfaces that are up, loopback left out.
[[nodiscard]] std::vector<std::string> InterfaceAddresses();

// The program file and every shared library loaded into this process.
[[nodiscard]] std::vector<std::filesystem::path> LoadedModules();

// A library's version as its installed file name carries it
// ("libsqlite3.so.0" resolving to "libsqlite3.so.0.8.6" gives "0.8.6").
[[nodiscard]] std::string ModuleVersion(const std::filesystem::path& module);

// The desktop's mail handler (its desktop entry, like
// "thunderbird.desktop"), or empty when none is set up.
[[nodiscard]] std::string DefaultMailClient();

// The proxies the environment sets, each as "name=value" with any user name
// and password removed from the address.
[[nodiscard]] std::vector<std::string> ProxyServers();

// "scheme://user:secret@host:port/" becomes "scheme://host:port/".
[[nodiscard]] std::string WithoutCredentials(std::string_view address);

}  // namespace sonarch
