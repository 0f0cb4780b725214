#include "tones/ctcss_detector.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>

namespace sonarch {
namespace {

constexpr uint32_t kRate = 11024;

using Levels = std::array<uint32_t, kBins>;
// The classic detector reads only the levels.
constexpr std::array<float, kBlockSize> kNoSamples{};

// A spectrum holding strong levels in the bins of the given tones.
Levels Spectrum(std::initializer_list<float> tones) {
  Levels levels{};
  for (const float hz : tones) levels[static_cast<std::size_t>(FrequencyToBin(hz, kRate))] = 3000;
  return levels;
}

// The per-bin levels the engine's normalised analysis gives for a sine of
// amplitude a: X[k] = (1/n) sum x[m] e^(+2 pi i k m / n), level |Re| + |Im|.
Levels Analyse(float hz, double amplitude) {
  std::array<double, kBlockSize> x{};
  for (int m = 0; m < kBlockSize; ++m) {
    x[static_cast<std::size_t>(m)] =
        amplitude * std::sin(2.0 * std::numbers::pi * hz * m / static_cast<double>(kRate));
  }
  Levels levels{};
  for (int k = 0; k < kBins; ++k) {
    double re = 0.0;
    double im = 0.0;
    for (int m = 0; m < kBlockSize; ++m) {
      const double phase = 2.0 * std::numbers::pi * ((k * m) % kBlockSize) / kBlockSize;
      re += x[static_cast<std::size_t>(m)] * std::cos(phase);
      im += x[static_cast<std::size_t>(m)] * std::sin(phase);
    }
    levels[static_cast<std::size_t>(k)] =
        static_cast<uint32_t>((std::abs(re) + std::abs(im)) / kBlockSize);
  }
  return levels;
}

class CtcssFixture : public ::testing::Test {
 protected:
  void SetUp() override { detector.InitCtcss(kRate); }

  // Returns the number of the block (1-based) that reported a change, 0 if none.
  int Feed(const Levels& levels, int blocks, float selectedHz = 0.0f) {
    int reportedAt = 0;
    for (int i = 1; i <= blocks; ++i) {
      if (detector.DetectCtcss(levels, kNoSamples, true, selectedHz) && reportedAt == 0)
        reportedAt = i;
    }
    return reportedAt;
  }

  CtcssDetector detector;
};

TEST_F(CtcssFixture, ReportsOnSixthBlockAndClearsOnSixthToneless) {
  EXPECT_EQ(Feed(Spectrum({123.0f}), 8), 6);
  EXPECT_EQ(detector.Text(), "123.00 Hz");
  EXPECT_EQ(Feed(Levels{}, 8), 6);
  EXPECT_EQ(detector.Text(), "");
}

TEST_F(CtcssFixture, NarrowFieldWidthKeepsShortTones) {
  Feed(Spectrum({67.0f}), 6);
  EXPECT_EQ(detector.Text(), "67.00 Hz");
}

TEST_F(CtcssFixture, InterruptedToneStartsCountingAgain) {
  const Levels tone = Spectrum({123.0f});
  EXPECT_EQ(Feed(tone, 5), 0);
  EXPECT_EQ(detector.Text(), "");
  Feed(Levels{}, 1);
  EXPECT_EQ(Feed(tone, 6), 6);
}

TEST_F(CtcssFixture, TwoTonesAreNoTone) {
  EXPECT_EQ(Feed(Spectrum({123.0f, 210.7f}), 5), 0);
  EXPECT_EQ(Feed(Spectrum({123.0f, 210.7f}), 5), 1);  // the sixth toneless block clears
  EXPECT_EQ(detector.Text(), "");
}

TEST_F(CtcssFixture, NeighboursSharingABinAreNeverReported) {
  ASSERT_EQ(FrequencyToBin(69.4f, kRate), FrequencyToBin(71.9f, kRate));
  Feed(Spectrum({69.4f}), 10);
  EXPECT_EQ(detector.Text(), "");
}

TEST_F(CtcssFixture, NextToneWithoutPauseIsNotReported) {
  EXPECT_EQ(Feed(Spectrum({123.0f}), 6), 6);
  EXPECT_EQ(Feed(Spectrum({210.7f}), 10), 0);
  EXPECT_EQ(detector.Text(), "123.00 Hz");
}

TEST_F(CtcssFixture, SelectedToneFlag) {
  Feed(Spectrum({123.0f}), 6, 123.0f);
  EXPECT_TRUE(detector.SelectedTonePresent());
  Feed(Levels{}, 6);
  EXPECT_FALSE(detector.SelectedTonePresent());
  Feed(Spectrum({123.0f}), 6, 0.0f);  // no selection never matches
  EXPECT_FALSE(detector.SelectedTonePresent());
}

TEST_F(CtcssFixture, ClosedRecorderLeavesSelectedFlag) {
  const Levels tone = Spectrum({123.0f});
  for (int i = 0; i < 6; ++i)
    static_cast<void>(detector.DetectCtcss(tone, kNoSamples, false, 123.0f));
  EXPECT_EQ(detector.Text(), "123.00 Hz");
  EXPECT_FALSE(detector.SelectedTonePresent());
}

// Tones that own their bin at this rate and lie close enough to its centre
// that the leakage into a neighbouring tone's bin stays below the threshold.
class CtcssAnalysed : public ::testing::TestWithParam<float> {};

TEST_P(CtcssAnalysed, SineThroughTheEngineAnalysisIsFound) {
  CtcssDetector detector;
  detector.InitCtcss(kRate);
  const Levels levels = Analyse(GetParam(), 8000.0);
  for (int i = 0; i < 6; ++i)
    static_cast<void>(detector.DetectCtcss(levels, kNoSamples, true, 0.0f));
  char expected[16];
  std::snprintf(expected, sizeof expected, "%5.2f Hz", GetParam());
  EXPECT_EQ(detector.Text(), expected);
}

INSTANTIATE_TEST_SUITE_P(Tones, CtcssAnalysed,
                         ::testing::Values(91.5f, 123.0f, 151.4f, 218.1f, 254.1f));

}  // namespace
}  // namespace sonarch
