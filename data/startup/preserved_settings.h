#pragma once

#include <array>
#include <filesystem>
#include <vector>

#include "data/startup/settings_store.h"

namespace sonarch {

inline constexpr std::string_view kSettingsFileName = "SETTINGS.INI";
inline constexpr std::string_view kPreservedSection = "Preserved";

// The persistent settings of section "Preserved". The windows that own a
// few more (the web addresses, the update check) declare and register those
// themselves.
inline constexpr SettingKey<std::string> kMixerSetting{"Mixer", {}, 31};
inline constexpr SettingKey<std::string> kMixerLineSetting{"MixerLine", "Line-In", 63};
inline constexpr SettingKey<uint32_t> kMixerLineBoostSetting{"MixerLineBoost", 2};
// 11024, not 11025: the wizard replaces a stored 0 by 11025 itself.
inline constexpr SettingKey<uint16_t> kSampleRateSetting{"SampleRate", 11024};
inline constexpr SettingKey<uint8_t> kRecord16Setting{"Record16", 1};
inline constexpr SettingKey<uint8_t> kRecordEventSetting{"RecordEvent", 1};
inline constexpr SettingKey<uint16_t> kInputLevelSetting{"InputLevel", 0};
inline constexpr SettingKey<uint32_t> kAudioLevelSetting{"AudioLevel", 0};
inline constexpr SettingKey<uint8_t> kDisplaySpeedSetting{"DisplaySpeed", 6};
inline constexpr SettingKey<uint16_t> kNoiseAverageSetting{"NoiseAverage", 2};
inline constexpr SettingKey<uint8_t> kCwCharSpeedSetting{"CWCharSpeed", 18};
inline constexpr SettingKey<uint8_t> kCwWordSpeedSetting{"CWWordSpeed", 13};
inline constexpr SettingKey<uint8_t> kRightHandedKeySetting{"RightHandedKey", 1};
// The joystick whose buttons 3 and 4 are the Morse paddles; empty: none.
inline constexpr SettingKey<std::string> kPaddleJoystickSetting{"PaddleJoystick", "/dev/input/js0",
                                                                256};
inline constexpr SettingKey<uint16_t> kSpeakerVolumeSetting{"SpeakerVolume", 6};
inline constexpr SettingKey<std::string> kDspWaveInputFileSetting{"DSPWaveInputFile", {}, 256};
inline constexpr SettingKey<std::string> kDspWaveOutputFileSetting{"DSPWaveOutputFile",
                                                                   "DSPOut.wav", 256};
inline constexpr SettingKey<std::string> kRecordWaveOutputFileSetting{
    "RecordWaveOutputFile", {}, 256};
inline constexpr SettingKey<int32_t> kCdControlPanelSetting{"CDControlPanel", 0};
inline constexpr SettingKey<uint8_t> kCdAutoPlaySetting{"CDAutoPlay", 0};
inline constexpr SettingKey<uint8_t> kNoDspInfoMsgSetting{"NoDSPInfoMsg", 0};
inline constexpr SettingKey<uint8_t> kNoUpdateInfoMsgSetting{"NoUpdateInfoMsg", 0};
inline constexpr SettingKey<float> kCtcssRecFrequencySetting{"CTCSSRecFrequency", 0.0f};
inline constexpr SettingKey<uint32_t> kRecordStartTimeSetting{"RecordStartTime", 0};
inline constexpr SettingKey<uint32_t> kRecordStopTimeSetting{"RecordStopTime", 0};
inline constexpr SettingKey<uint8_t> kDisplayWindowSetting{"DisplayWindow", 6};
inline constexpr SettingKey<uint8_t> kVerticalFreqDisplaySetting{"VerticalFreqDisplay", 0};
inline constexpr SettingKey<std::string> kDtmfRecSequenceSetting{"DTMFRecSequence", {}, 10};
inline constexpr SettingKey<float> kDtmfRecTimeSetting{"DTMFRecTime", 1.0f};
inline constexpr SettingKey<std::string> kDtmfDetectorSetting{"DtmfDetector", "Classic", 8};
inline constexpr SettingKey<std::string> kCtcssDetectorSetting{"CtcssDetector", "Classic", 8};
inline constexpr SettingKey<float> kBufferTimeSetting{"BufferTime", 1.5f};
inline constexpr SettingKey<int16_t> kBypassVolumeFactorSetting{"BypassVolumeFactor", 3};
// A device path: the stable names under /dev/serial/by-id run long.
inline constexpr SettingKey<std::string> kComPortSetting{"ComPort", {}, 256};
// Seconds keyed at most; 0: no limit.
inline constexpr SettingKey<uint16_t> kTxTimeoutSetting{"TxTimeout", 600};
// How the transmitter is keyed: RTS and DTR on the COM port; CAT with
// Hamlib's rig model on the rig port; a CM108 GPIO; or a rig server.
inline constexpr SettingKey<std::string> kPttMethodSetting{"PttMethod", "RTS", 8};
inline constexpr SettingKey<uint32_t> kRigModelSetting{"RigModel", 0};
inline constexpr SettingKey<std::string> kRigPortSetting{"RigPort", {}, 256};
inline constexpr SettingKey<uint32_t> kRigSpeedSetting{"RigSpeed", 0};
inline constexpr SettingKey<std::string> kCm108DeviceSetting{"Cm108Device", {}, 256};
inline constexpr SettingKey<std::string> kRigServerSetting{"RigServer", {}, 256};
inline constexpr SettingKey<std::string> kLogbookFileSetting{"LogbookFile", "Default Logbook.ral",
                                                             256};
inline constexpr SettingKey<std::string> kBandPlanFileSetting{"BandPlanFile", {}, 256};
inline constexpr SettingKey<std::string> kIlgDataFileSetting{"ILGDataFile", "ilgsdEmpty.dbf", 256};
inline constexpr SettingKey<std::string> kIlgWebPageSetting{"ILGWebPage", {}, 256};

// What function keys F2..F10 carry.
struct FunctionKeySettings {
  SettingKey<std::string> text;     // the Morse macro
  SettingKey<std::string> wave;     // the voice keyer's clip
  SettingKey<uint8_t> waveRepeat;   // times the clip is played again
  SettingKey<uint16_t> waveWait;    // seconds between plays
  SettingKey<std::string> program;  // the program Ctrl+key runs
};
inline constexpr int kFirstSettingsFunctionKey = 2;
inline constexpr int kLastSettingsFunctionKey = 10;
// The settings of function key `key` (2..10); any other key is a
// programming error (std::out_of_range).
[[nodiscard]] const FunctionKeySettings& FunctionKeySetting(int key);

// Every persistent setting of section "Preserved", with its type and default.
const std::vector<SettingSpec>& PreservedSettings();

// Registers all of them; done by the frame before it loads the store.
[[nodiscard]] Status RegisterPreservedSettings(SettingsStore& store);

}  // namespace sonarch
