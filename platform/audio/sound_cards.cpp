#include "platform/audio/sound_cards.h"

#include <algorithm>

namespace sonarch {

std::vector<std::string> SoundCards::DeviceNames() const {
  std::vector<std::string> names = server_.DeviceNames();
  if (names.empty()) names = cards_.DeviceNames();
  for (std::string& name : virtual_.DeviceNames()) names.push_back(std::move(name));
  return names;
}

WaveStatus SoundCards::Open(std::string_view device, WaveDirection direction,
                            const WaveFormat& format, BufferQueue::DoneHandler onDone,
                            std::unique_ptr<WaveStream>& stream) {
  const auto lists = [device](const WaveDevices& devices) {
    const std::vector<std::string> names = devices.DeviceNames();
    return std::ranges::find(names, device) != names.end();
  };
  WaveDevices* chosen = &cards_;  // a card's ALSA name, as the mixer names it
  if (lists(virtual_)) {
    chosen = &virtual_;
  } else if (device.empty()) {
    if (!server_.DeviceNames().empty()) {
      chosen = &server_;
    } else if (cards_.DeviceNames().empty()) {
      chosen = &virtual_;
    }
  } else if (lists(server_)) {
    chosen = &server_;
  }
  return chosen->Open(device, direction, format, std::move(onDone), stream);
}

}  // namespace sonarch
