#pragma once

#include "platform/audio/wave_device.h"

namespace sonarch {

// Every sound card of the machine plus the virtual one, which is always
// listed. A device name picks the card; an empty name is the real default
// card when there is one, else the virtual card.
class SoundCards final : public WaveDevices {
 public:
  SoundCards(WaveDevices& real, WaveDevices& virtualCard) : real_(real), virtual_(virtualCard) {}

  [[nodiscard]] std::vector<std::string> DeviceNames() const override;
  WaveStatus Open(std::string_view device, WaveDirection direction, const WaveFormat& format,
                  BufferQueue::DoneHandler onDone, std::unique_ptr<WaveStream>& stream) override;

 private:
  WaveDevices& real_;
  WaveDevices& virtual_;
};

}  // namespace sonarch
