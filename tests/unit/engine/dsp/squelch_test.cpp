/*
 * Tests Squelch::SquelchMeasure, which takes a level setting, a measured level and a sample rate
 * and returns true while the squelch is closed. At 11024 Hz it closes only on the sixth quiet
 * block in a row, and a single loud block reopens it and restarts the count; at 2000 Hz one quiet
 * block is enough. The threshold is the level setting cubed times 2.5, and a level equal to it
 * counts as loud. Each instance keeps its own count.
 */
#include "engine/dsp/squelch.h"

#include <gtest/gtest.h>

#include <ostream>

namespace sonarch {
namespace {

TEST(Squelch, ClosesOnTheSixthQuietBlockAt11024HzAndOpensAtOnce) {
  Squelch squelch;
  for (int block = 1; block <= 5; ++block) {
    EXPECT_FALSE(squelch.SquelchMeasure(4, 10, 11024)) << block;
  }
  EXPECT_TRUE(squelch.SquelchMeasure(4, 10, 11024));
  EXPECT_TRUE(squelch.SquelchMeasure(4, 10, 11024));
  EXPECT_TRUE(squelch.Closed());
  // 160 is exactly the threshold, and a level equal to it opens the squelch.
  EXPECT_FALSE(squelch.SquelchMeasure(4, 160, 11024));  // 4^3 * 2.5
  // The hold count starts again.
  for (int block = 1; block <= 5; ++block) EXPECT_FALSE(squelch.SquelchMeasure(4, 10, 11024));
  EXPECT_TRUE(squelch.SquelchMeasure(4, 10, 11024));
}

struct ThresholdCase {
  uint8_t cut;
  uint32_t quiet;
  uint32_t loud;
};

void PrintTo(const ThresholdCase& c, std::ostream* os) {
  *os << "level " << int(c.cut);
}

class SquelchThreshold : public testing::TestWithParam<ThresholdCase> {};

TEST_P(SquelchThreshold, IsTheCubeOfTheLevelTimes2Point5) {
  const ThresholdCase c = GetParam();
  // At 2000 Hz q = 0: a single quiet block closes, so one block shows the side.
  Squelch squelch;
  EXPECT_TRUE(squelch.SquelchMeasure(c.cut, c.quiet, 2000));
  EXPECT_FALSE(squelch.SquelchMeasure(c.cut, c.loud, 2000));
}

INSTANTIATE_TEST_SUITE_P(Levels, SquelchThreshold,
                         testing::Values(ThresholdCase{1, 2, 3}, ThresholdCase{5, 312, 313},
                                         ThresholdCase{10, 2499, 2500}));

TEST(Squelch, InstancesCountSeparately) {
  Squelch dsp;
  Squelch record;
  // dsp gets five quiet blocks while record gets none, so record's first quiet block is still open
  // while dsp's sixth closes it.
  for (int block = 0; block < 5; ++block) (void)dsp.SquelchMeasure(1, 0, 11024);
  EXPECT_FALSE(record.SquelchMeasure(1, 0, 11024));
  EXPECT_TRUE(dsp.SquelchMeasure(1, 0, 11024));
}

}  // namespace
}  // namespace sonarch
