/*
 * Checks how cutoff frequencies become bins of the spectrum at 11024 Hz, clamped to its ends, and
 * which delay a stage count gets.
 */
#include "engine/dsp/filter_bands.h"

#include <gtest/gtest.h>

namespace sonarch {
namespace {

TEST(FilterBands, CutoffsRoundToTheNearestBinAndStayInTheSpectrum) {
  EXPECT_EQ(RejectBelowBin(600, 11024), 111);  // (600 + 2.69) / 5.3828
  EXPECT_EQ(RejectBelowBin(0, 11024), 1);
  EXPECT_EQ(RejectBelowBin(6000, 11024), 1023);
  EXPECT_EQ(RejectAboveBin(6000, 11024), 1024);  // above Nyquist: nothing rejected
  EXPECT_EQ(RejectAboveBin(0, 11024), 1);
  EXPECT_EQ(RejectAboveBin(3000, 11024), 557);
}

// Each expected delay is a third of the stage count, so 75 stages give 25.
TEST(FilterBands, DelayFollowsTheStages) {
  EXPECT_EQ(DelayForStages(30), 10);
  EXPECT_EQ(DelayForStages(3), 1);
  EXPECT_EQ(DelayForStages(75), 25);
}

}  // namespace
}  // namespace sonarch
