#include "data/startup/preserved_settings.h"

#include <string>

namespace sonarch {
namespace {

SettingSpec Text(std::string key, size_t width, std::string value = {}) {
  return {std::move(key), SettingType::kText, std::move(value), width};
}
SettingSpec Int(std::string key, SettingType type, int64_t value) {
  return {std::move(key), type, value, 0};
}
SettingSpec Real(std::string key, float value) {
  return {std::move(key), SettingType::kSReal, value, 0};
}

std::vector<SettingSpec> Build() {
  using T = SettingType;
  std::vector<SettingSpec> specs;
  for (int key = 2; key <= 10; ++key)
    specs.push_back(Text("F" + std::to_string(key) + "Text", 256));
  specs.push_back(Text("Mixer", 31));
  specs.push_back(Text("MixerLine", 63, "Line-In"));
  specs.push_back(Int("MixerLineBoost", T::kULong, 2));
  // 11024, not 11025: the wizard replaces a stored 0 by 11025 itself.
  specs.push_back(Int("SampleRate", T::kUShort, 11024));
  specs.push_back(Int("Record16", T::kByte, 1));
  specs.push_back(Int("RecordEvent", T::kByte, 1));
  specs.push_back(Int("InputLevel", T::kUShort, 0));
  specs.push_back(Int("AudioLevel", T::kULong, 0));
  specs.push_back(Int("DisplaySpeed", T::kByte, 6));
  specs.push_back(Int("NoiseAverage", T::kUShort, 2));
  specs.push_back(Int("CWCharSpeed", T::kByte, 18));
  specs.push_back(Int("CWWordSpeed", T::kByte, 13));
  specs.push_back(Int("RightHandedKey", T::kByte, 1));
  // The joystick whose buttons 3 and 4 are the Morse paddles; empty: none.
  specs.push_back(Text("PaddleJoystick", 256, "/dev/input/js0"));
  specs.push_back(Int("SpeakerVolume", T::kUShort, 6));
  specs.push_back(Text("DSPWaveInputFile", 256));
  specs.push_back(Text("DSPWaveOutputFile", 256, "DSPOut.wav"));
  specs.push_back(Text("RecordWaveOutputFile", 256));
  for (int key = 2; key <= 10; ++key) {
    const std::string f = "F" + std::to_string(key);
    specs.push_back(Text(f + "Wave", 256));
    specs.push_back(Int(f + "WaveRepeat", T::kByte, 0));
    specs.push_back(Int(f + "WaveWait", T::kUShort, 0));
    specs.push_back(Text(f + "Prg", 256));
  }
  specs.push_back(Int("CDControlPanel", T::kLong, 0));
  specs.push_back(Int("CDAutoPlay", T::kByte, 0));
  specs.push_back(Int("NoDSPInfoMsg", T::kByte, 0));
  specs.push_back(Int("NoUpdateInfoMsg", T::kByte, 0));
  specs.push_back(Real("CTCSSRecFrequency", 0.0f));
  specs.push_back(Int("RecordStartTime", T::kULong, 0));
  specs.push_back(Int("RecordStopTime", T::kULong, 0));
  specs.push_back(Int("DisplayWindow", T::kByte, 6));
  specs.push_back(Int("VerticalFreqDisplay", T::kByte, 0));
  specs.push_back(Text("DTMFRecSequence", 10));
  specs.push_back(Real("DTMFRecTime", 1.0f));
  specs.push_back(Text("DtmfDetector", 8, "Classic"));
  specs.push_back(Text("CtcssDetector", 8, "Classic"));
  specs.push_back(Real("BufferTime", 1.5f));
  specs.push_back(Int("BypassVolumeFactor", T::kShort, 3));
  // A device path: the stable names under /dev/serial/by-id run long.
  specs.push_back(Text("ComPort", 256));
  specs.push_back(Int("TxTimeout", T::kUShort, 600));  // seconds keyed at most; 0: no limit
  // How the transmitter is keyed: RTS and DTR on "ComPort"; CAT with Hamlib's
  // rig model on "RigPort"; a CM108 GPIO on "Cm108Device"; or a rig server.
  specs.push_back(Text("PttMethod", 8, "RTS"));
  specs.push_back(Int("RigModel", T::kULong, 0));
  specs.push_back(Text("RigPort", 256));
  specs.push_back(Int("RigSpeed", T::kULong, 0));
  specs.push_back(Text("Cm108Device", 256));
  specs.push_back(Text("RigServer", 256));
  specs.push_back(Text("LogbookFile", 256, "Default Logbook.ral"));
  specs.push_back(Text("BandPlanFile", 256));
  specs.push_back(Text("ILGDataFile", 256, "ilgsdEmpty.dbf"));
  specs.push_back(Text("ILGWebPage", 256));
  return specs;
}

}  // namespace

const std::vector<SettingSpec>& PreservedSettings() {
  static const std::vector<SettingSpec> specs = Build();
  return specs;
}

Status RegisterPreservedSettings(SettingsStore& store) {
  for (const SettingSpec& spec : PreservedSettings()) {
    if (Status registered = store.Register(spec); !registered) return registered;
  }
  return Status::Ok();
}

}  // namespace sonarch
