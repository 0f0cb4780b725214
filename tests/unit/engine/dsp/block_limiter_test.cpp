/*
 * Checks that BlockLimit scales a whole 2048-sample block by one factor chosen from its largest
 * magnitude, so that the peak fits the 16-bit range.
 */
#include "engine/dsp/block_limiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

namespace sonarch {
namespace {

struct LimitCase {
  const char* name;
  float peak;      // placed at sample 7, with -peak / 2 at sample 9
  float expected;  // the peak afterwards
};

void PrintTo(const LimitCase& c, std::ostream* os) {
  *os << c.name;
}

class BlockLimiter : public testing::TestWithParam<LimitCase> {};

TEST_P(BlockLimiter, ScalesTheBlockToFitSixteenBits) {
  const LimitCase c = GetParam();
  std::vector<float> im(2048, 0.0f);
  // The opposite sample at half the peak must end at half the expected peak, which shows that
  // every sample gets the same factor.
  im[7] = c.peak;
  im[9] = -c.peak / 2;
  BlockLimit(im.data());
  EXPECT_FLOAT_EQ(im[7], c.expected);
  EXPECT_FLOAT_EQ(im[9], -c.expected / 2);
  // Zeros must stay zero: silence keeps all 2048, and otherwise only the two placed samples
  // change.
  EXPECT_EQ(std::count(im.begin(), im.end(), 0.0f), c.peak == 0.0f ? 2048 : 2046);
}

// Even a peak of 1000, well inside the range, loses 2 parts in 32768, and a peak of -65536 is set
// by its magnitude, ending at -32766.
INSTANTIATE_TEST_SUITE_P(Peaks, BlockLimiter,
                         testing::Values(LimitCase{"Silence", 0.0f, 0.0f},
                                         LimitCase{"InsideTheRange", 1000.0f,
                                                   1000.0f * 32766.0f / 32768.0f},
                                         LimitCase{"TwiceFullScale", 65536.0f, 32766.0f},
                                         LimitCase{"NegativePeakRules", -65536.0f, -32766.0f}),
                         [](const testing::TestParamInfo<LimitCase>& c) { return c.param.name; });

}  // namespace
}  // namespace sonarch
