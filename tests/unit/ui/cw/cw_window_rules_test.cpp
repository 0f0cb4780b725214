#include "ui/cw/cw_window_rules.h"

#include <gtest/gtest.h>

namespace sonarch {
namespace {

struct BandCase {
  uint16_t centre;
  uint16_t noiseAverage;
  NoiseBand expected;
};

TEST(CwWindowRules, NoiseBandFallsBackToOneWhereItWouldLeaveTheDisplay) {
  for (const BandCase& c :
       {BandCase{147, 7, {147, 1}}, BandCase{149, 2, {147, 2}}, BandCase{143, 7, {143, 7}},
        BandCase{144, 7, {144, 1}}, BandCase{6, 7, {6, 1}}, BandCase{7, 7, {7, 7}},
        BandCase{0, 1, {0, 1}}, BandCase{15, 2, {15, 2}}}) {
    const NoiseBand band = LimitNoiseBand(c.centre, c.noiseAverage);
    EXPECT_EQ(band.centre, c.expected.centre) << c.centre << " " << c.noiseAverage;
    EXPECT_EQ(band.noiseAverage, c.expected.noiseAverage) << c.centre << " " << c.noiseAverage;
  }
}

// The column drawn 4 pixels wide under the pointer, the row as the threshold.
TEST(CwWindowRules, PointerTunesToWhatIsDrawnUnderIt) {
  const PointerTuning inside = TuningAtPointer(4 * 15 + 3, 40, 96);
  EXPECT_EQ(inside.centre, 15);
  EXPECT_EQ(inside.threshold, 40);
  const PointerTuning pastTheEnd = TuningAtPointer(599, 120, 96);
  EXPECT_EQ(pastTheEnd.centre, kLastCentreColumn);
  EXPECT_EQ(pastTheEnd.threshold, 96);
  EXPECT_EQ(TuningAtPointer(-3, -1, 96).centre, 0);
  EXPECT_EQ(TuningAtPointer(-3, -1, 96).threshold, 0);
}

TEST(CwWindowRules, MacroNamesAndTheSecondOfTwoSpaces) {
  EXPECT_EQ(MacroEditorTitle(10), "F10 Function Key Text");
  EXPECT_FALSE(QueuesTypedCharacter(' ', ' '));
  EXPECT_TRUE(QueuesTypedCharacter(' ', 'A'));
  EXPECT_TRUE(QueuesTypedCharacter(' ', '\0'));
  EXPECT_TRUE(QueuesTypedCharacter('E', ' '));
}

}  // namespace
}  // namespace sonarch
