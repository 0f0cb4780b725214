/*
 * Builds the fixed, ordered list of setting specs for the "Preserved" section and registers them
 * with a SettingsStore. A constexpr table holds five settings for each of the function keys
 * F2..F10. Build puts every key's text setting first, then the general settings, then each key's
 * wave, repeat, wait and program settings, then the rest. PreservedSettings builds that list once,
 * and RegisterPreservedSettings hands it to the store in the same order.
 */
#include "data/startup/preserved_settings.h"

#include <stdexcept>
#include <string>

namespace sonarch {
namespace {

// Nine rows, F2 at index 0 through F10 at index 8. FunctionKeySetting finds a row by its position,
// so the rows must stay in key order. Text, wave and program are text settings that are empty by
// default and hold at most 256 characters. Repeat and wait default to 0.
constexpr std::array<FunctionKeySettings, kLastSettingsFunctionKey - kFirstSettingsFunctionKey + 1>
    kFunctionKeys{{
        {{"F2Text", {}, 256},
         {"F2Wave", {}, 256},
         {"F2WaveRepeat", 0},
         {"F2WaveWait", 0},
         {"F2Prg", {}, 256}},
        {{"F3Text", {}, 256},
         {"F3Wave", {}, 256},
         {"F3WaveRepeat", 0},
         {"F3WaveWait", 0},
         {"F3Prg", {}, 256}},
        {{"F4Text", {}, 256},
         {"F4Wave", {}, 256},
         {"F4WaveRepeat", 0},
         {"F4WaveWait", 0},
         {"F4Prg", {}, 256}},
        {{"F5Text", {}, 256},
         {"F5Wave", {}, 256},
         {"F5WaveRepeat", 0},
         {"F5WaveWait", 0},
         {"F5Prg", {}, 256}},
        {{"F6Text", {}, 256},
         {"F6Wave", {}, 256},
         {"F6WaveRepeat", 0},
         {"F6WaveWait", 0},
         {"F6Prg", {}, 256}},
        {{"F7Text", {}, 256},
         {"F7Wave", {}, 256},
         {"F7WaveRepeat", 0},
         {"F7WaveWait", 0},
         {"F7Prg", {}, 256}},
        {{"F8Text", {}, 256},
         {"F8Wave", {}, 256},
         {"F8WaveRepeat", 0},
         {"F8WaveWait", 0},
         {"F8Prg", {}, 256}},
        {{"F9Text", {}, 256},
         {"F9Wave", {}, 256},
         {"F9WaveRepeat", 0},
         {"F9WaveWait", 0},
         {"F9Prg", {}, 256}},
        {{"F10Text", {}, 256},
         {"F10Wave", {}, 256},
         {"F10WaveRepeat", 0},
         {"F10WaveWait", 0},
         {"F10Prg", {}, 256}},
    }};

// The store keeps its entries in the order they were registered, so this order is also the order
// in which Save passes changed values to the file.
std::vector<SettingSpec> Build() {
  std::vector<SettingSpec> specs;
  // All nine macro texts come first, from F2Text to F10Text.
  for (const FunctionKeySettings& key : kFunctionKeys) specs.push_back(key.text.Spec());
  for (const SettingSpec& spec : {
           kMixerSetting.Spec(),
           kMixerLineSetting.Spec(),
           kMixerLineBoostSetting.Spec(),
           kSampleRateSetting.Spec(),
           kRecord16Setting.Spec(),
           kRecordEventSetting.Spec(),
           kInputLevelSetting.Spec(),
           kAudioLevelSetting.Spec(),
           kDisplaySpeedSetting.Spec(),
           kNoiseAverageSetting.Spec(),
           kCwCharSpeedSetting.Spec(),
           kCwWordSpeedSetting.Spec(),
           kRightHandedKeySetting.Spec(),
           kPaddleJoystickSetting.Spec(),
           kSpeakerVolumeSetting.Spec(),
           kDspWaveInputFileSetting.Spec(),
           kDspWaveOutputFileSetting.Spec(),
           kRecordWaveOutputFileSetting.Spec(),
       }) {
    specs.push_back(spec);
  }
  // Each key adds four settings in turn: F2Wave, F2WaveRepeat, F2WaveWait, F2Prg, then F3Wave and
  // so on.
  for (const FunctionKeySettings& key : kFunctionKeys) {
    specs.push_back(key.wave.Spec());
    specs.push_back(key.waveRepeat.Spec());
    specs.push_back(key.waveWait.Spec());
    specs.push_back(key.program.Spec());
  }
  for (const SettingSpec& spec : {
           kCdControlPanelSetting.Spec(),
           kCdAutoPlaySetting.Spec(),
           kNoDspInfoMsgSetting.Spec(),
           kNoUpdateInfoMsgSetting.Spec(),
           kCtcssRecFrequencySetting.Spec(),
           kRecordStartTimeSetting.Spec(),
           kRecordStopTimeSetting.Spec(),
           kDisplayWindowSetting.Spec(),
           kVerticalFreqDisplaySetting.Spec(),
           kDtmfRecSequenceSetting.Spec(),
           kDtmfRecTimeSetting.Spec(),
           kDtmfDetectorSetting.Spec(),
           kCtcssDetectorSetting.Spec(),
           kBufferTimeSetting.Spec(),
           kBypassVolumeFactorSetting.Spec(),
           kComPortSetting.Spec(),
           kTxTimeoutSetting.Spec(),
           kPttMethodSetting.Spec(),
           kRigModelSetting.Spec(),
           kRigPortSetting.Spec(),
           kRigSpeedSetting.Spec(),
           kCm108DeviceSetting.Spec(),
           kRigServerSetting.Spec(),
           kLogbookFileSetting.Spec(),
           kBandPlanFileSetting.Spec(),
           kIlgDataFileSetting.Spec(),
           kIlgWebPageSetting.Spec(),
       }) {
    specs.push_back(spec);
  }
  return specs;
}

}  // namespace

// For example, key 2 maps to index 0 and key 10 to index 8. Key 1 or key 11 throws.
const FunctionKeySettings& FunctionKeySetting(int key) {
  if (key < kFirstSettingsFunctionKey || key > kLastSettingsFunctionKey) {
    throw std::out_of_range("No settings for function key F" + std::to_string(key));
  }
  return kFunctionKeys[static_cast<size_t>(key - kFirstSettingsFunctionKey)];
}

const std::vector<SettingSpec>& PreservedSettings() {
  // The list is built on the first call only, and C++ makes that first initialization thread-safe.
  // The returned reference stays valid for the life of the program.
  static const std::vector<SettingSpec> specs = Build();
  return specs;
}

Status RegisterPreservedSettings(SettingsStore& store) {
  for (const SettingSpec& spec : PreservedSettings()) {
    // Registration stops at the first failure, such as a key already registered under any letter
    // case. The settings registered before it stay in the store.
    if (Status registered = store.Register(spec); !registered) return registered;
  }
  return Status::Ok();
}

}  // namespace sonarch
