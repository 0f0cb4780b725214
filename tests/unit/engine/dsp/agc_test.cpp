#include "engine/dsp/agc.h"

#include <gtest/gtest.h>

#include <vector>

namespace sonarch {
namespace {

class AgcTest : public testing::Test {
 protected:
  float Block(uint32_t meanLevel) {
    const std::vector<uint32_t> levels(1024, meanLevel);
    return agc.AgcMeasure(on, levels.data(), 11024);
  }

  bool on = true;
  Agc agc;
};

TEST_F(AgcTest, FirstBlockPassesAndALoudBlockIsBroughtToTheAverage) {
  EXPECT_FLOAT_EQ(Block(100), 1.0f);  // avg = mean
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(Block(100), 1.0f);
  // The average already includes the loud block: (800 / 5) / 400.
  EXPECT_FLOAT_EQ(Block(400), 0.4f);
}

TEST_F(AgcTest, QuietBlocksAreNotAmplified) {
  for (int i = 0; i < 4; ++i) (void)Block(100);
  // avg = 420 / 5 = 84; 20 is below a quarter of it (21).
  EXPECT_FLOAT_EQ(Block(20), 1.0f);
  // avg = 439 / 6 = 73.17; 19 is above a quarter (18.29) and gets raised.
  EXPECT_NEAR(Block(19), (439.0f / 6.0f) / 19.0f, 1e-5f);
}

TEST_F(AgcTest, RunningSumShrinksToOneSecondAtTwiceThat) {
  // 11024 Hz: q = 5 blocks a second; the sum is shrunk when the count reaches 11.
  for (int i = 0; i < 10; ++i) (void)Block(100);
  EXPECT_EQ(agc.AgcCount(), 10);
  EXPECT_FLOAT_EQ(agc.AgcSum(), 1000.0f);
  (void)Block(210);  // sum 1210 over 11 blocks: average 110
  EXPECT_EQ(agc.AgcCount(), 5);
  EXPECT_FLOAT_EQ(agc.AgcSum(), 550.0f);
}

TEST_F(AgcTest, SwitchedOffItRestartsTheAverage) {
  for (int i = 0; i < 4; ++i) (void)Block(100);
  on = false;
  EXPECT_FLOAT_EQ(Block(400), 1.0f);
  EXPECT_EQ(agc.AgcCount(), 0);
  on = true;
  EXPECT_FLOAT_EQ(Block(400), 1.0f);  // fresh average
  EXPECT_EQ(agc.AgcCount(), 1);
}

TEST(AgcRate, BelowOneBlockASecondTheAverageStaysDefined) {
  Agc agc;
  const std::vector<uint32_t> levels(1024, 100);
  for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(agc.AgcMeasure(true, levels.data(), 2000), 1.0f);
}

TEST(AgcApply, ScalesTheWholeBlock) {
  std::vector<float> im(2048, 3.0f);
  Agc::AgcApply(0.5f, im.data());
  for (const float v : im) ASSERT_EQ(v, 1.5f);
}

}  // namespace
}  // namespace sonarch
