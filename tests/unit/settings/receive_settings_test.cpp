/*
 * Tests ReceiveRules, which moves the receive window's local settings into engine parameters and
 * preset records at 11024 Hz. Open resets the engine switches and returns the locals. Enter turns
 * a typed frequency into a rounded, clamped bin. Apply copies the locals to the engine, enforces
 * exclusive switches and reports changes the window must act on. WidthSpun and StartSpun adjust a
 * band as its spinners move. Load, Save and AllOff move settings to and from a PresetRecord. The
 * fixture opens the rules on its parameters, so every test starts from the opened state.
 */
#include "settings/receive_settings.h"

#include <gtest/gtest.h>

#include "engine/block_geometry.h"

namespace sonarch {
namespace {

// With bins of 5.3828125 Hz, the 5512 Hz Nyquist limit is bin 1024.
constexpr uint32_t kRate = 11024;  // bins of 5.3828125 Hz, Nyquist 5512 Hz

class ReceiveRulesTest : public testing::Test {
 protected:
  // locals_ is declared after rules_ and params_, so both exist when Open runs here.
  ReceiveRulesTest() : locals_(rules_.Open(params_)) {}

  BandSettings& Pass1() { return locals_.Band(BandIndex::kPass1); }

  ReceiveRules rules_{kRate};
  EngineParameters params_;
  ReceiveSettings locals_;
};

TEST_F(ReceiveRulesTest, OpeningClearsTheSwitchesAndPlacesEverythingAt600Hz) {
  params_.rxAgcOn = 1;
  params_.lmsTaps = 50;
  locals_ = rules_.Open(params_);
  EXPECT_EQ(params_.rxAgcOn, 0);
  EXPECT_EQ(params_.lmsTaps, 24);
  EXPECT_EQ(params_.lmsDelay, 6);
  // 600 Hz is 111.46 bins, so 111; bin 111 is 111 × 5.3828125 = 597.49 Hz.
  EXPECT_EQ(params_.rejectBelowBin, 111);
  EXPECT_EQ(params_.rejectAboveBin, 111);
  EXPECT_EQ(params_.bandPass1Lo, 111);
  EXPECT_EQ(params_.bandPass1Hi, 111 + 18);    // 100 Hz
  EXPECT_EQ(params_.rejectBandHi, 111 + 74);   // 400 Hz
  EXPECT_NEAR(locals_.highHz, 597.49, 0.005);  // shown as "597.49Hz"
  EXPECT_DOUBLE_EQ(Pass1().endMemo, Pass1().startHz + Pass1().widthHz);
  EXPECT_EQ(locals_.lmsLen, 24);
}

struct EntryCase {
  const char* name;
  FrequencyField field;
  double hz;
  int bin;  // the cut-off, or the band's start
  int width;
  bool focusWidth;
};

class EntryTest : public ReceiveRulesTest, public testing::WithParamInterface<EntryCase> {};

TEST_P(EntryTest, RoundsToTheNearestBinAndKeepsInsideTheSpectrum) {
  const EntryCase& c = GetParam();
  // 185 bins is 995.8 Hz.
  Pass1().widthBins = 185;  // about 1000 Hz
  Pass1().widthHz = 185 * double{rules_.BinWidth()};
  // Enter returns true exactly in the rows where entering a start cut the band's width.
  EXPECT_EQ(rules_.Enter(locals_, c.field, c.hz), c.focusWidth);
  const auto band = BandOf(c.field);
  // Cut-off fields belong to no band and keep their bin in highBin or lowBin.
  if (!band) {
    const uint16_t bin = c.field == FrequencyField::kHighFreq ? locals_.highBin : locals_.lowBin;
    EXPECT_EQ(bin, c.bin);
    return;
  }
  const BandSettings& b = locals_.Band(*band);
  EXPECT_EQ(b.startBin, c.bin);
  EXPECT_EQ(b.widthBins, c.width);
  EXPECT_DOUBLE_EQ(b.startHz, b.startBin * double{rules_.BinWidth()});
  EXPECT_DOUBLE_EQ(b.widthHz, b.widthBins * double{rules_.BinWidth()});
}

// Rounding: 1000 Hz is 185.78 bins, so 186; 500 Hz is 92.9, so 93. A band must end by bin 1023: a
// start of 5000 Hz (929) leaves width 94, a start of 9000 Hz clamps to 1022 with width 1, and a
// width of 6000 Hz from 111 becomes 912. The reject-below cut-off clamps to 1023, while
// reject-above may reach 1024, which rejects nothing.
INSTANTIATE_TEST_SUITE_P(
    At11024, EntryTest,
    testing::Values(
        EntryCase{"RejectBelow600", FrequencyField::kHighFreq, 600, 111, 0, false},
        EntryCase{"RejectBelowZeroIsBinOne", FrequencyField::kHighFreq, 0, 1, 0, false},
        EntryCase{"RejectBelowAboveNyquist", FrequencyField::kHighFreq, 6000, 1023, 0, false},
        EntryCase{"RejectAboveAboveNyquistRejectsNothing", FrequencyField::kLowFreq, 6000, 1024, 0,
                  false},
        EntryCase{"RejectAboveZeroIsBinOne", FrequencyField::kLowFreq, 0, 1, 0, false},
        EntryCase{"PassBandNearTheTopCutsItsWidth", FrequencyField::kBandPassFreq1, 5000, 929, 94,
                  true},
        EntryCase{"PassBandStartAboveNyquist", FrequencyField::kBandPassFreq1, 9000, 1022, 1, true},
        EntryCase{"PassBandStartThatFits", FrequencyField::kBandPassFreq1, 1000, 186, 185, false},
        EntryCase{"NegativeStartIsBinZero", FrequencyField::kBandPassFreq1, -50, 0, 185, false},
        EntryCase{"WidthRounded", FrequencyField::kBandPassWidthFreq1, 500, 111, 93, false},
        EntryCase{"WidthPastNyquistEndsAt1023", FrequencyField::kBandPassWidthFreq1, 6000, 111, 912,
                  false},
        EntryCase{"WidthZeroIsOneBin", FrequencyField::kBandPassWidthFreq1, 0, 111, 1, false}),
    [](const testing::TestParamInfo<EntryCase>& row) { return std::string(row.param.name); });

TEST_F(ReceiveRulesTest, RejectBelow600IsShownAsTheBinsFrequency) {
  rules_.Enter(locals_, FrequencyField::kHighFreq, 600);
  EXPECT_NEAR(locals_.highHz, 597.49, 0.005);  // shown as "597.49Hz"
}

struct StagesCase {
  int stages;
  int delay;
};

class StagesTest : public ReceiveRulesTest, public testing::WithParamInterface<StagesCase> {};

TEST_P(StagesTest, ChangingTheStagesSetsTheDelayToAThird) {
  locals_.lms = 1;
  locals_.lmsLen = static_cast<uint8_t>(GetParam().stages);
  // With a changed stage count, the delay becomes stages / 3 in integer division, e.g. 75 gives
  // 25, and an LMS reset is flagged.
  rules_.Apply(locals_, params_);
  EXPECT_EQ(locals_.lmsDelay, GetParam().delay);
  EXPECT_EQ(params_.lmsDelay, GetParam().delay);
  EXPECT_EQ(params_.lmsTaps, GetParam().stages);
  EXPECT_EQ(params_.lmsReset, 1);
}

INSTANTIATE_TEST_SUITE_P(Stages, StagesTest,
                         testing::Values(StagesCase{30, 10}, StagesCase{3, 1}, StagesCase{75, 25}));

TEST_F(ReceiveRulesTest, APresetsStagesKeepTheirDelay) {
  locals_.lms = 1;
  locals_.lmsLen = 48;
  locals_.lmsDelay = 10;
  // With kKeepsDelay the delay stays 10 instead of 48 / 3 = 16.
  rules_.Apply(locals_, params_, StageChange::kKeepsDelay);
  EXPECT_EQ(params_.lmsTaps, 48);
  EXPECT_EQ(params_.lmsDelay, 10);
}

TEST_F(ReceiveRulesTest, AChangedDelayAloneIsKept) {
  locals_.lmsDelay = 40;
  rules_.Apply(locals_, params_);
  // The taps stay at the 24 set by Open.
  EXPECT_EQ(params_.lmsDelay, 40);
  EXPECT_EQ(params_.lmsTaps, 24);
}

TEST_F(ReceiveRulesTest, AutoPeakExcludesNotchAndNoiseReduction) {
  locals_.autoNotch = 1;
  locals_.lms = 1;
  rules_.Apply(locals_, params_);
  EXPECT_EQ(params_.autoNotchOn, 1);  // notch and noise reduction together
  EXPECT_EQ(params_.lmsOn, 1);
  EXPECT_EQ(params_.adaptiveReset, 1);

  // Switching auto peak on turns notch and noise reduction off in both the locals and the engine.
  locals_.autoPeak = 1;
  rules_.Apply(locals_, params_);
  EXPECT_EQ(params_.autoPeakOn, 1);
  EXPECT_EQ(params_.autoNotchOn, 0);
  EXPECT_EQ(params_.lmsOn, 0);
  EXPECT_EQ(locals_.autoNotch, 0);
  EXPECT_EQ(locals_.lms, 0);

  // The reverse also holds: the switch turned on last wins.
  locals_.lms = 1;
  rules_.Apply(locals_, params_);
  EXPECT_EQ(params_.lmsOn, 1);
  EXPECT_EQ(params_.autoPeakOn, 0);
  EXPECT_EQ(locals_.autoPeak, 0);

  locals_.autoPeak = 1;
  rules_.Apply(locals_, params_);
  locals_.autoNotch = 1;
  rules_.Apply(locals_, params_);
  EXPECT_EQ(params_.autoNotchOn, 1);
  EXPECT_EQ(params_.autoPeakOn, 0);
  EXPECT_EQ(locals_.autoPeak, 0);
}

TEST_F(ReceiveRulesTest, ApplyCopiesTheFiltersAndReportsWhatTheWindowMustDo) {
  locals_.highPass = 1;
  locals_.lowPass = 1;
  // 3000 Hz is 557.3 bins, so 557; the band start of 5000 Hz is 929, and its opened width of 18
  // still fits.
  rules_.Enter(locals_, FrequencyField::kLowFreq, 3000);
  Pass1().on = 1;
  rules_.Enter(locals_, FrequencyField::kBandPassFreq1, 5000);
  locals_.decodeDtmf = 1;
  locals_.allowTx = 1;
  ApplyOutcome outcome = rules_.Apply(locals_, params_);
  // Only switches that changed are reported, so DTMF is reported here and not on the next Apply.
  EXPECT_TRUE(outcome.dtmfSwitched);
  EXPECT_FALSE(outcome.ctcssSwitched);
  EXPECT_FALSE(outcome.allowTxSwitchedOff);
  EXPECT_EQ(params_.rejectBelowOn, 1);
  EXPECT_EQ(params_.rejectAboveOn, 1);
  EXPECT_EQ(params_.rejectAboveBin, 557);
  EXPECT_EQ(params_.bandPass1On, 1);
  EXPECT_EQ(params_.bandPass1Lo, 929);
  EXPECT_EQ(params_.bandPass1Hi, 929 + 18);
  locals_.allowTx = 0;
  outcome = rules_.Apply(locals_, params_);
  // Only a change of allowTx from 1 to 0 is reported.
  EXPECT_TRUE(outcome.allowTxSwitchedOff);
  EXPECT_FALSE(outcome.dtmfSwitched);
}

TEST_F(ReceiveRulesTest, AnUnlockedBandStaysCentredWhileItsWidthChanges) {
  const uint16_t start = Pass1().startBin;
  const uint16_t width = Pass1().widthBins;
  Pass1().widthBins = width + 1;
  // One extra bin cannot be split evenly, so the start stays and the result is false.
  EXPECT_FALSE(rules_.WidthSpun(Pass1()));
  EXPECT_EQ(Pass1().startBin, start);
  Pass1().widthBins = width + 2;
  // At two extra bins the start moves down one to keep the band centred, and the result reports
  // the move.
  EXPECT_TRUE(rules_.WidthSpun(Pass1()));
  EXPECT_EQ(Pass1().startBin, start - 1);
  // Shrinking moves it back up.
  Pass1().widthBins = width + 1;
  EXPECT_FALSE(rules_.WidthSpun(Pass1()));
  Pass1().widthBins = width;
  EXPECT_TRUE(rules_.WidthSpun(Pass1()));
  EXPECT_EQ(Pass1().startBin, start);
}

TEST_F(ReceiveRulesTest, ALockedStartNeverMoves) {
  Pass1().startLocked = 1;
  const uint16_t start = Pass1().startBin;
  Pass1().widthBins += 10;
  EXPECT_FALSE(rules_.WidthSpun(Pass1()));
  EXPECT_EQ(Pass1().startBin, start);
}

TEST_F(ReceiveRulesTest, SpinningTheStartUpCutsAWidthThatNoLongerFits) {
  Pass1().widthBins = 100;
  Pass1().startBin = 1000;
  EXPECT_TRUE(rules_.StartSpun(Pass1()));
  // Width is cut so the band ends at bin 1023: 1000 + 23.
  EXPECT_EQ(Pass1().widthBins, 23);
  Pass1().widthBins = 40;
  // LimitWidth alone applies the same cap.
  ReceiveRules::LimitWidth(Pass1());
  EXPECT_EQ(Pass1().widthBins, 23);
}

TEST_F(ReceiveRulesTest, LoadingAddsSwitchesWithTheirValuesAndNeverClearsOne) {
  locals_.agc = 1;
  locals_.highPass = 1;
  locals_.decodeCtcss = 1;
  PresetRecord preset;
  preset.agc = 0;
  preset.lms = 1;
  preset.lmsLen = 48;
  preset.lmsDelay = 10;
  preset.squelch = 0;
  preset.squelchCut = 9;  // not taken: its switch is off
  preset.lowPass = 1;
  preset.lowFreq = 3000;
  preset.highFreq = 2000;  // not taken
  preset.bandPass2 = 1;
  preset.bandPassFreq2 = 1000;
  preset.bandPassWidthFreq2 = 500;
  rules_.Load(locals_, preset);
  EXPECT_EQ(locals_.agc, 1);
  EXPECT_EQ(locals_.lms, 1);
  EXPECT_EQ(locals_.lmsLen, 48);
  EXPECT_EQ(locals_.lmsDelay, 10);
  // The preset's squelch is off, so its cut value of 9 is not taken.
  EXPECT_EQ(locals_.squelchCut, 1);
  EXPECT_EQ(locals_.lowPass, 1);
  // 3000 Hz truncates to bin 557; highBin keeps the 111 from Open.
  EXPECT_EQ(locals_.lowBin, 557);
  EXPECT_EQ(locals_.highBin, 111);
  EXPECT_EQ(locals_.decodeCtcss, 0);  // the decoders always come from the record
  const BandSettings& pass2 = locals_.Band(BandIndex::kPass2);
  EXPECT_EQ(pass2.on, 1);
  EXPECT_EQ(pass2.startBin, 185);  // truncated, not rounded
  EXPECT_EQ(pass2.widthBins, 92);
  EXPECT_DOUBLE_EQ(pass2.endMemo, pass2.startHz + pass2.widthHz);
}

TEST_F(ReceiveRulesTest, SaveThenAllOffThenLoadGivesTheSameSettings) {
  locals_.agc = 1;
  locals_.squelch = 1;
  locals_.squelchCut = 7;
  locals_.highPass = 1;
  rules_.Enter(locals_, FrequencyField::kHighFreq, 250);
  locals_.Band(BandIndex::kReject).on = 1;
  PresetRecord preset;
  preset.txAgc = 1;  // a field the window does not own
  rules_.Save(locals_, preset, 2);
  EXPECT_EQ(preset.txAgc, 1);
  EXPECT_EQ(preset.speechPreset, 0);
  // The third argument of 2 gives a shiftFreq of two bin widths, 10.765625 Hz.
  EXPECT_FLOAT_EQ(preset.shiftFreq, 2 * 11024.0f / 1024 / 2);
  EXPECT_FLOAT_EQ(preset.highFreq, static_cast<float>(locals_.highHz));

  const ReceiveSettings saved = locals_;
  ReceiveRules::AllOff(locals_);
  EXPECT_EQ(locals_.agc, 0);
  EXPECT_EQ(locals_.squelch, 0);
  EXPECT_EQ(locals_.Band(BandIndex::kReject).on, 0);
  EXPECT_EQ(locals_.squelchCut, 7);  // values stay
  // Load turns back on the switches the preset holds and fills in their values.
  rules_.Load(locals_, preset);
  EXPECT_EQ(locals_.agc, 1);
  EXPECT_EQ(locals_.squelchCut, 7);
  EXPECT_EQ(locals_.highBin, saved.highBin);
  EXPECT_EQ(locals_.Band(BandIndex::kReject).startBin, saved.Band(BandIndex::kReject).startBin);
  EXPECT_EQ(locals_.Band(BandIndex::kReject).widthBins, saved.Band(BandIndex::kReject).widthBins);
}

}  // namespace
}  // namespace sonarch
