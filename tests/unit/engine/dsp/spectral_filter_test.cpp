/*
 * Tests the receive-side spectral filter on 2048-point blocks: the tabulated fixed prototype, its
 * spectrum as the filter stores it, the receive masks and the receive EQ. The fixture's Run drives
 * the whole path in place and in order: forward transform, fixed response, receive filters, then
 * Synthesize back to time, with the result read from the imaginary array. SetUp resets the filter
 * for 11024 Hz, and that rate fixes the EQ bin range, which ResetEqRange can later move. The mask
 * and EQ tests call ApplyReceiveFilters alone on flat spectra, so whether each bin survives and
 * its gain can be read straight from the arrays. Parameterised cases cover both settings that must
 * leave the output bit-identical and settings whose exact cleared ranges are checked.
 */
#include "engine/dsp/spectral_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <ostream>
#include <vector>

#include "engine/dsp/fixed_prototype.h"

namespace sonarch {
namespace {

using Block = std::vector<float>;

// |H(f)| of the prototype at f cycles per sample, in double.
double PrototypeMagnitude(double f) {
  // Evaluates the prototype's frequency response directly as the sum of h[m] times e^(-2*pi*i*f*m)
  // over every tap, in double so the checks below measure the table and not rounding; f = 0.5 is
  // Nyquist.
  std::complex<double> sum;
  for (int m = 0; m < kHistory; ++m) {
    sum += double(kFixedPrototype[m]) * std::polar(1.0, -2.0 * std::numbers::pi * f * m);
  }
  return std::abs(sum);
}

// Tap 144 at 0.99 dominates the table, which is why the filtered path below comes out as a
// 144-sample delay; every tap from 145 to the end must be exactly zero.
TEST(FixedPrototype, HoldsTheTabulatedTaps) {
  EXPECT_FLOAT_EQ(kFixedPrototype[0], 0.000119f);
  EXPECT_FLOAT_EQ(kFixedPrototype[25], -0.000284f);
  EXPECT_FLOAT_EQ(kFixedPrototype[44], 0.0f);
  EXPECT_FLOAT_EQ(kFixedPrototype[45], 0.000035f);
  EXPECT_FLOAT_EQ(kFixedPrototype[100], -0.005870f);
  EXPECT_FLOAT_EQ(kFixedPrototype[143], 0.009997f);
  EXPECT_FLOAT_EQ(kFixedPrototype[144], 0.99f);
  for (int m = 145; m < kHistory; ++m) ASSERT_EQ(kFixedPrototype[m], 0.0f) << m;
}

// 471 points from 0 to 0.47 of the rate must all lie strictly between 0.994 and 0.999, then the
// roll-off is pinned: a small rise to about 1.013 at 0.49 and about half gain at Nyquist.
TEST(FixedPrototype, MagnitudeResponseIsFlatToNearNyquist) {
  for (int i = 0; i <= 470; ++i) {
    const double f = i / 1000.0;
    ASSERT_GT(PrototypeMagnitude(f), 0.994) << f;
    ASSERT_LT(PrototypeMagnitude(f), 0.999) << f;
  }
  EXPECT_NEAR(PrototypeMagnitude(0.48), 0.997, 0.001);
  EXPECT_NEAR(PrototypeMagnitude(0.49), 1.013, 0.001);
  EXPECT_NEAR(PrototypeMagnitude(0.495), 0.81, 0.005);
  EXPECT_NEAR(PrototypeMagnitude(0.5), 0.4996, 0.0001);
}

class SpectralFilterTest : public testing::Test {
 protected:
  // 11024 is the rate from which the EQ end bin 556 used in ReceiveEqRampsEachBandAndEndsAt3kHz is
  // derived.
  void SetUp() override { filter.Reset(11024); }

  // Runs one 2048-sample block through the whole filtered path with the given
  // receive settings; returns the time-domain result (im).
  Block Run(const Block& x, const ReceiveParameters& params) {
    Block re = x;
    // The imaginary part starts at zero so the forward transform sees a purely real block.
    Block im(kBlockSize, 0.0f);
    transforms.TransformForward(re.data(), im.data(), kBlockSize);
    // Each step works in place on the previous step's output, so the receive filters act on the
    // spectrum after the fixed response has been applied, not on the raw transform.
    filter.ApplyFixedResponse(re.data(), im.data());
    filter.ApplyReceiveFilters(params, re.data(), im.data());
    filter.Synthesize(re.data(), im.data());
    // The time-domain result is taken from im; re is not checked.
    return im;
  }

