#include "platform/audio/sound_cards.h"

#include <algorithm>

namespace sonarch {

std::vector<std::string> SoundCards::DeviceNames() const {
  std::vector<std::string> names = real_.DeviceNames();
  for (std::string& name : virtual_.DeviceNames()) names.push_back(std::move(name));
  return names;
}

WaveStatus SoundCards::Open(std::string_view device, WaveDirection direction,
                            const WaveFormat& format, BufferQueue::DoneHandler onDone,
                            std::unique_ptr<WaveStream>& stream) {
  const std::vector<std::string> virtualNames = virtual_.DeviceNames();
  const bool isVirtual = std::ranges::find(virtualNames, device) != virtualNames.end();
  const bool noRealCard = device.empty() && real_.DeviceNames().empty();
  WaveDevices& card = isVirtual || noRealCard ? virtual_ : real_;
  return card.Open(device, direction, format, std::move(onDone), stream);
}

}  // namespace sonarch
