#pragma once

#include <functional>
#include <string_view>

#include "platform/audio/wave_device.h"

namespace sonarch {

// The real sound cards, through PortAudio's ALSA host API (which reaches
// PipeWire and PulseAudio through their ALSA devices). The stream callbacks
// only copy between the device and the queued buffers.
class PortAudioDevices final : public WaveDevices {
 public:
  // Receives the sound system's own diagnostics (ALSA's, JACK's), which
  // would otherwise land on the operator's terminal; none: they are dropped.
  // Called from any thread.
  using Diagnostics = std::function<void(std::string_view line)>;

  explicit PortAudioDevices(Diagnostics diagnostics = {});
  ~PortAudioDevices() override;
  PortAudioDevices(const PortAudioDevices&) = delete;
  PortAudioDevices& operator=(const PortAudioDevices&) = delete;

  [[nodiscard]] bool Available() const { return initialised_; }
  [[nodiscard]] std::vector<std::string> DeviceNames() const override;
  WaveStatus Open(std::string_view device, WaveDirection direction, const WaveFormat& format,
                  BufferQueue::DoneHandler onDone, std::unique_ptr<WaveStream>& stream) override;

 private:
  bool initialised_ = false;
};

}  // namespace sonarch
