#include "engine/dsp/adaptive_filters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "adaptive_support.h"
#include "engine/dsp/cw_pre_filter.h"
#include "engine/dsp/denormal_flush.h"
#include "support/allocation_counter.h"

namespace sonarch {
namespace {

using test_support::AdaptiveHomes;
using test_support::BlockData;
using test_support::MemberRun;
using test_support::Peak;
using test_support::RunMember;
constexpr float kRate = 11024.0f;

// Block `index` of a continuous sine, on the 16-bit scale.
BlockData Sine(int index, float amplitude, float hz, float rate = kRate) {
  BlockData block;
  for (int i = 0; i < kBlockSize; ++i) {
    const float t = static_cast<float>(index * kBlockSize + i) / rate;
    block[i] = amplitude * std::sin(2.0f * std::numbers::pi_v<float> * hz * t);
  }
  return block;
}

// A tone in noise, different for every block index.
BlockData Voice(int index) {
  BlockData block = Sine(index, 5000.0f, 640.0f);
  uint32_t seed = 777u + static_cast<uint32_t>(index);
  for (float& x : block) {
    seed = seed * 1664525u + 1013904223u;
    x = std::trunc(x + 4000.0f * (static_cast<float>(seed >> 16) / 65536.0f - 0.5f));
  }
  return block;
}

float Rms(const BlockData& block) {
  double sum = 0.0;
  for (const float x : block) sum += static_cast<double>(x) * x;
  return static_cast<float>(std::sqrt(sum / kBlockSize));
}

// The last of 20 blocks of a steady tone through `member`, from a fresh state.
BlockData SteadyToneThrough(test_support::MemberBlock<AdaptiveFilters> member) {
  AdaptiveFilters filters;
  ReceiveParameters params;
  filters.Reset();
  params.adaptiveReset = 1;
  BlockData block{};
  for (int b = 0; b < 20; ++b) {
    block = Sine(b, 10000.0f, 700.0f);
    (filters.*member)(block, params);
  }
  return block;
}

TEST(AdaptiveFilters, AutoNotchRemovesASteadyTone) {
  const BlockData block = SteadyToneThrough(&AdaptiveFilters::AutoNotchBlock);
  EXPECT_LT(Rms(block), 0.01f * 10000.0f / std::numbers::sqrt2_v<float>);
}

TEST(AdaptiveFilters, AutoPeakConvergesToASteadyTone) {
  const BlockData block = SteadyToneThrough(&AdaptiveFilters::AutoPeakBlock);
  const BlockData input = Sine(19, 10000.0f, 700.0f);
  float worst = 0.0f;
  for (int i = 0; i < kBlockSize; ++i) worst = std::max(worst, std::abs(block[i] - input[i]));
  EXPECT_LT(worst, 0.01f * 10000.0f);
}

struct StageCase {
  std::string name;
  uint8_t lmsOn, autoPeakOn, autoNotchOn, rxEqOn;
};

void PrintTo(const StageCase& c, std::ostream* os) {
  *os << c.name;
}

class ReceiveStage : public testing::TestWithParam<StageCase> {};

// Whatever the filters take away, the block leaves the stage at the peak it came in with.
TEST_P(ReceiveStage, RestoresTheInputPeak) {
  const StageCase& c = GetParam();
  AdaptiveFilters filters;
  ReceiveParameters params;
  params.lmsOn = c.lmsOn;
  params.autoPeakOn = c.autoPeakOn;
  params.autoNotchOn = c.autoNotchOn;
  params.rxEqOn = c.rxEqOn;
  params.lmsTaps = 75;
  params.lmsDelay = 25;
  filters.Reset();
  params.lmsReset = params.adaptiveReset = 1;
  for (int b = 0; b < 20; ++b) {
    BlockData block = Sine(b, 10000.0f, 700.0f);
    const float peakIn = Peak(block);
    filters.ReceiveStage(block, params);
    ASSERT_NEAR(Peak(block), peakIn, peakIn * 1e-6f) << "block " << b;
  }
}

INSTANTIATE_TEST_SUITE_P(Switches, ReceiveStage,
                         testing::Values(StageCase{"Notch", 0, 0, 1, 0},
                                         StageCase{"Peak", 0, 1, 0, 0},
                                         StageCase{"NoiseReduction", 1, 0, 0, 0},
                                         StageCase{"NoiseReductionAndNotch", 1, 0, 1, 0},
                                         StageCase{"EqOnly", 0, 0, 0, 1}),
                         [](const auto& row) { return row.param.name; });

TEST(AdaptiveFilters, ReceiveStageWithOnlyTheEqScalesOnlyFullScaleBlocks) {
  AdaptiveFilters filters;
  ReceiveParameters params;
  params.rxEqOn = 1;
  filters.Reset();
  BlockData quiet = Voice(0);
  const BlockData quietIn = quiet;
  filters.ReceiveStage(quiet, params);
  EXPECT_EQ(quiet, quietIn);

  BlockData loud{};
  loud[10] = 40000.0f;
  loud[20] = -1000.0f;
  filters.ReceiveStage(loud, params);
  constexpr float kFactor = 32766.0f / 40000.0f;  // the input peak, limited below full scale
  EXPECT_EQ(loud[10], 40000.0f * kFactor);
  EXPECT_EQ(loud[20], -1000.0f * kFactor);
}

TEST(AdaptiveFilters, ReceiveStageDoesNothingWithEverySwitchOff) {
  AdaptiveFilters filters;
  ReceiveParameters params;
  filters.Reset();
  params.lmsReset = params.adaptiveReset = 1;
  BlockData block{};
  block[0] = 40000.0f;
  filters.ReceiveStage(block, params);
  EXPECT_EQ(block[0], 40000.0f);
  EXPECT_EQ(params.lmsReset, 1);
  EXPECT_EQ(params.adaptiveReset, 1);
}

TEST(AdaptiveFilters, NoiseReductionAt75StagesHas76Coefficients) {
  AdaptiveFilters filters;
  ReceiveParameters params;
  params.lmsTaps = 75;
  params.lmsDelay = 25;
  params.lmsReset = 1;
  BlockData block = Voice(0);
  filters.NoiseReductionBlock(block, params);
  EXPECT_EQ(filters.NoiseReductionState().Taps(), 76);
  EXPECT_EQ(filters.NoiseReductionState().Delay(), 25);
  EXPECT_FLOAT_EQ(filters.NoiseReductionState().Mu(), 7e-6f / 76.0f);
}

// A reset shapes each state from the parameters of the first block that uses
// it, with no request flag set.
TEST(AdaptiveFilters, ResetShapesBothStatesAtTheirNextBlock) {
  AdaptiveFilters filters;
  ReceiveParameters params;
  params.lmsTaps = 30;
  params.lmsDelay = 10;
  filters.Reset();
  BlockData block = Voice(0);
  filters.NoiseReductionBlock(block, params);
  filters.AutoNotchBlock(block, params);
  EXPECT_EQ(filters.NoiseReductionState().Taps(), 31);
  EXPECT_EQ(filters.NoiseReductionState().Delay(), 10);
  EXPECT_EQ(filters.NotchPeakState().Taps(), 25);
  EXPECT_EQ(filters.NotchPeakState().Delay(), 8);
  EXPECT_FLOAT_EQ(filters.NotchPeakState().Mu(), 0.002f / 25.0f);
}

// The pre-filter takes the reset request and gives its state its own shape;
// it starts at its faster step and slows down after it.
TEST(CwPreFilter, AdaptiveResetShapesItsStateAndStartsFast) {
  CwPreFilter filter;
  ReceiveParameters params;
  filter.Reset();
  BlockData block = Voice(0);

  params.adaptiveReset = 1;
  filter.Process(block, params);
  EXPECT_EQ(params.adaptiveReset, 0);
  EXPECT_EQ(filter.State().Taps(), 25);
  EXPECT_EQ(filter.State().Delay(), 3);
  EXPECT_FLOAT_EQ(filter.State().Mu(), kCwPreFilterStartStep * 0.0007f / 25.0f);
  for (int seen = kNewSamples; seen + kNewSamples < kCwPreFilterStartSamples; seen += kNewSamples) {
    filter.Process(block, params);
    EXPECT_FLOAT_EQ(filter.State().Mu(), kCwPreFilterStartStep * 0.0007f / 25.0f);
  }
  filter.Process(block, params);
  EXPECT_FLOAT_EQ(filter.State().Mu(), 0.0007f / 25.0f);
}

TEST(AdaptiveFilters, ResetRequestWaitsForItsMember) {
  AdaptiveFilters filters;
  ReceiveParameters params;
  filters.Reset();
  params.autoNotchOn = 1;
  params.lmsReset = params.adaptiveReset = 1;
  BlockData block = Voice(0);
  filters.ReceiveStage(block, params);
  EXPECT_EQ(params.adaptiveReset, 0);
  EXPECT_EQ(params.lmsReset, 1);

  params.autoNotchOn = 0;
  params.lmsOn = 1;
  params.adaptiveReset = 1;
  filters.ReceiveStage(block, params);
  EXPECT_EQ(params.lmsReset, 0);
  EXPECT_EQ(params.adaptiveReset, 1);
}

struct MemberCase {
  std::string name;
  MemberRun run;
  uint8_t ReceiveParameters::*request;
  float silenceSeconds;  // past the underflow of an unguarded P (about 64 s for noise reduction)
};

void PrintTo(const MemberCase& c, std::ostream* os) {
  *os << c.name;
}

class AdaptiveMember : public testing::TestWithParam<MemberCase> {};

TEST_P(AdaptiveMember, ResetEqualsAFreshState) {
  const MemberCase& c = GetParam();
  ReceiveParameters params;
  params.lmsTaps = 40;
  params.lmsDelay = 13;
  AdaptiveHomes used;
  used.Reset();
  params.*c.request = 1;
  for (int b = 0; b < 3; ++b) {
    BlockData block = Voice(b);
    c.run(used, block, params);
  }
  params.*c.request = 1;
  BlockData afterReset = Voice(10);
  c.run(used, afterReset, params);
  EXPECT_EQ(params.*c.request, 0);

  AdaptiveHomes fresh;
  fresh.Reset();
  params.*c.request = 1;
  BlockData fromFresh = Voice(10);
  c.run(fresh, fromFresh, params);
  EXPECT_EQ(afterReset, fromFresh);
}

// Digital silence drives P down geometrically; on the processing thread
// denormals are flushed, so without a floor P reaches zero, the next sample
// divides 0 by 0 and the coefficients stay NaN until a reset.
TEST_P(AdaptiveMember, AToneAfterLongSilenceComesThrough) {
  const MemberCase& c = GetParam();
  const ScopedDenormalFlush flush;
  AdaptiveHomes homes;
  ReceiveParameters params;
  params.lmsTaps = 75;
  params.lmsDelay = 25;
  homes.Reset();
  params.*c.request = 1;
  const int silentBlocks = static_cast<int>(c.silenceSeconds * kRate / kBlockSize) + 1;
  for (int b = 0; b < silentBlocks; ++b) {
    BlockData block{};
    c.run(homes, block, params);
  }
  float loudest = 0.0f;
  for (int b = 0; b < 3; ++b) {
    BlockData block = Sine(b, 10000.0f, 700.0f);
    c.run(homes, block, params);
    ASSERT_TRUE(std::ranges::all_of(block, [](float x) { return std::isfinite(x); }))
        << "block " << b;
    loudest = std::max(loudest, Peak(block));
  }
  EXPECT_GT(loudest, 10.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Members, AdaptiveMember,
    testing::Values(MemberCase{"NoiseReduction", RunMember<&AdaptiveFilters::NoiseReductionBlock>,
                               &ReceiveParameters::lmsReset, 75.0f},
                    MemberCase{"AutoPeak", RunMember<&AdaptiveFilters::AutoPeakBlock>,
                               &ReceiveParameters::adaptiveReset, 5.0f},
                    MemberCase{"AutoNotch", RunMember<&AdaptiveFilters::AutoNotchBlock>,
                               &ReceiveParameters::adaptiveReset, 5.0f},
                    MemberCase{"CwPreFilter", RunMember<&CwPreFilter::Process>,
                               &ReceiveParameters::adaptiveReset, 1.0f}),
    [](const auto& row) { return row.param.name; });

// The pre-filter's output is the prediction itself, at the input's level (no
// gain block by block). Each block opens with the previous block's last
// samples; the predictor sees every sample once, in order, and the overlap
// keeps the output it had then.
TEST(CwPreFilter, KeepsThePredictionOfEachSampleOnce) {
  for (const float amplitude : {3000.0f, 12000.0f}) {
    SCOPED_TRACE(amplitude);
    constexpr int kBlocks = 3;
    std::vector<float> stream(kBlocks * kNewSamples + kHistory);
    for (std::size_t i = 0; i < stream.size(); ++i) {
      stream[i] = amplitude * std::sin(2.0f * std::numbers::pi_v<float> * 800.0f *
                                       static_cast<float>(i) / 44100.0f);
    }
    // The same kernel over the new samples of each block, in order, with
    // nothing run twice.
    // Three blocks fall within the pre-filter's start, at its faster step.
    static_assert(kBlocks * kNewSamples < kCwPreFilterStartSamples);
    LmsMember start = kCwPreFilterMember;
    start.mu *= kCwPreFilterStartStep;
    LmsPredictor reference;
    reference.Reset(start);
    std::vector<float> want = stream;
    std::fill_n(want.begin(), kHistory, 0.0f);
    for (int b = 0; b < kBlocks; ++b) {
      reference.Filter(std::span(want).subspan(kHistory + b * kNewSamples, kNewSamples),
                       kCwPreFilterMember.powerKeep, kCwPreFilterMember.powerGain,
                       LmsOutput::kPrediction);
    }

    CwPreFilter filter;
    ReceiveParameters params;
    filter.Reset();
    params.adaptiveReset = 1;
    for (int b = 0; b < kBlocks; ++b) {
      BlockData block;
      const auto first = static_cast<std::ptrdiff_t>(b * kNewSamples);
      std::copy_n(stream.begin() + first, kBlockSize, block.begin());
      filter.Process(block, params);
      EXPECT_TRUE(std::equal(block.begin(), block.end(), want.begin() + first)) << b;
    }
  }
}

TEST(CwPreFilter, LeavesASilentBlockSilent) {
  CwPreFilter filter;
  ReceiveParameters params;
  filter.Reset();
  params.adaptiveReset = 1;
  BlockData block{};
  filter.Process(block, params);
  EXPECT_EQ(block, BlockData{});
}

TEST(AdaptiveFilters, ProcessingAllocatesNothing) {
  AdaptiveFilters filters;
  CwPreFilter cwPreFilter;
  ReceiveParameters params;
  params.lmsTaps = 75;
  params.lmsDelay = 25;
  filters.Reset();
  cwPreFilter.Reset();
  BlockData block = Voice(0);

  const long before = test_support::AllocationCount();
  params.lmsOn = params.autoNotchOn = params.rxEqOn = 1;
  params.lmsReset = params.adaptiveReset = 1;
  filters.ReceiveStage(block, params);
  params.lmsOn = params.autoNotchOn = 0;
  params.autoPeakOn = 1;
  params.adaptiveReset = 1;
  filters.ReceiveStage(block, params);
  params.adaptiveReset = 1;
  cwPreFilter.Process(block, params);
  EXPECT_EQ(test_support::AllocationCount(), before);
}

}  // namespace
}  // namespace sonarch
