#include "settings/engine_settings_keys.h"

#include <algorithm>
#include <array>
#include <string>
#include <type_traits>

#include "data/startup/preserved_settings.h"

namespace sonarch {
namespace {

template <typename Part>
Part& PartOf(EngineAccess& engine) {
  if constexpr (std::is_same_v<Part, EngineSettings>) {
    return engine.Settings();
  } else if constexpr (std::is_same_v<Part, MixerSettings>) {
    return engine.MixerConfig();
  } else {
    return engine.Parameters();
  }
}

template <auto kField, const auto& kKey>
struct Field;
template <typename Part, typename T, T Part::*kMember, const auto& kKey>
struct Field<kMember, kKey> {
  static void Load(const SettingsStore& store, EngineAccess& engine) {
    PartOf<Part>(engine).*kMember = static_cast<T>(store.Get(kKey));
  }
  static Status Store(EngineAccess& engine, SettingsStore& store) {
    return store.Set(kKey, PartOf<Part>(engine).*kMember);
  }
};

template <auto kMember, const auto& kKey>
constexpr EngineSettingsKey Bind() {
  return {kKey.name, &Field<kMember, kKey>::Load, &Field<kMember, kKey>::Store};
}

constexpr std::array kKeys{
    Bind<&EngineSettings::sampleRate, kSampleRateSetting>(),
    Bind<&EngineSettings::record16, kRecord16Setting>(),
    Bind<&EngineSettings::recordEvent, kRecordEventSetting>(),
    Bind<&EngineSettings::bufferTime, kBufferTimeSetting>(),
    Bind<&EngineSettings::displaySpeed, kDisplaySpeedSetting>(),
    Bind<&EngineSettings::displayWindow, kDisplayWindowSetting>(),
    Bind<&EngineSettings::dspWaveInputFile, kDspWaveInputFileSetting>(),
    Bind<&EngineSettings::dspWaveOutputFile, kDspWaveOutputFileSetting>(),
    Bind<&EngineSettings::recordWaveOutputFile, kRecordWaveOutputFileSetting>(),
    Bind<&EngineSettings::recordStartTime, kRecordStartTimeSetting>(),
    Bind<&EngineSettings::recordStopTime, kRecordStopTimeSetting>(),
    Bind<&EngineSettings::dtmfRecSequence, kDtmfRecSequenceSetting>(),
    Bind<&EngineSettings::dtmfRecTime, kDtmfRecTimeSetting>(),
    Bind<&EngineSettings::ctcssRecFrequency, kCtcssRecFrequencySetting>(),
    Bind<&MixerSettings::mixer, kMixerSetting>(),
    Bind<&MixerSettings::mixerLine, kMixerLineSetting>(),
    Bind<&MixerSettings::mixerLineBoost, kMixerLineBoostSetting>(),
    Bind<&MixerSettings::speakerVolume, kSpeakerVolumeSetting>(),
    Bind<&MixerSettings::bypassVolumeFactor, kBypassVolumeFactorSetting>(),
    Bind<&EngineParameters::inputVolume, kInputLevelSetting>(),
};

}  // namespace

std::span<const EngineSettingsKey> EngineSettingsKeys() {
  return kKeys;
}

void LoadEngineSettings(const SettingsStore& store, EngineAccess& engine) {
  for (const EngineSettingsKey& key : kKeys) key.load(store, engine);
}

Status StoreEngineSettings(EngineAccess& engine, std::span<const std::string_view> keys,
                           SettingsStore& store) {
  for (const std::string_view name : keys) {
    const auto bound = std::ranges::find(kKeys, name, &EngineSettingsKey::name);
    if (bound == kKeys.end())
      return Status::Error("Setting " + std::string(name) + " has no engine field");
    if (Status set = bound->store(engine, store); !set) return set;
  }
  return Status::Ok();
}

}  // namespace sonarch
