#include "ui/wizard/wizard_rules.h"

#include <gtest/gtest.h>

namespace sonarch {
namespace {

struct BufferCase {
  float typed;
  float kept;
};

class BufferTimeLimit : public testing::TestWithParam<BufferCase> {};

// Down to no extra buffering at all: the two buffers the engine always queues.
TEST_P(BufferTimeLimit, StaysWithinNoneAndTwoAndAHalfSeconds) {
  EXPECT_FLOAT_EQ(LimitBufferTime(GetParam().typed), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(Typed, BufferTimeLimit,
                         testing::Values(BufferCase{3.0f, 2.5f}, BufferCase{0.0f, 0.0f},
                                         BufferCase{-0.25f, 0.0f}, BufferCase{0.1f, 0.1f},
                                         BufferCase{1.75f, 1.75f}, BufferCase{2.5f, 2.5f}));

// The queue's delay at the default, the old shortest and the shortest buffer
// time (9, 3 and 2 buffers of 1759 samples).
TEST(BufferTimeTip, SaysHowLateTheAudioIsHeard) {
  EXPECT_EQ(BufferTimeTip(11024, 1.5f), "about 1436 ms from antenna to ear");
  EXPECT_EQ(BufferTimeTip(11024, 0.25f), "about 479 ms from antenna to ear");
  EXPECT_EQ(BufferTimeTip(11024, 0.0f), "about 319 ms from antenna to ear");
  EXPECT_EQ(BufferTimeTip(48000, 0.0f), "about 73 ms from antenna to ear");
}

TEST(RateSearch, GoesOnTheWayTheRateMovedThenBack) {
  using enum RateDirection;
  EXPECT_EQ(RateSearchDirections(11026, 11025), (std::array{kUp, kDown}));
  EXPECT_EQ(RateSearchDirections(11024, 11025), (std::array{kDown, kUp}));
  EXPECT_EQ(RateSearchDirections(8000, 8000), (std::array{kUp, kDown}));
}

TEST(Lists, DeviceFallsBackToTheFirstAndLineToLineInThenMicrophone) {
  const std::vector<std::string> devices{"Card A", "Virtual Sound Card"};
  EXPECT_EQ(ChooseDevice(devices, "Virtual Sound Card"), 1u);
  EXPECT_EQ(ChooseDevice(devices, "Gone"), 0u);
  EXPECT_EQ(ChooseDevice({}, "Card A"), std::nullopt);

  const std::vector<std::string> lines{"CD", "Microphone", "Line-In", "Aux"};
  EXPECT_EQ(ChooseLine(lines, "Aux"), 3u);
  EXPECT_EQ(ChooseLine(lines, "Video"), 2u);
  EXPECT_EQ(ChooseLine({"CD", "Microphone"}, ""), 1u);
  EXPECT_EQ(ChooseLine({"CD", "Aux"}, "Video"), std::nullopt);
}

TEST(Levels, BarsAndGainSteps) {
  EXPECT_EQ(GainBarValue(65520), 100);
  EXPECT_EQ(GainBarValue(16383), 25);  // 25.004...
  EXPECT_EQ(GainBarValue(655), 0);
  EXPECT_EQ(LevelBarValue(250), 100);
  EXPECT_EQ(LevelBarValue(42), 42);
  EXPECT_EQ(VolumeForNext(0), 16383);
  EXPECT_EQ(VolumeForNext(100), 100);
  EXPECT_EQ(GainOfVolume(65535), 10);
  EXPECT_EQ(GainOfVolume(6551), 0);
  EXPECT_FALSE(BoostChecked(2));
  EXPECT_TRUE(BoostChecked(1));
}

WizardSettings Found() {
  WizardSettings found;
  found.mixer = "Card A";
  found.mixerLine = "Aux";
  found.mixerLineBoost = 1;
  found.inputVolume = 65520;
  found.sampleRate = 8000;
  found.bypassVolumeFactor = -4;
  found.bufferTime = 2.0f;
  return found;
}

WizardSettings Changed() {
  WizardSettings changed;
  changed.mixer = "Virtual Sound Card";
  changed.mixerLine = "Line-In";
  changed.mixerLineBoost = 0;
  changed.inputVolume = 30000;
  changed.sampleRate = 22050;
  changed.bypassVolumeFactor = 7;
  changed.bufferTime = 0.5f;
  return changed;
}

TEST(WizardRun, AdvancedFromGainTenStaysAtTen) {
  WizardRun run(Found());
  ASSERT_TRUE(run.StartLevelPage(65520));
  EXPECT_EQ(run.GainLevel(), 10);
  EXPECT_EQ(run.Advanced(), std::optional<uint16_t>(65520));
  EXPECT_EQ(run.GainLevel(), 10);
  EXPECT_EQ(run.Page(), WizardPage::kAutoLevel);
}

TEST(WizardRun, AdvancedRaisesTheGainOneLevel) {
  WizardRun run(Found());
  ASSERT_TRUE(run.StartLevelPage(4 * 6552));
  EXPECT_EQ(run.GainLevel(), 4);
  EXPECT_EQ(run.Advanced(), std::optional<uint16_t>(5 * 6552));
}

// The spin starts at 3: a volume of a lower level is raised to the level
// shown, and a volume within the spin's range is kept as it was fine-tuned.
TEST(WizardRun, TheLevelPageAppliesTheLevelItShows) {
  struct Case {
    uint16_t volume;
    int shown;
    uint16_t applied;
  };
  for (const Case c : {Case{16383, 3, 3 * 6552}, Case{0, 3, 3 * 6552}, Case{30000, 4, 30000},
                       Case{65520, 10, 65520}}) {
    WizardRun run(Found());
    EXPECT_EQ(run.StartLevelPage(c.volume), std::optional<uint16_t>(c.applied)) << c.volume;
    EXPECT_EQ(run.GainLevel(), c.shown) << c.volume;
  }
}

TEST(WizardRun, CancelKeepsTheLastPassedRateAndRestoresTheRest) {
  WizardRun run(Found());
  run.RatePassed(22050);
  ASSERT_TRUE(run.Cancel());
  const WizardSettings kept = run.Closing(Changed());
  EXPECT_FALSE(run.Completed());
  EXPECT_EQ(kept.sampleRate, 22050u);
  EXPECT_EQ(kept.mixer, "Card A");
  EXPECT_EQ(kept.mixerLine, "Aux");
  EXPECT_EQ(kept.mixerLineBoost, 1u);
  EXPECT_EQ(kept.inputVolume, 65520);
  EXPECT_EQ(kept.bypassVolumeFactor, -4);
  EXPECT_FLOAT_EQ(kept.bufferTime, 2.0f);
}

TEST(WizardRun, WithoutARateTestCancelRestoresTheRateFound) {
  WizardRun run(Found());
  EXPECT_EQ(run.Closing(Changed()).sampleRate, 8000u);
}

TEST(WizardRun, ACompletedRunKeepsEverything) {
  WizardRun run(Found());
  ASSERT_TRUE(run.StartLevelPage(30000));
  ASSERT_TRUE(run.Skip());
  EXPECT_TRUE(run.Completed());
  const WizardSettings kept = run.Closing(Changed());
  EXPECT_EQ(kept.mixer, "Virtual Sound Card");
  EXPECT_EQ(kept.sampleRate, 22050u);
  EXPECT_EQ(kept.inputVolume, 30000);
}

TEST(WizardRun, UnsetRateOpensAtElevenKiloHertz) {
  WizardSettings found = Found();
  found.sampleRate = 0;
  EXPECT_EQ(WizardRun(found).Opening().sampleRate, 11025u);
}

TEST(WizardRun, PageFlow) {
  WizardRun run(Found());
  EXPECT_EQ(run.Page(), WizardPage::kSetup);
  EXPECT_FALSE(run.Advanced());
  EXPECT_FALSE(run.Back());
  EXPECT_FALSE(run.Finish());
  ASSERT_TRUE(run.StartLevelPage(20000));
  EXPECT_EQ(run.Page(), WizardPage::kManualLevel);
  EXPECT_FALSE(run.Cancel());  // the manual page leaves by Back or Done / Skip
  EXPECT_FALSE(run.LevelFound());
  ASSERT_TRUE(run.Back());
  EXPECT_EQ(run.Page(), WizardPage::kSetup);
  ASSERT_TRUE(run.StartLevelPage(20000));
  ASSERT_TRUE(run.Advanced());
  EXPECT_FALSE(run.Completed());
  ASSERT_TRUE(run.LevelFound());
  EXPECT_EQ(run.Page(), WizardPage::kDone);
  EXPECT_TRUE(run.Completed());
  EXPECT_TRUE(run.Finish());
}

TEST(WizardRun, CancellingTheSearchClearsCompletion) {
  WizardRun run(Found());
  ASSERT_TRUE(run.StartLevelPage(20000));
  ASSERT_TRUE(run.Advanced());
  ASSERT_TRUE(run.Cancel());
  EXPECT_FALSE(run.Completed());
  EXPECT_EQ(run.Closing(Changed()).inputVolume, 65520);
}

TEST(WizardRun, BoostTakesTheSettingOncePerLine) {
  WizardRun run(Found());
  EXPECT_TRUE(run.BoostLineChanged("Microphone"));
  EXPECT_FALSE(run.BoostLineChanged("Microphone"));
  EXPECT_TRUE(run.BoostLineChanged("Line-In"));
  EXPECT_TRUE(run.BoostLineChanged("Microphone"));
}

}  // namespace
}  // namespace sonarch
