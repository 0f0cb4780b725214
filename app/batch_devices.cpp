#include "app/batch_devices.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/audio/portaudio_devices.h"
#include "platform/audio/server_devices.h"

namespace sonarch {

namespace {

// The names in one column for both directions, so the descriptions line up.
void PrintDirection(std::FILE* out, const char* heading, const std::vector<ServerDevice>& devices,
                    WaveDirection direction) {
  std::size_t width = 0;
  for (const ServerDevice& d : devices) width = std::max(width, d.name.size());
  std::fprintf(out, "%s\n", heading);
  for (const ServerDevice& d : devices) {
    if (d.direction != direction) continue;
    std::fprintf(out, "  %-*s  %s\n", static_cast<int>(width), d.name.c_str(),
                 d.description.c_str());
  }
}

}  // namespace

int ListDevices(std::FILE* out) {
  const std::vector<ServerDevice> devices = ServerDevices("radio-batch").List();
  if (!devices.empty()) {
    PrintDirection(out, "Inputs:", devices, WaveDirection::kCapture);
    PrintDirection(out, "Outputs:", devices, WaveDirection::kPlayback);
    return EXIT_SUCCESS;
  }
  std::fprintf(out, "No sound server answers. Sound cards:\n");
  for (const std::string& name : PortAudioDevices().DeviceNames())
    std::fprintf(out, "  %s\n", name.c_str());
  return EXIT_SUCCESS;
}

}  // namespace sonarch
