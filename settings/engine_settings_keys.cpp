#include "settings/engine_settings_keys.h"

#include <algorithm>
#include <array>
#include <string>
#include <type_traits>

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

template <typename T>
SettingValue ValueOf(const T& field) {
  if constexpr (std::is_same_v<T, std::string>) {
    return field;
  } else if constexpr (std::is_floating_point_v<T>) {
    return static_cast<float>(field);
  } else {
    return int64_t{field};
  }
}

template <auto kField>
struct Field;
template <typename Part, typename T, T Part::*kMember>
struct Field<kMember> {
  static void Load(const SettingsStore& store, std::string_view key, EngineAccess& engine) {
    PartOf<Part>(engine).*kMember = store.Get<T>(key);
  }
  static SettingValue Value(EngineAccess& engine) { return ValueOf(PartOf<Part>(engine).*kMember); }
};

template <auto kMember>
constexpr EngineSettingsKey Bind(std::string_view key) {
  return {key, &Field<kMember>::Load, &Field<kMember>::Value};
}

constexpr std::array kKeys{
    Bind<&EngineSettings::sampleRate>("SampleRate"),
    Bind<&EngineSettings::record16>("Record16"),
    Bind<&EngineSettings::recordEvent>("RecordEvent"),
    Bind<&EngineSettings::bufferTime>("BufferTime"),
    Bind<&EngineSettings::displaySpeed>("DisplaySpeed"),
    Bind<&EngineSettings::displayWindow>("DisplayWindow"),
    Bind<&EngineSettings::dspWaveInputFile>("DSPWaveInputFile"),
    Bind<&EngineSettings::dspWaveOutputFile>("DSPWaveOutputFile"),
    Bind<&EngineSettings::recordWaveOutputFile>("RecordWaveOutputFile"),
    Bind<&EngineSettings::recordStartTime>("RecordStartTime"),
    Bind<&EngineSettings::recordStopTime>("RecordStopTime"),
    Bind<&EngineSettings::dtmfRecSequence>("DTMFRecSequence"),
    Bind<&EngineSettings::dtmfRecTime>("DTMFRecTime"),
    Bind<&EngineSettings::ctcssRecFrequency>("CTCSSRecFrequency"),
    Bind<&MixerSettings::mixer>("Mixer"),
    Bind<&MixerSettings::mixerLine>("MixerLine"),
    Bind<&MixerSettings::mixerLineBoost>("MixerLineBoost"),
    Bind<&MixerSettings::speakerVolume>("SpeakerVolume"),
    Bind<&MixerSettings::bypassVolumeFactor>("BypassVolumeFactor"),
    Bind<&EngineParameters::inputVolume>("InputLevel"),
};

}  // namespace

std::span<const EngineSettingsKey> EngineSettingsKeys() {
  return kKeys;
}

void LoadEngineSettings(const SettingsStore& store, EngineAccess& engine) {
  for (const EngineSettingsKey& key : kKeys) key.load(store, key.key, engine);
}

Status StoreEngineSettings(EngineAccess& engine, std::span<const std::string_view> keys,
                           SettingsStore& store) {
  for (const std::string_view name : keys) {
    const auto bound = std::ranges::find(kKeys, name, &EngineSettingsKey::key);
    if (bound == kKeys.end())
      return Status::Error("Setting " + std::string(name) + " has no engine field");
    if (Status set = store.Set(name, bound->value(engine)); !set) return set;
  }
  return Status::Ok();
}

}  // namespace sonarch
