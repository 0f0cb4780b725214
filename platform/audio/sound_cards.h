#pragma once

#include "platform/audio/wave_device.h"

namespace sonarch {

// The devices the operator chooses from: the sound server's inputs and
// outputs when a server answers, else the machine's sound cards; then the
// virtual card, which is always listed. A device name picks the device; an
// empty name is the server's or the cards' default when there is one, else
// the virtual card.
class SoundCards final : public WaveDevices {
 public:
  SoundCards(WaveDevices& server, WaveDevices& cards, WaveDevices& virtualCard)
      : server_(server), cards_(cards), virtual_(virtualCard) {}

  [[nodiscard]] std::vector<std::string> DeviceNames() const override;
  WaveStatus Open(std::string_view device, WaveDirection direction, const WaveFormat& format,
                  BufferQueue::DoneHandler onDone, std::unique_ptr<WaveStream>& stream) override;

 private:
  WaveDevices& server_;
  WaveDevices& cards_;
  WaveDevices& virtual_;
};

}  // namespace sonarch
