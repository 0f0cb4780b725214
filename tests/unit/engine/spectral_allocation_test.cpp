/*
 * Counts heap allocations across three passes of every per-block spectral kernel, run with each
 * switch on, and expects the count to stay the same. A second test checks that the counter sees a
 * single allocation, so an unchanged count means something.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "engine/agc.h"
#include "engine/block_limiter.h"
#include "engine/spectral_filter.h"
#include "engine/squelch.h"
#include "engine/transforms.h"
#include "engine/tx_dynamics.h"
#include "engine/tx_eq.h"
#include "support/allocation_counter.h"

namespace sonarch {
namespace {

// Everything the processing step calls per block, with every switch on, must
// run on what was allocated when the objects were made.
TEST(SpectralKernels, AllocateNothingPerBlock) {
  Transforms transforms;
  SpectralFilter filter(transforms);
  Agc agc;
  Squelch squelch;
  TxDynamics dynamics;
  EngineParameters params;
  // With every switch on, each optional branch of the kernels runs and could allocate.
  params.rxAgcOn = params.txAgcOn = params.rxEqOn = params.rejectBandOn = 1;
  params.rejectAboveOn = params.rejectBelowOn = params.bandPass1On = params.bandPass2On = 1;
  // Setting these bins to 1024 puts the band and reject edges at the top bin.
  params.bandPass1Hi = params.bandPass2Hi = params.rejectAboveBin = 1024;
  params.txEqOn = params.noiseGateOn = params.compressorOn = params.limiterOn = 1;
  params.txDynamicsReset = 1;
  std::array<float, kBlockSize> re{};
  std::array<float, kBlockSize> im{};
  std::array<uint32_t, kBins> binLevel{};
  std::array<float, kCwProfileColumns> profile{};
  for (int i = 0; i < kBlockSize; ++i) re[i] = static_cast<float>(i % 37) * 100.0f;

  // The count starts before filter.Reset, so Reset itself must not allocate either.
  const long before = test_support::AllocationCount();
  filter.Reset(11024);
  for (int block = 0; block < 3; ++block) {
    // The same arrays carry over from block to block, so each pass starts from the previous
    // block's output rather than fresh input.
    transforms.AnalyzeNormalized(re.data(), im.data(), kCwBlockSize);
    Transforms::BuildCwProfile(re.data(), im.data(), 10, 200, profile.data());
    transforms.AnalyzeNormalized(re.data(), im.data(), kBlockSize);
    transforms.TransformForward(re.data(), im.data(), kBlockSize);
    filter.ApplyFixedResponse(re.data(), im.data());
    const uint32_t m = Transforms::MeasureBins(re.data(), im.data(), kBlockSize, binLevel.data());
    const float gain = agc.AgcMeasure(params, binLevel.data(), 11024);
    (void)squelch.SquelchMeasure(3, m, 11024);
    filter.ApplyReceiveFilters(params, re.data(), im.data());
    TxEqSpectrum(params, 11024, re.data(), im.data());
    filter.Synthesize(re.data(), im.data());
    dynamics.Process(params, im.data());
    Agc::AgcApply(gain, im.data());
    BlockLimit(im.data());
  }
  EXPECT_EQ(test_support::AllocationCount(), before);
}

TEST(AllocationCounter, SeesAnAllocation) {
  const long before = test_support::AllocationCount();
  // make_unique<int> makes exactly one allocation, so the count must rise by one.
  auto p = std::make_unique<int>(3);
  EXPECT_EQ(test_support::AllocationCount(), before + 1);
}

}  // namespace
}  // namespace sonarch
