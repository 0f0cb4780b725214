/*
 * Checks that LevelRestore multiplies a filtered block by one factor taken from the pre-stage
 * block's extremes and its own, whichever sign holds the peak.
 */
#include "engine/dsp/level_restore.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>

namespace sonarch {
namespace {

using BlockData = std::array<float, kBlockSize>;

struct RestoreCase {
  std::string name;
  float preHigh, preLow;  // the pre-stage block's extremes
  float outHigh, outLow;  // the filtered block's extremes
  float factor;           // expected scaling; 1 leaves the block as it is
};

void PrintTo(const RestoreCase& c, std::ostream* os) {
  *os << c.name;
}

class LevelRestoreCases : public testing::TestWithParam<RestoreCase> {};

TEST_P(LevelRestoreCases, ScalesToThePreStagePeak) {
  const RestoreCase& c = GetParam();
  BlockData pre{};
  pre[3] = c.preHigh;
  pre[900] = c.preLow;
  BlockData im{};
  im[5] = c.outHigh;
  im[2000] = c.outLow;
  // A mid-block sample at half the peak shows that samples other than the extremes take the same
  // factor.
  im[1000] = 0.5f * c.outHigh;
  const BlockData before = im;
  LevelRestore(pre, im);
  // Exact equality means the factor is applied as a plain product, so zeros stay zero.
  for (int i = 0; i < kBlockSize; ++i) ASSERT_EQ(im[i], before[i] * c.factor) << "sample " << i;
}

// Worked cases: a peak of 1000 over 250 gives 4, 2000 over 100 gives 20, and 600 over 300 gives 2.
// A pre-stage peak of 40000 gives the same 2 as 32767 does, and a silent side leaves the block
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Blocks, LevelRestoreCases,
    testing::Values(RestoreCase{"LargestSample", 1000.0f, -200.0f, 250.0f, -10.0f, 4.0f},
                    RestoreCase{"SmallestSample", 500.0f, -2000.0f, 40.0f, -100.0f, 20.0f},
                    RestoreCase{"AllNegative", -3.0f, -600.0f, -1.0f, -300.0f, 2.0f},
                    RestoreCase{"FullScaleLimited", 40000.0f, 0.0f, 16383.0f, 0.0f, 2.0f},
                    RestoreCase{"ExactlyFullScale", 0.0f, -32767.0f, 0.0f, -16383.0f, 2.0f},
                    RestoreCase{"SilentInput", 0.0f, 0.0f, 300.0f, -300.0f, 1.0f},
                    RestoreCase{"SilentOutput", 1000.0f, -1000.0f, 0.0f, 0.0f, 1.0f}),
    [](const auto& row) { return row.param.name; });

}  // namespace
}  // namespace sonarch
