#include "ui/frame/frame_rules.h"

#include <gtest/gtest.h>

namespace sonarch {
namespace {

AudioSetup Complete() {
  return {.fileInputMode = false,
          .audioSetupDone = true,
          .inputLevel = 30000,
          .mixer = "Virtual Sound Card",
          .mixerLine = "Line-In"};
}

struct SetupCase {
  const char* name;
  AudioSetup setup;
  bool rateWorks;
  bool valid;
};

class AudioSetupValidTest : public testing::TestWithParam<SetupCase> {};

TEST_P(AudioSetupValidTest, Decides) {
  const SetupCase& c = GetParam();
  const bool valid = AudioSetupValid(
      c.setup,
      [] {
        return std::vector<std::string>{"Microphone", "Line-In", "CD"};
      },
      [&c] { return c.rateWorks; });
  EXPECT_EQ(valid, c.valid);
}

AudioSetup With(void (*change)(AudioSetup&)) {
  AudioSetup setup = Complete();
  change(setup);
  return setup;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AudioSetupValidTest,
    testing::Values(SetupCase{"Complete", Complete(), true, true},
                    // A fresh start: the wizard has not run, whatever the settings hold.
                    SetupCase{"WizardNotRun", With([](AudioSetup& s) { s.audioSetupDone = false; }),
                              true, false},
                    SetupCase{"NoLevel", With([](AudioSetup& s) { s.inputLevel = 0; }), true,
                              false},
                    SetupCase{"NoMixer", With([](AudioSetup& s) { s.mixer.clear(); }), true, false},
                    SetupCase{"LineNotListed", With([](AudioSetup& s) { s.mixerLine = "Line In"; }),
                              true, false},
                    SetupCase{"RateFails", Complete(), false, false},
                    // File input skips the wizard, level and mixer-name tests but still
                    // needs a listed line.
                    SetupCase{"FileInputWithoutWizard", With([](AudioSetup& s) {
                                s.fileInputMode = true;
                                s.audioSetupDone = false;
                                s.inputLevel = 0;
                                s.mixer.clear();
                              }),
                              true, true},
                    SetupCase{"FileInputUnlistedLine", With([](AudioSetup& s) {
                                s.fileInputMode = true;
                                s.mixerLine = "Aux";
                              }),
                              true, false}),
    [](const testing::TestParamInfo<SetupCase>& c) { return std::string(c.param.name); });

TEST(AudioSetupValid, AsksTheMixerOnlyWhenTheSettingsPass) {
  AudioSetup setup = Complete();
  setup.audioSetupDone = false;
  int asked = 0;
  EXPECT_FALSE(AudioSetupValid(
      setup,
      [&asked] {
        ++asked;
        return std::vector<std::string>{};
      },
      [&asked] {
        ++asked;
        return true;
      }));
  EXPECT_EQ(asked, 0);
}

TEST(PlaybackSetupPresent, NeedsLevelMixerAndLine) {
  EXPECT_TRUE(PlaybackSetupPresent(Complete()));
  EXPECT_FALSE(PlaybackSetupPresent(With([](AudioSetup& s) { s.inputLevel = 0; })));
  EXPECT_FALSE(PlaybackSetupPresent(With([](AudioSetup& s) { s.mixerLine.clear(); })));
}

TEST(StatusZoneTexts, RecordingDecodersAndTheirTexts) {
  StatusInputs in;
  EXPECT_EQ(StatusZoneTexts(in), (std::array<std::string, 3>{"", "", ""}));

  in.dspOpen = true;
  in.dspOutputToFile = 1;
  in.dtmfDecodeOn = 1;
  in.dtmfLine = "73#   ";
  in.ctcssDecodeOn = 1;
  in.ctcssText = "100.0";
  EXPECT_EQ(StatusZoneTexts(in),
            (std::array<std::string, 3>{"Recording...", "DTMF 73#", "CTCSS 100.0"}));

  in.dtmfStandard = in.ctcssStandard = true;
  EXPECT_EQ(StatusZoneTexts(in)[1], "DTMF (Standard) 73#");
  EXPECT_EQ(StatusZoneTexts(in)[2], "CTCSS (Standard) 100.0");

  in.suspendState = SuspendState::kSuspended;  // the DSP window's recording is paused
  EXPECT_EQ(StatusZoneTexts(in)[0], "");

  StatusInputs recorder;
  recorder.recorderOpen = true;
  recorder.recordOn = 1;
  recorder.suspendState = SuspendState::kSuspended;
  EXPECT_EQ(StatusZoneTexts(recorder)[0], "Recording...");
  recorder.suspendState = SuspendState::kHalted;  // halted after an overrun
  EXPECT_EQ(StatusZoneTexts(recorder)[0], "");
}

}  // namespace
}  // namespace sonarch
