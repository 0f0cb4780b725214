#include "platform/mixer/mixer_devices.h"

#include <algorithm>
#include <cerrno>

#include "platform/mixer/alsa_mixer.h"

namespace sonarch {
namespace {

// Two identical USB adapters have the same card name; the second becomes
// "Name #2" so that the setting can tell them apart.
std::string UniqueName(const std::string& name, const std::vector<MixerDeviceInfo>& taken) {
  const auto used = [&taken](const std::string& candidate) {
    return std::any_of(taken.begin(), taken.end(),
                       [&candidate](const MixerDeviceInfo& d) { return d.name == candidate; });
  };
  std::string candidate = name.substr(0, MixerDevices::kMaxNameLength);
  for (int n = 2; used(candidate); ++n) {
    const std::string suffix = " #" + std::to_string(n);
    candidate = name.substr(0, MixerDevices::kMaxNameLength - suffix.size()) + suffix;
  }
  return candidate;
}

}  // namespace

std::vector<MixerDeviceInfo> MixerDevices::List() const {
  std::vector<MixerDeviceInfo> devices;
  if (scope_ == Scope::kSystem) {
    for (const AlsaCard& card : ListAlsaCards(kMaxDevices - 1)) {
      devices.push_back({UniqueName(card.name, devices), "hw:CARD=" + card.id,
                         "plughw:CARD=" + card.id + ",DEV=0"});
    }
  }
  devices.push_back({SimulatedMixer::kName, "", ""});
  return devices;
}

OpenedMixer MixerDevices::Open(const MixerDeviceInfo& device) {
  if (device.control.empty()) {
    if (virtualCard_.OpenFails()) return {nullptr, -ENODEV};
    return {std::make_unique<SimulatedMixer>(virtualCard_), 0};
  }
  int code = 0;
  std::unique_ptr<MixerDevice> mixer = AlsaMixer::Open(device.control, code);
  return {std::move(mixer), code};
}

}  // namespace sonarch
