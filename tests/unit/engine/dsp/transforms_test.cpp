/*
 * Tests Transforms against a direct DFT in double and at hand-worked edge cases. TransformForward
 * is the unscaled DFT with the negative exponent; AnalyzeNormalized uses the positive exponent and
 * divides only the bins below n/2 by n; both accept lengths 512 and 2048 and throw
 * std::invalid_argument for others. MeasureBins turns the lower half of an analysed spectrum into
 * integer levels and returns their maximum. BuildCwProfile maps a run of those bins to drawing
 * heights, and CwProfileScale supplies a full scale that follows the strongest recent column.
 */
#include "engine/dsp/transforms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <ostream>
#include <random>
#include <stdexcept>
#include <vector>

namespace sonarch {
namespace {

using Spectrum = std::vector<std::complex<double>>;

// Direct O(n^2) evaluation of sum_m z[m] * e^(sign * 2*pi*i*k*m/n) in double.
Spectrum NaiveDft(const std::vector<float>& re, const std::vector<float>& im, int sign) {
  // The reference costs n^2 complex multiplies, fine for 512 and 2048 in a test; sign picks the
  // exponent so both transforms can be checked.
  const auto n = static_cast<int>(re.size());
  Spectrum out(re.size());
  for (int k = 0; k < n; ++k) {
    std::complex<double> sum;
    for (int m = 0; m < n; ++m) {
      // Reduce k*m modulo n first so the angle stays exact for large k*m.
      const double angle = sign * 2.0 * std::numbers::pi * ((k * m) % n) / n;
      sum += std::complex<double>(re[m], im[m]) * std::polar(1.0, angle);
    }
    out[k] = sum;
  }
  return out;
}

class TransformsTest : public testing::Test {
 protected:
  Transforms transforms;
};

class AgainstNaiveDft : public TransformsTest, public testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    // Seeding with the length gives each length its own repeatable data.
    std::mt19937 random(GetParam());
    // Samples span the full 16-bit range in both parts.
    std::uniform_real_distribution<float> sample(-32768.0f, 32768.0f);
    re.resize(GetParam());
    im.resize(GetParam());
    for (auto& v : re) v = sample(random);
    for (auto& v : im) v = sample(random);
    double energy = 0.0;
    for (int m = 0; m < GetParam(); ++m) energy += double(re[m]) * re[m] + double(im[m]) * im[m];
    // Rounding error of a single-precision FFT grows like eps * log2(n) times
    // the input's L2 norm (spread over the bins, so this bounds each bin).
    // Allow four times that.
    tolerance =
        4.0 * std::numeric_limits<float>::epsilon() * std::log2(GetParam()) * std::sqrt(energy);
  }

  std::vector<float> re;
  std::vector<float> im;
  double tolerance = 0.0;
};

TEST_P(AgainstNaiveDft, TransformForwardUsesTheNegativeExponentUnscaled) {
  const int n = GetParam();
  // Exponent -1 and no division by n.
  const Spectrum expected = NaiveDft(re, im, -1);
  transforms.TransformForward(re.data(), im.data(), n);
  for (int k = 0; k < n; ++k) {
    ASSERT_NEAR(re[k], expected[k].real(), tolerance) << "bin " << k;
    ASSERT_NEAR(im[k], expected[k].imag(), tolerance) << "bin " << k;
  }
}