  // Three tones on exact bins, so the block holds whole periods and no DC.
  static Block Tones() {
    Block x(kBlockSize);
    for (int m = 0; m < kBlockSize; ++m) {
      // Bins 100, 333 and 700 each complete a whole number of cycles in 2048 samples, so each tone
      // lands on one bin; the peak is at most 8000 + 6000 + 4000 = 18000.
      const double t = 2.0 * std::numbers::pi * m / kBlockSize;
      x[m] = static_cast<float>(8000 * std::sin(100 * t) + 6000 * std::cos(333 * t) +
                                4000 * std::sin(700 * t));
    }
    return x;
  }

  Transforms transforms;
  SpectralFilter filter{transforms};
};

TEST_F(SpectralFilterTest, FixedResponseIsTheScaledPrototypeSpectrum) {
  // DC, bin 1, a middle bin, both sides of the half-way point and the last bin.
  for (const int k : {0, 1, 300, 1023, 1024, 2047}) {
    std::complex<double> expected;
    for (int m = 0; m < kHistory; ++m) {
      // The expected value is the prototype's 2048-point DFT divided by 2048; k*m is reduced
      // modulo 2048 first so the angle stays exact for large products.
      expected += double(kFixedPrototype[m]) / 2048 *
                  std::polar(1.0, -2.0 * std::numbers::pi * ((k * m) % 2048) / 2048);
    }
    EXPECT_NEAR(filter.Hre()[k], expected.real(), 1e-7) << k;
    EXPECT_NEAR(filter.Him()[k], expected.imag(), 1e-7) << k;
  }
}

TEST_F(SpectralFilterTest, UnchangedPathIsHalfTheInputDelayedBy144) {
  const Block x = Tones();
  const Block y = Run(x, ReceiveParameters{});
  // The prototype's gain is 0.995..0.998 rather than 0.99 below 0.48 of the
  // rate, so the output differs from 0.495 x by up to about 0.4 % of the
  // 18000 peak; allow 0.5 %.
  for (int n = kHistory; n < kBlockSize; ++n) {
    // 0.495 is 0.99 times one half; 90 is 0.5 % of the 18000 peak.
    ASSERT_NEAR(y[n], 0.495f * x[n - 144], 90.0f) << n;
  }
}

// Settings that change no bin must give exactly the unfiltered path.
struct UnchangedCase {
  // name labels the test in its output; set edits a default ReceiveParameters.
  const char* name;
  std::function<void(ReceiveParameters&)> set;
};

void PrintTo(const UnchangedCase& c, std::ostream* os) {
  *os << c.name;
}

class NoBinChanged : public SpectralFilterTest,
                     public testing::WithParamInterface<UnchangedCase> {};

TEST_P(NoBinChanged, OutputEqualsTheUnfilteredPath) {
  ReceiveParameters params;
  GetParam().set(params);
  // EXPECT_EQ on the two float vectors demands bit-identical output, not closeness, so a setting
  // that touches even one bin by rounding fails.
  EXPECT_EQ(Run(Tones(), params), Run(Tones(), ReceiveParameters{}));
}

INSTANTIATE_TEST_SUITE_P(Settings, NoBinChanged,
                         testing::Values(UnchangedCase{"RejectAboveAtTheEnd",
                                                       [](ReceiveParameters& p) {
                                                         p.rejectAboveOn = 1;
                                                         // Bin 1024 is one past the last masked bin (the
                                                         // masks cover bins 0 to 1023), so rejecting from
                                                         // there clears nothing.
                                                         p.rejectAboveBin = 1024;
                                                       }},
                                         UnchangedCase{"RejectAbovePastTheEnd",
                                                       [](ReceiveParameters& p) {
                                                         p.rejectAboveOn = 1;
                                                         // A limit beyond the bin count behaves like the end
                                                         // of the range.
                                                         p.rejectAboveBin = 5000;
                                                       }},
                                         UnchangedCase{"EmptyRejectBand",
                                                       [](ReceiveParameters& p) {
                                                         p.rejectBandOn = 1;
                                                         // Equal limits give an empty half-open band.
                                                         p.rejectBandLo = p.rejectBandHi = 300;
                                                       }},
                                         UnchangedCase{"InvertedRejectBand",
                                                       [](ReceiveParameters& p) {
                                                         p.rejectBandOn = 1;
                                                         // A low limit above the high one is treated as an
                                                         // empty band rather than a wrapped one.
                                                         p.rejectBandLo = 400;
                                                         p.rejectBandHi = 300;
                                                       }},
                                         UnchangedCase{"PassBandOverEverything",
                                                       [](ReceiveParameters& p) {
                                                         p.bandPass1On = 1;
                                                         p.bandPass1Lo = 0;
                                                         // A pass band from 0 up to 4000 covers every masked
                                                         // bin, so it keeps them all.
                                                         p.bandPass1Hi = 4000;
                                                       }}),
                         [](const testing::TestParamInfo<UnchangedCase>& c) {
                           return c.param.name;
                         });

TEST_F(SpectralFilterTest, TwoDisjointPassBandsGiveSilence) {
  ReceiveParameters params;
  // Two active pass bands keep only their intersection, and [100, 200) and [300, 400) share no
  // bin, so the whole output must be exactly zero, with no start samples skipped.
  params.bandPass1On = params.bandPass2On = 1;
  params.bandPass1Lo = 100;
  params.bandPass1Hi = 200;
  params.bandPass2Lo = 300;
  params.bandPass2Hi = 400;
  const Block y = Run(Tones(), params);
  for (int n = 0; n < kBlockSize; ++n) ASSERT_EQ(y[n], 0.0f) << n;
}

TEST_F(SpectralFilterTest, RejectBelowRemovesTheLowTone) {
  ReceiveParameters params;
  params.rejectBelowOn = 1;
  // Bins 0 to 199 are cleared, taking the tone on bin 100 and leaving the tones on bins 333 and
  // 700.
  params.rejectBelowBin = 200;  // removes the tone on bin 100 only
  Block x = Tones();
  const Block y = Run(x, params);
  for (int m = 0; m < kBlockSize; ++m) {
    // Subtracting the bin-100 tone from the input gives the expected remainder, which is then
    // compared like the unchanged path.
    x[m] -= static_cast<float>(8000 * std::sin(2.0 * std::numbers::pi * 100 * m / kBlockSize));
  }
  for (int n = kHistory; n < kBlockSize; ++n) {
    ASSERT_NEAR(y[n], 0.495f * x[n - 144], 60.0f) << n;
  }
}

struct MaskCase {
  const char* name;
  std::function<void(ReceiveParameters&)> set;
  // Ranges are half-open: kept lists bins just outside a range (which must stay nonzero) and
  // cleared lists its first and last bins (which must become zero).
  std::vector<int> kept;
  std::vector<int> cleared;
};

void PrintTo(const MaskCase& c, std::ostream* os) {
  *os << c.name;
}

class BinMasks : public SpectralFilterTest, public testing::WithParamInterface<MaskCase> {};

TEST_P(BinMasks, ClearExactlyTheirRanges) {
  ReceiveParameters params;
  GetParam().set(params);
  // A flat spectrum of 1 and -1 makes any bin that was scaled rather than cleared still show as
  // nonzero.
  Block re(kBlockSize, 1.0f);
  Block im(kBlockSize, -1.0f);
  filter.ApplyReceiveFilters(params, re.data(), im.data());
  for (const int k : GetParam().kept) {
    EXPECT_NE(re[k], 0.0f) << "bin " << k;
    EXPECT_NE(im[k], 0.0f) << "bin " << k;
  }
  for (const int k : GetParam().cleared) {
    EXPECT_EQ(re[k], 0.0f) << "bin " << k;
    EXPECT_EQ(im[k], 0.0f) << "bin " << k;
  }
  // Bins above the usable range are never touched by the masks.
  EXPECT_EQ(re[1500], 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Filters, BinMasks,
                         testing::Values(MaskCase{"RejectBand",
                                                  [](ReceiveParameters& p) {
                                                    p.rejectBandOn = 1;
                                                    p.rejectBandLo = 10;
                                                    // Clears bins 10 to 19; 9 and 20 survive.
                                                    p.rejectBandHi = 20;
                                                  },
                                                  {9, 20},
                                                  {10, 19}},
                                         MaskCase{"RejectAbove",
                                                  [](ReceiveParameters& p) {
                                                    p.rejectAboveOn = 1;
                                                    // Clears 500 up to the last masked bin 1023.
                                                    p.rejectAboveBin = 500;
                                                  },
                                                  {499},
                                                  {500, 1023}},
                                         MaskCase{"RejectBelow",
                                                  [](ReceiveParameters& p) {
                                                    p.rejectBelowOn = 1;
                                                    // Clears bins 0 to 4; 5 is the first kept.
                                                    p.rejectBelowBin = 5;
                                                  },
                                                  {5, 1023},
                                                  {0, 4}},
                                         MaskCase{"PassBand1",
                                                  [](ReceiveParameters& p) {
                                                    p.bandPass1On = 1;
                                                    p.bandPass1Lo = 100;
                                                    // Everything outside 100 to 199 is cleared.
                                                    p.bandPass1Hi = 200;
                                                  },
                                                  {100, 199},
                                                  {0, 99, 200, 1023}},
                                         MaskCase{"OverlappingPassBandsIntersect",
                                                  [](ReceiveParameters& p) {
                                                    p.bandPass1On = p.bandPass2On = 1;
                                                    p.bandPass1Lo = 100;
                                                    p.bandPass1Hi = 300;
                                                    p.bandPass2Lo = 200;
                                                    // The pass bands [100, 300) and [200, 400) overlap
                                                    // in [200, 300), and only that survives.
                                                    p.bandPass2Hi = 400;
                                                  },
                                                  {200, 299},
                                                  {199, 300}},
                                         MaskCase{"LimitsAboveTheBinsCountAsTheEnd",
                                                  [](ReceiveParameters& p) {
                                                    p.rejectBandOn = 1;
                                                    p.rejectBandLo = 1000;
                                                    // 60000 is past the bin count, so the reject band
                                                    // runs from 1000 to the end, and the pass band 0 to
                                                    // 2000 also covers every bin, leaving the reject
                                                    // band as the only mask that acts.
                                                    p.rejectBandHi = 60000;
                                                    p.bandPass1On = 1;
                                                    p.bandPass1Lo = 0;
                                                    p.bandPass1Hi = 2000;
                                                  },
                                                  {999},
                                                  {1000, 1023}}),
                         [](const testing::TestParamInfo<MaskCase>& c) { return c.param.name; });

TEST_F(SpectralFilterTest, ReceiveEqRampsEachBandAndEndsAt3kHz) {
  ASSERT_EQ(filter.EqFirstBin(), 0);
  // At 11024 Hz the EQ covers bins 0 up to 556, exclusive.
  ASSERT_EQ(filter.EqEndBin(), 556);
  ReceiveParameters params;
  params.rxEqOn = 1;
  Block re(kBlockSize, 1.0f);
  Block im(kBlockSize, 2.0f);
  filter.ApplyReceiveFilters(params, re.data(), im.data());

  const struct {
    int bin;
    float gain;
  } expected[] = {{0, 1.0f},       {145, 1.99121f}, {146, 1.0f}, {147, 3.00684f},
                  {555, 9.79980f}, {556, 0.0f},     {1023, 0.0f}};
  for (const auto& e : expected) {
    EXPECT_NEAR(re[e.bin], e.gain, 1e-4f) << e.bin;
    // im started at 2, so its expected value and tolerance are twice those of re.
    EXPECT_NEAR(im[e.bin], 2.0f * e.gain, 2e-4f) << e.bin;
  }
}

// The EQ ends one bin below the bin nearest 3 kHz: 3000 Hz is bin 557.3 at
// 11024 Hz (width 5.383 Hz), 128.0 at 48000 Hz (23.44 Hz) and 768.0 at 8000 Hz
// (3.906 Hz), each worked out by hand; the bins from the end up are cleared.
TEST_F(SpectralFilterTest, EqRangeFollowsTheSampleRate) {
  const struct {
    uint32_t rate;
    int endBin;
  } cases[] = {{11024, 556}, {48000, 127}, {8000, 767}};
  for (const auto& c : cases) {
    // ResetEqRange moves the range on the same filter, so the cases run in sequence on one
    // instance, each with fresh flat arrays.
    filter.ResetEqRange(c.rate);
    EXPECT_EQ(filter.EqEndBin(), c.endBin) << c.rate;
    ReceiveParameters params;
    params.rxEqOn = 1;
    Block re(kBlockSize, 1.0f);
    Block im(kBlockSize, 1.0f);
    filter.ApplyReceiveFilters(params, re.data(), im.data());
    // The last EQ bin must be kept and the end bin cleared, which fixes the boundary from both
    // sides.
    EXPECT_NE(re[static_cast<size_t>(c.endBin) - 1], 0.0f) << c.rate;
    EXPECT_EQ(re[static_cast<size_t>(c.endBin)], 0.0f) << c.rate;
  }
}

}  // namespace
}  // namespace sonarch
