// The engine's vectorised adaptive kernels against the scalar reference
// kernel, on the same noisy input.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

#include "adaptive_support.h"
#include "engine/dsp/adaptive_filters.h"
#include "engine/dsp/cw_pre_filter.h"
#include "engine/dsp/level_restore.h"
#include "reference_lms.h"

namespace sonarch {
namespace {

using test_support::AdaptiveHomes;
using test_support::BlockData;
using test_support::Peak;
using test_support::ReferencePredictor;
using test_support::RunMember;

constexpr float kRate = 11025.0f;
constexpr float kToneHz = 689.0625f;  // on a bin of the 2048-point transform
constexpr int kBlocks = 24;           // about 4.5 s

// Block `index` of a tone in white noise at 0 dB SNR, on the 16-bit scale.
BlockData NoisyTone(int index) {
  BlockData block;
  uint32_t seed = 2024u + static_cast<uint32_t>(index);
  for (int i = 0; i < kBlockSize; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const double t = static_cast<double>(index * kBlockSize + i) / kRate;
    const double tone = 4000.0 * std::sin(2.0 * std::numbers::pi * kToneHz * t);
    const double noise =
        4000.0 * std::sqrt(6.0) * (static_cast<double>(seed >> 8) / 16777216.0 - 0.5);
    block[i] = static_cast<float>(std::trunc(tone + noise));
  }
  return block;
}

// Noise reduction at its most stages, both states' resets requested.
ReceiveParameters Heaviest() {
  ReceiveParameters params;
  params.lmsTaps = 75;
  params.lmsDelay = 25;
  params.lmsReset = params.adaptiveReset = 1;
  return params;
}

// Float spacing at the block's peak: the rounding unit of its largest samples.
float UlpAtPeak(const BlockData& block) {
  const float peak = Peak(block);
  return std::nextafter(peak, INFINITY) - peak;
}

float WorstDifference(const BlockData& a, const BlockData& b) {
  float worst = 0.0f;
  for (int i = 0; i < kBlockSize; ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

// The tone's signal-to-noise ratio over several blocks: in each, the tone's
// part is its least-squares fit at kToneHz and the rest is noise.
struct SnrSum {
  double tone = 0;
  double rest = 0;

  void Add(const BlockData& block, int index) {
    std::array<double, kBlockSize> sine, cosine;
    double ss = 0, sc = 0, cc = 0, xs = 0, xc = 0;
    for (int i = 0; i < kBlockSize; ++i) {
      const double w = 2.0 * std::numbers::pi * kToneHz * (index * kBlockSize + i) / kRate;
      sine[i] = std::sin(w);
      cosine[i] = std::cos(w);
      ss += sine[i] * sine[i];
      sc += sine[i] * cosine[i];
      cc += cosine[i] * cosine[i];
      xs += block[i] * sine[i];
      xc += block[i] * cosine[i];
    }
    const double det = ss * cc - sc * sc;
    const double a = (xs * cc - xc * sc) / det;
    const double b = (xc * ss - xs * sc) / det;
    for (int i = 0; i < kBlockSize; ++i) {
      const double fit = a * sine[i] + b * cosine[i];
      tone += fit * fit;
      rest += (block[i] - fit) * (block[i] - fit);
    }
  }
  double Db() const { return 10.0 * std::log10(tone / rest); }
};

// The engine's members and the reference agree per block to within `ulps`
// float spacings at the block's peak. Each sample's own difference is a
// rounding or two of its sums (the vector lanes add in another order, and the
// update is folded into the next sum), but the coefficients carry every
// difference forward and mu is far too small to wear it down, so it grows
// slowly from block to block like a random walk. The tolerances are about
// twice the largest seen over these 24 blocks (18 spacings for every member);
// at the 16-bit scale they stay below a tenth of the output's least
// significant bit, so the samples played and written hardly ever differ.
struct MemberCase {
  const char* name;
  test_support::MemberRun run;
  LmsOutput output;
  float ulps;
};

class VectorisedMember : public testing::TestWithParam<MemberCase> {};

TEST_P(VectorisedMember, FollowsTheScalarReference) {
  const MemberCase& c = GetParam();
  ReceiveParameters params = Heaviest();
  AdaptiveHomes homes;
  homes.Reset();
  const bool cw = c.run == RunMember<&CwPreFilter::Process>;
  LmsMember member = c.run == RunMember<&AdaptiveFilters::NoiseReductionBlock>
                         ? NoiseReductionMember(params.lmsTaps, params.lmsDelay)
                     : cw ? kCwPreFilterMember
                          : kNotchPeakMember;
  // These blocks fall within the pre-filter's start, at its faster step.
  static_assert(kBlocks * kNewSamples < kCwPreFilterStartSamples);
  if (cw) member.mu *= kCwPreFilterStartStep;
  ReferencePredictor reference(member);
  std::array<float, kHistory> cwTail{};
  for (int b = 0; b < kBlocks; ++b) {
    BlockData got = NoisyTone(b);
    c.run(homes, got, params);
    BlockData want = NoisyTone(b);
    // The pre-filter runs only over a block's new samples; its overlap
    // repeats the outputs the block before ended with.
    const std::span<float> run = cw ? std::span<float>(want).subspan(kHistory) : std::span(want);
    for (float& s : run) {
      const ReferencePredictor::Sample out = reference.Step(s);
      s = c.output == LmsOutput::kPrediction ? out.prediction
          : c.output == LmsOutput::kError    ? out.error
                                             : s - out.error;
      if (cw) s = std::clamp(s, -32768.0f, 32767.0f);
    }
    if (cw) {
      std::copy(cwTail.begin(), cwTail.end(), want.begin());
      std::copy(want.end() - kHistory, want.end(), cwTail.begin());
    }
    ASSERT_LE(WorstDifference(got, want), c.ulps * UlpAtPeak(want)) << "block " << b;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Members, VectorisedMember,
    testing::Values(
        MemberCase{"NoiseReduction", RunMember<&AdaptiveFilters::NoiseReductionBlock>,
                   LmsOutput::kPrediction, 40},
        MemberCase{"AutoNotch", RunMember<&AdaptiveFilters::AutoNotchBlock>, LmsOutput::kError, 40},
        MemberCase{"AutoPeak", RunMember<&AdaptiveFilters::AutoPeakBlock>,
                   LmsOutput::kInputLessError, 40},
        MemberCase{"CwPreFilter", RunMember<&CwPreFilter::Process>, LmsOutput::kPrediction, 40}),
    [](const auto& row) { return std::string(row.param.name); });

// The receive chain of the DSP window at its heaviest: noise reduction at 75
// stages, then the notch, then the level restore. The notch's difference adds
// its own kernel's to what it was handed (48 spacings seen, against 18 for
// noise reduction); the restore only rescales both (30 seen). The
// tone's signal-to-noise ratio after each stage, over the blocks after the
// first (while the filters learn), is the same to a thousandth of a dB.
TEST(VectorisedKernels, ReceiveChainFollowsTheReference) {
  ReceiveParameters params = Heaviest();
  AdaptiveFilters filters;
  filters.Reset();
  ReferencePredictor noiseReduction(NoiseReductionMember(params.lmsTaps, params.lmsDelay));
  ReferencePredictor notch(kNotchPeakMember);
  constexpr std::array<float, 3> kUlps = {40, 100, 100};
  std::array<SnrSum, 3> got{}, want{};
  SnrSum input;
  for (int b = 0; b < kBlocks; ++b) {
    const BlockData in = NoisyTone(b);
    std::array<BlockData, 3> g, w;
    g[0] = w[0] = in;
    filters.NoiseReductionBlock(g[0], params);
    for (float& s : w[0]) s = noiseReduction.Step(s).prediction;
    g[1] = g[0];
    w[1] = w[0];
    filters.AutoNotchBlock(g[1], params);
    for (float& s : w[1]) s = notch.Step(s).error;
    g[2] = g[1];
    w[2] = w[1];
    LevelRestore(in, g[2]);
    LevelRestore(in, w[2]);
    for (int stage = 0; stage < 3; ++stage) {
      ASSERT_LE(WorstDifference(g[stage], w[stage]), kUlps[stage] * UlpAtPeak(w[stage]))
          << "block " << b << ", stage " << stage;
      if (b == 0) continue;
      got[stage].Add(g[stage], b);
      want[stage].Add(w[stage], b);
    }
    if (b > 0) input.Add(in, b);
  }
  EXPECT_GT(want[0].Db() - input.Db(), 3.0) << "noise reduction raises the tone above the noise";
  EXPECT_LT(want[1].Db() - input.Db(), -20.0) << "the notch takes the steady tone away";
  for (int stage = 0; stage < 3; ++stage)
    EXPECT_NEAR(got[stage].Db() - input.Db(), want[stage].Db() - input.Db(), 1e-3)
        << "stage " << stage;
}

}  // namespace
}  // namespace sonarch