TEST_P(AgainstNaiveDft, AnalyzeNormalizedScalesOnlyTheLowerHalf) {
  const int n = GetParam();
  // Exponent +1, then scaled per bin below.
  const Spectrum expected = NaiveDft(re, im, +1);
  transforms.AnalyzeNormalized(re.data(), im.data(), n);
  for (int k = 0; k < n; ++k) {
    // Bins from n/2 up stay at full DFT size, so only the lower half is divided, and the tolerance
    // is divided with it.
    const double scale = k < n / 2 ? 1.0 / n : 1.0;
    ASSERT_NEAR(re[k], expected[k].real() * scale, tolerance * scale) << "bin " << k;
    ASSERT_NEAR(im[k], expected[k].imag() * scale, tolerance * scale) << "bin " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Lengths, AgainstNaiveDft, testing::Values(512, 2048));

TEST_F(TransformsTest, AnalysisOfAConstantIsAllInBinZero) {
  std::vector<float> re(2048, 1.0f);
  std::vector<float> im(2048, 0.0f);
  transforms.AnalyzeNormalized(re.data(), im.data(), 2048);
  // A constant 1 sums to 2048 in bin 0 and is divided by 2048, giving exactly 1.
  EXPECT_FLOAT_EQ(re[0], 1.0f);
  EXPECT_FLOAT_EQ(im[0], 0.0f);
  for (int k = 1; k < 1024; ++k) {
    ASSERT_NEAR(re[k], 0.0f, 1e-6f) << k;
    ASSERT_NEAR(im[k], 0.0f, 1e-6f) << k;
  }
}

TEST_F(TransformsTest, ForwardTransformOfAnImpulseIsFlat) {
  for (const int n : {512, 2048}) {
    std::vector<float> re(n, 0.0f);
    std::vector<float> im(n, 0.0f);
    re[0] = 1.0f;
    transforms.TransformForward(re.data(), im.data(), n);
    for (int k = 0; k < n; ++k) {
      // An impulse at sample 0 contributes 1 to every bin with no phase, at both supported
      // lengths.
      ASSERT_FLOAT_EQ(re[k], 1.0f) << n << " bin " << k;
      ASSERT_FLOAT_EQ(im[k], 0.0f) << n << " bin " << k;
    }
  }
}

TEST_F(TransformsTest, CosineSplitsBetweenItsTwoBinsAndLevelsTruncate) {
  for (const float amplitude : {1.0f, 1000.0f}) {
    std::vector<float> re(2048);
    std::vector<float> im(2048, 0.0f);
    for (int m = 0; m < 2048; ++m) {
      re[m] = amplitude * static_cast<float>(std::cos(2.0 * std::numbers::pi * 10 * m / 2048));
    }
    transforms.AnalyzeNormalized(re.data(), im.data(), 2048);
    // A cosine of amplitude A puts A/2 in bin 10 after normalisation; its mirror bin lies in the
    // unscaled upper half and is not checked.
    EXPECT_NEAR(re[10], amplitude / 2, amplitude * 1e-6f);
    EXPECT_NEAR(im[10], 0.0f, amplitude * 1e-6f);

    std::vector<uint32_t> levels(1024);
    const uint32_t max = Transforms::MeasureBins(re.data(), im.data(), 2048, levels.data());
    // 0.5 truncates to 0; at 16-bit scale the level is meaningful. Rounding
    // may leave the sum a hair under 500.
    const uint32_t expected = amplitude == 1.0f ? 0 : 500;
    EXPECT_NEAR(levels[10], expected, 1u) << amplitude;
    // The cosine's bin is the only strong one in the lower half, so the returned maximum is its
    // level.
    EXPECT_EQ(max, levels[10]);
  }
}

// The record and wizard modes analyse their samples from the imaginary part.
TEST_F(TransformsTest, LevelsDoNotDependOnWhichPartHoldsTheSamples) {
  std::vector<float> samples(2048);
  // (m * 7919) % 20001 - 10000 gives a fixed, spread-out sequence in [-10000, 10000].
  for (int m = 0; m < 2048; ++m) samples[m] = static_cast<float>((m * 7919) % 20001 - 10000);
  std::vector<float> zeros(2048, 0.0f);

  std::vector<float> re = samples;
  std::vector<float> im = zeros;
  transforms.AnalyzeNormalized(re.data(), im.data(), 2048);
  std::vector<uint32_t> fromRe(1024);
  const uint32_t maxRe = Transforms::MeasureBins(re.data(), im.data(), 2048, fromRe.data());

  re = zeros;
  im = samples;
  transforms.AnalyzeNormalized(re.data(), im.data(), 2048);
  std::vector<uint32_t> fromIm(1024);
  const uint32_t maxIm = Transforms::MeasureBins(re.data(), im.data(), 2048, fromIm.data());

  // The transform is linear, so moving the samples into im multiplies every bin by i, which swaps
  // the two parts and flips one sign; a level built from the absolute values of both parts is
  // unchanged, so exact equality holds.
  EXPECT_EQ(fromRe, fromIm);
  EXPECT_EQ(maxRe, maxIm);
}

TEST_F(TransformsTest, UnsupportedLengthIsRefused) {
  std::vector<float> re(1024);
  std::vector<float> im(1024);
  // 1024 is refused even though it is a power of two; only 512 and 2048 are supported.
  EXPECT_FALSE(Transforms::Supports(1024));
  EXPECT_THROW(transforms.AnalyzeNormalized(re.data(), im.data(), 1024), std::invalid_argument);
  EXPECT_THROW(transforms.TransformForward(re.data(), im.data(), 1024), std::invalid_argument);
}

TEST(MeasureBins, SumsAbsolutePartsTruncatesAndLeavesTheUpperHalf) {
  std::vector<float> re(512, 0.0f);
  std::vector<float> im(512, 0.0f);
  re[3] = -2.7f;
  // Levels are |re| + |im| truncated: 2.7 + 0.2 = 2.9 gives 2.
  im[3] = 0.2f;  // 2.9 -> 2
  re[7] = 3.0f;
  im[7] = -4.0f;  // 7, not the modulus 5
  // Values beyond uint32_t saturate at its maximum, which also becomes the returned maximum.
  re[8] = 1e12f;  // saturates
  // A NaN bin is measured as level 0.
  re[9] = std::numeric_limits<float>::quiet_NaN();
  re[300] = 99.0f;  // upper half: not measured

  // The 12345 fill shows which entries MeasureBins leaves unwritten: for length 512 it writes only
  // entries 0 to 255.
  std::vector<uint32_t> levels(512, 12345u);
  const uint32_t max = Transforms::MeasureBins(re.data(), im.data(), 512, levels.data());
  EXPECT_EQ(levels[3], 2u);
  EXPECT_EQ(levels[7], 7u);
  EXPECT_EQ(levels[8], std::numeric_limits<uint32_t>::max());
  EXPECT_EQ(levels[9], 0u);
  EXPECT_EQ(levels[0], 0u);
  EXPECT_EQ(max, std::numeric_limits<uint32_t>::max());
  EXPECT_EQ(levels[256], 12345u);
  EXPECT_EQ(levels[300], 12345u);
}

struct ProfileCase {
  // binLevel is the bin's |re| + |im|, split 0.75 and 0.25 between the parts; column is the
  // expected profile value.
  float binLevel;
  uint16_t height;
  float column;
};

void PrintTo(const ProfileCase& c, std::ostream* os) {
  *os << "level " << c.binLevel << " height " << c.height;
}

class CwProfile : public testing::TestWithParam<ProfileCase> {};

TEST_P(CwProfile, MapsLevelToDrawingHeight) {
  const ProfileCase c = GetParam();
  std::vector<float> re(512, 0.0f);
  std::vector<float> im(512, 0.0f);
  // Start bin 40 makes column 5 read bin 45.
  re[40 + 5] = c.binLevel * 0.75f;
  im[40 + 5] = -c.binLevel * 0.25f;
  std::vector<float> profile(150, -1.0f);
  // The cases fit column = height - trunc(height * level / 5000): level 10000 at height 100 gives
  // 100 - 200 = -100, and 60000 at 65535 gives 65535 - 786420 = -720885; no full scale is passed
  // here.
  Transforms::BuildCwProfile(re.data(), im.data(), 40, c.height, profile.data());
  EXPECT_EQ(profile[5], c.column);
  // A bin of level zero draws at the full height, the bottom of the drawing.
  EXPECT_EQ(profile[4], static_cast<float>(c.height));  // silent neighbour
}

INSTANTIATE_TEST_SUITE_P(Levels, CwProfile,
                         testing::Values(ProfileCase{0.0f, 100, 100.0f},
                                         ProfileCase{5000.0f, 100, 0.0f},
                                         ProfileCase{10000.0f, 100, -100.0f},
                                         ProfileCase{2500.0f, 101, 51.0f},  // trunc(50.5) = 50
                                         ProfileCase{60000.0f, 65535, -720885.0f}));

TEST(CwProfileRange, ColumnsPastTheAnalysedHalfReadAsSilence) {
  std::vector<float> re(512, 1e6f);
  std::vector<float> im(512, 0.0f);
  std::vector<float> profile(150);
  // From start bin 200, columns 0 to 55 read bins 200 to 255 of the measured half; column 56 reads
  // bin 256, the first unscaled upper bin.
  Transforms::BuildCwProfile(re.data(), im.data(), 200, 80, profile.data());
  EXPECT_LT(profile[55], 0.0f);   // bin 255: measured
  EXPECT_EQ(profile[56], 80.0f);  // bin 256: unscaled upper half, not a level
  EXPECT_EQ(profile[149], 80.0f);
}

// A keyed tone reaches the profile's top at any level; what follows it (the
// noise of a gap) stays where it is against the tone, and a second later the
// scale has relaxed by 4 dB towards it.
TEST(CwProfileScale, FollowsTheStrongestRecentColumn) {
  for (const float tone : {20.0f, 2000.0f, 40000.0f}) {
    SCOPED_TRACE(tone);
    CwProfileScale scale;
    std::vector<float> re(512, 0.0f);
    std::vector<float> im(512, 0.0f);
    std::vector<float> profile(150);
    re[9] = tone;
    Transforms::BuildCwProfile(re.data(), im.data(), 0, 100, profile.data(),
                               scale.Follow(re.data(), im.data(), 0));
    EXPECT_EQ(profile[9], 0.0f);
    re[9] = tone / 4;
    float fullScale = 0.0f;
    // A quarter is about 12 dB down, yet after 100 Follow calls the scale sits only 4 dB below the
    // original tone, so it decays gradually rather than jumping to the new peak.
    for (int tick = 0; tick < 100; ++tick) fullScale = scale.Follow(re.data(), im.data(), 0);
    EXPECT_NEAR(20 * std::log10(tone / fullScale), 4.0f, 0.1f);
  }
}

}  // namespace
}  // namespace sonarch
