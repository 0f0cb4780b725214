#pragma once

// What the fuzz targets share: parsers that read files get the input as a
// file of their own, in a folder of this process that is gone at exit; the
// program's data folder is a folder inside it, never the operator's.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <source_location>
#include <string>
#include <string_view>

namespace sonarch::fuzz {

inline const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    auto path =
        std::filesystem::temp_directory_path() / ("sonarch-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path / "home");
    ::setenv("SONARCH_HOME", (path / "home").c_str(), 1);
    std::atexit([] { std::filesystem::remove_all(Folder()); });
    return path;
  }();
  return folder;
}

// A path in the folder, with nothing at it.
inline std::filesystem::path FreshPath(std::string_view name) {
  auto path = Folder() / name;
  std::filesystem::remove_all(path);
  return path;
}

inline std::filesystem::path InputFile(std::string_view name, const uint8_t* data, size_t size) {
  auto path = FreshPath(name);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return path;
}

inline std::string_view Text(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A property every input must keep; a broken one is a finding like a crash.
inline void Require(bool holds, std::source_location where = std::source_location::current()) {
  if (holds) return;
  std::fprintf(stderr, "fuzz: the property at %s:%u does not hold\n", where.file_name(),
               static_cast<unsigned>(where.line()));
  std::abort();
}

}  // namespace sonarch::fuzz
