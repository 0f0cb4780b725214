#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/mixer/mixer_device.h"
#include "platform/mixer/simulated_mixer.h"

namespace sonarch {

struct MixerDeviceInfo {
  std::string name;     // at most 32 characters; what the setting Mixer stores
  std::string control;  // ALSA control of the card, "hw:CARD=<id>"; empty for the simulated card
  std::string
      pcmName;  // ALSA PCM of the same card for the wave layer; empty for the simulated card
};

struct OpenedMixer {
  std::unique_ptr<MixerDevice> device;  // null on failure
  int code = 0;                         // the device layer's negative error code on failure
};

// The machine's mixer devices: every ALSA card, then the "Virtual Sound Card",
// which is always there.
class MixerDevices {
 public:
  static constexpr size_t kMaxDevices = 20;
  static constexpr size_t kMaxNameLength = 32;

  enum class Scope : uint8_t {
    kSystem,         // the ALSA cards and the simulated card
    kSimulatedOnly,  // the simulated card alone: tests, and machines meant to stay silent
  };

  explicit MixerDevices(Scope scope) : scope_(scope) {}

  // Listed afresh on each call, since cards come and go (USB adapters).
  [[nodiscard]] std::vector<MixerDeviceInfo> List() const;
  [[nodiscard]] OpenedMixer Open(const MixerDeviceInfo& device);

  // The simulated card itself, to look at or to make it fail in tests.
  [[nodiscard]] SimulatedMixer& VirtualCard() { return virtualCard_; }

 private:
  Scope scope_;
  SimulatedMixer virtualCard_;
};

}  // namespace sonarch
