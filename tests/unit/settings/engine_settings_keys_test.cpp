/*
 * Tests the engine-settings key table against the preserved-settings store. Every key must be a
 * registered preserved setting. A file without the keys resets the engine to defaults. Values
 * travel from the INI file into the engine and back for the named keys only. A value the store
 * refuses, or a key that cannot be stored, makes storing fail. The fixture prepares the store and
 * registers the preserved settings before any test loads. The store reads SETTINGS.INI from a
 * temporary folder under the "Preserved" section and reports through an error catalogue into a
 * recording sink.
 */
#include "settings/engine_settings_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "data/data_test_support.h"
#include "data/startup/error_catalogue.h"
#include "data/startup/preserved_settings.h"
#include "support/engine_harness.h"

namespace sonarch {
namespace {

class EngineSettingsKeysTest : public testing::Test {
 protected:
  EngineSettingsKeysTest() {
    EXPECT_TRUE(store_.Prepare().ok());
    EXPECT_TRUE(RegisterPreservedSettings(store_).ok());
  }

  // Members are built in declaration order, so the folder and sink exist before the catalogue and
  // store that use them.
  TempFolder folder_;
  RecordingSink sink_;
  ErrorCatalogue messages_{sink_};
  SettingsStore store_{folder_.File("SETTINGS.INI"), "Preserved", messages_};
  test_support::EngineHarness harness_;
};

TEST_F(EngineSettingsKeysTest, EveryKeyIsAPreservedSetting) {
  for (const EngineSettingsKey& key : EngineSettingsKeys()) {
    const auto isKey = [&key](const SettingSpec& spec) { return spec.key == key.name; };
    EXPECT_TRUE(std::ranges::any_of(PreservedSettings(), isKey)) << key.name;
  }
}

TEST_F(EngineSettingsKeysTest, AFileWithoutThemGivesTheEngineItsDefaults) {
  ASSERT_TRUE(store_.Load().ok());
  auto engine = harness_.engine.Edit();
  // These values are set before loading to show that LoadEngineSettings replaces them with
  // defaults even though the file lacks the keys.
  engine.Settings().sampleRate = 44100;
  engine.MixerConfig().mixerLine = "Microphone";
  LoadEngineSettings(store_, engine);
  EXPECT_EQ(engine.Settings().sampleRate, 11024u);
  EXPECT_EQ(engine.Settings().record16, 1);
  EXPECT_EQ(engine.Settings().recordEvent, 1);
  EXPECT_EQ(engine.Settings().dspWaveOutputFile, "DSPOut.wav");
  EXPECT_EQ(engine.MixerConfig().mixerLine, "Line-In");
  EXPECT_EQ(engine.MixerConfig().mixerLineBoost, 2u);
}

TEST_F(EngineSettingsKeysTest, ValuesTravelFromTheFileToTheEngineAndBack) {
  // The file is written before Load so the store reads these values.
  std::ofstream(folder_.File("SETTINGS.INI"))
      << "[Preserved]\nSampleRate=8000\nBufferTime=0.75\nMixerLine=Microphone\n"
         "InputLevel=1234\nBypassVolumeFactor=-5\nDSPWaveInputFile=in.wav\n";
  ASSERT_TRUE(store_.Load().ok());
  auto engine = harness_.engine.Edit();
  LoadEngineSettings(store_, engine);
  EXPECT_EQ(engine.Settings().sampleRate, 8000u);
  EXPECT_FLOAT_EQ(engine.Settings().bufferTime, 0.75f);
  EXPECT_EQ(engine.Settings().dspWaveInputFile, "in.wav");
  EXPECT_EQ(engine.MixerConfig().mixerLine, "Microphone");
  EXPECT_EQ(engine.MixerConfig().bypassVolumeFactor, -5);
  EXPECT_EQ(engine->inputVolume, 1234);

  engine.Settings().sampleRate = 22050;
  engine.Settings().bufferTime = 2.5f;
  engine->inputVolume = 99;
  engine.Settings().dspWaveInputFile = "other.wav";  // not a key written back below
  const std::string_view keys[] = {kSampleRateSetting.name, kBufferTimeSetting.name,
                                   kInputLevelSetting.name};
  ASSERT_TRUE(StoreEngineSettings(engine, keys, store_).ok());
  EXPECT_EQ(store_.Get(kSampleRateSetting), 22050);
  EXPECT_FLOAT_EQ(store_.Get(kBufferTimeSetting), 2.5f);
  EXPECT_EQ(store_.Get(kInputLevelSetting), 99);
  // The file's value is untouched because that key was left out of the stored list.
  EXPECT_EQ(store_.Get(kDspWaveInputFileSetting), "in.wav");
}

TEST_F(EngineSettingsKeysTest, AValueTheStoreRefusesIsReported) {
  ASSERT_TRUE(store_.Load().ok());
  auto engine = harness_.engine.Edit();
  engine.Settings().sampleRate = 96000;  // beyond the setting's USHORT
  const std::string_view rate[] = {kSampleRateSetting.name};
  EXPECT_FALSE(StoreEngineSettings(engine, rate, store_).ok());
  // Storing the logbook file key through StoreEngineSettings also fails.
  const std::string_view unknown[] = {kLogbookFileSetting.name};
  EXPECT_FALSE(StoreEngineSettings(engine, unknown, store_).ok());
}

}  // namespace
}  // namespace sonarch
