#include "engine/block_geometry.h"

#include <gtest/gtest.h>

namespace sonarch {
namespace {

TEST(FrequencyToBin, RoundsToNearestBinAt11024Hz) {
  EXPECT_NEAR(BinWidth(11024), 5.3828f, 1e-4f);
  EXPECT_EQ(FrequencyToBin(0.0f, 11024), 0);
  EXPECT_EQ(FrequencyToBin(300.0f, 11024), 56);
  EXPECT_EQ(FrequencyToBin(3000.0f, 11024), 557);
}

TEST(FrequencyToBin, ClampsToTheUsableBins) {
  EXPECT_EQ(FrequencyToBin(5512.0f, 11024), 1023);  // Nyquist
  EXPECT_EQ(FrequencyToBin(20000.0f, 11024), 1023);
  EXPECT_EQ(FrequencyToBin(-100.0f, 11024), 0);
}

struct PrequeueCase {
  uint32_t rate;
  float bufferTime;
  int prequeue;
  int threshold;
};

class Prequeue : public testing::TestWithParam<PrequeueCase> {};

TEST_P(Prequeue, FollowsTheBufferTime) {
  const auto& c = GetParam();
  EXPECT_EQ(PrequeueCount(c.rate, c.bufferTime), c.prequeue);
  EXPECT_EQ(OverrunThreshold(c.prequeue), c.threshold);
}

INSTANTIATE_TEST_SUITE_P(Rates, Prequeue,
                         testing::Values(PrequeueCase{11024, 1.5f, 9, 11},  // 5 * 1.5 + 2 = 9.5
                                         PrequeueCase{48000, 1.5f, 28, 2},  // 36, limited to 28
                                         PrequeueCase{8000, 0.5f, 3, 14}));

}  // namespace
}  // namespace sonarch
