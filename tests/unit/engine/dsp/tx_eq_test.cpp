#include "engine/dsp/tx_eq.h"

#include <gtest/gtest.h>

#include <vector>

namespace sonarch {
namespace {

TEST(TxEq, KeepsTheSpeechBandInSevenBandsAt11024Hz) {
  TransmitParameters params;
  params.txEqOn = 1;
  for (int b = 0; b < 7; ++b) params.txEqGain[b] = static_cast<float>(b + 1);
  std::vector<float> re(2048, 1.0f);
  std::vector<float> im(2048, -1.0f);
  TxEqSpectrum(params, 11024, re.data(), im.data());

  // 300 Hz is bin 56, 3000 Hz bin 557; bands are 71.57 bins wide. Band b has
  // gain (b + 1) and so a factor (b + 1)^3 / 8.
  const struct {
    int bin;
    int band;  // -1: cleared
  } expected[] = {{0, -1},  {55, -1}, {56, 0},  {127, 0},  {128, 1},
                  {485, 5}, {486, 6}, {556, 6}, {557, -1}, {1023, -1}};
  for (const auto& e : expected) {
    const float g = static_cast<float>(e.band + 1);
    const float factor = e.band < 0 ? 0.0f : g * g * g / 8.0f;
    EXPECT_FLOAT_EQ(re[e.bin], factor) << e.bin;
    EXPECT_FLOAT_EQ(im[e.bin], -factor) << e.bin;
  }
  EXPECT_EQ(re[1500], 1.0f);  // above the usable bins: untouched
}

TEST(TxEq, GainTwoIsUnityAndOffChangesNothing) {
  TransmitParameters params;
  params.txEqGain.fill(2.0f);  // slider 0.1
  std::vector<float> re(2048, 3.0f);
  std::vector<float> im(2048, 3.0f);
  TxEqSpectrum(params, 11024, re.data(), im.data());
  EXPECT_EQ(re[10], 3.0f);  // txEqOn off

  params.txEqOn = 1;
  TxEqSpectrum(params, 11024, re.data(), im.data());
  EXPECT_EQ(re[10], 0.0f);
  EXPECT_EQ(re[300], 3.0f);
  EXPECT_EQ(im[300], 3.0f);
}

}  // namespace
}  // namespace sonarch
