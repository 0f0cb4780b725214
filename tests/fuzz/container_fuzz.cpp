// The data container (RADIO.RAD) the program installs its data files from.
// Whatever the bytes, installing must not crash, and nothing may be written
// outside the chosen folder.

#include <cstdint>
#include <filesystem>
#include <span>

#include "data/startup/error_catalogue.h"
#include "data/upgrade/shipped_install.h"
#include "fuzz_input.h"
#include "quiet_sink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace sonarch;
  const auto outside = fuzz::FreshPath("install");
  const auto folder = outside / "data";
  std::filesystem::create_directories(folder);
  fuzz::QuietSink sink;
  ErrorCatalogue messages(sink);
  (void)InstallShippedData(folder, std::span(data, size), true, messages);
  for (const auto& entry : std::filesystem::directory_iterator(outside))
    fuzz::Require(entry.path() == folder);
  return 0;
}
