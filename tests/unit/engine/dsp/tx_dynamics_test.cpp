/*
 * Tests TxDynamics::Process, which runs a noise gate, compressor and limiter in place over a
 * 2048-sample transmit block according to TransmitParameters. Each gain is worked out from
 * absolute block peaks and ramps linearly across the block from the value the previous block
 * implied to the current one, so a level change takes one block to settle. The reference peak
 * normally comes from the previous block; with txDynamicsReset set, the first and second halves of
 * the current block supply both peaks and the flag is cleared. Every stage takes its gain from the
 * peaks measured before any stage runs, and their gains multiply.
 */
#include "engine/dsp/tx_dynamics.h"

#include <gtest/gtest.h>

#include <vector>

namespace sonarch {
namespace {

using Block = std::vector<float>;

class TxDynamicsTest : public testing::Test {
 protected:
  // Runs a block of constant level through the stages; returns it.
  Block Run(float level) {
    Block im(2048, level);
    // Process scales im in place; the caller's params may also be changed, as the reset flag is.
    dynamics.Process(params, im.data());
    return im;
  }

  TransmitParameters params;
  TxDynamics dynamics;
};

TEST_F(TxDynamicsTest, ReferencePeaksComeFromThePreviousBlock) {
  (void)Run(-700.0f);
  // The reference peak is the absolute peak, so -700 gives 700.
  EXPECT_EQ(dynamics.TxRefPeak(), 700.0f);
  (void)Run(30.0f);
  EXPECT_EQ(dynamics.TxRefPeak(), 30.0f);
}

TEST_F(TxDynamicsTest, ResetTakesBothPeaksFromTheBlockHalves) {
  params.txDynamicsReset = 1;
  params.limiterOn = 1;
  params.limiterCut = 10;  // 10000
  (void)Run(9000.0f);      // stale reference of 9000
  // Process clears the reset flag once used, so the reset lasts one block.
  EXPECT_EQ(params.txDynamicsReset, 0);

  params.txDynamicsReset = 1;
  Block im(2048, 100.0f);
  // Without the reset the stale 9000 would be the starting peak; here the start uses the first
  // half's 100, which is under the limiter's 10000.
  im[2000] = 20000.0f;  // p0 = 100 from the first half, p1 = 20000
  dynamics.Process(params, im.data());
  EXPECT_EQ(params.txDynamicsReset, 0);
  EXPECT_EQ(dynamics.TxRefPeak(), 20000.0f);
  EXPECT_FLOAT_EQ(im[0], 100.0f);  // g0 = 1
  // At the midpoint the gain is halfway from 1 to 10000 / 20000 = 0.5, that is 0.75.
  EXPECT_FLOAT_EQ(im[1024], 100.0f * 0.75f);
}

TEST_F(TxDynamicsTest, NoiseGateFadesOutAfterALoudBlock) {
  params.noiseGateOn = 1;
  params.noiseGateCut = 2;  // threshold 32
  (void)Run(40.0f);
  // The gate was open after the 40 block, so this quiet block fades from gain 1 down to 1/2048 at
  // its last sample.
  const Block out = Run(10.0f);
  EXPECT_FLOAT_EQ(out[0], 10.0f);
  EXPECT_FLOAT_EQ(out[1024], 5.0f);
  EXPECT_FLOAT_EQ(out[2047], 10.0f / 2048.0f);

  for (const float v : Run(10.0f)) ASSERT_EQ(v, 0.0f);  // quiet after quiet: muted

  const Block opening = Run(40.0f);
  // Reopening ramps the gain from 0 up to 1, so the midpoint is 20.
  EXPECT_FLOAT_EQ(opening[0], 0.0f);
  EXPECT_FLOAT_EQ(opening[1024], 20.0f);
  for (const float v : Run(40.0f)) ASSERT_EQ(v, 40.0f);  // open: untouched
}

TEST_F(TxDynamicsTest, CompressorWithRatioOneChangesNothing) {
  params.compressorOn = 1;
  params.compressorCut = 1;  // 4
  params.compressorRatio = 1;
  (void)Run(5000.0f);
  // With ratio 1 the compressed peak equals the input peak, so the gain is exactly 1.
  for (const float v : Run(5000.0f)) ASSERT_FLOAT_EQ(v, 5000.0f);
}

TEST_F(TxDynamicsTest, CompressorDividesThePeakAboveTheThreshold) {
  params.compressorOn = 1;
  params.compressorCut = 5;    // 500
  params.compressorRatio = 3;  // R = 2
  (void)Run(1000.0f);
  // The part of the 1000 peak above 500 is halved: 500 + 500 / 2 = 750, a gain of 0.75.
  for (const float v : Run(1000.0f)) ASSERT_FLOAT_EQ(v, 750.0f);  // (500 / 2 + 500)
}

TEST_F(TxDynamicsTest, LimiterHoldsThePeakAtItsThreshold) {
  params.limiterOn = 1;
  params.limiterCut = 10;  // 10000
  (void)Run(20000.0f);
  // 10000 / 20000 gives a steady gain of 0.5.
  for (const float v : Run(20000.0f)) ASSERT_FLOAT_EQ(v, 10000.0f);
  // The loud block before still limits the start of a quiet one.
  const Block release = Run(5000.0f);
  EXPECT_FLOAT_EQ(release[0], 2500.0f);
  // The gain ramps from the previous block's 0.5 back to 1, so 0.75 at the midpoint.
  EXPECT_FLOAT_EQ(release[1024], 3750.0f);
  for (const float v : Run(5000.0f)) ASSERT_FLOAT_EQ(v, 5000.0f);
}

TEST_F(TxDynamicsTest, StagesShareThePeaksMeasuredBeforeThem) {
  params.compressorOn = 1;
  params.compressorCut = 5;  // 500, R = 2: gain 0.75 at 1000
  params.compressorRatio = 3;
  params.limiterOn = 1;
  params.limiterCut = 4;  // 640: gain 0.64 at 1000, not 640 / 750
  (void)Run(1000.0f);
  // Both gains come from the 1000 input peak: 0.75 from the compressor and 640 / 1000 = 0.64 from
  // the limiter, giving 480 rather than the 640 a limiter acting on the compressor's 750 would
  // yield.
  for (const float v : Run(1000.0f)) ASSERT_FLOAT_EQ(v, 1000.0f * 0.75f * 0.64f);
}

}  // namespace
}  // namespace sonarch
