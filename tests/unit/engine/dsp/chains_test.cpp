#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "engine/dsp/cw_analysis_chain.h"
#include "engine/dsp/receive_chain.h"
#include "engine/dsp/transmit_chain.h"
#include "support/allocation_counter.h"

namespace sonarch {
namespace {

constexpr uint32_t kRate = 11025;
constexpr float kLimiterScale = 32766.0f / 32768.0f;  // the block limiter's scale inside the range

using Samples = std::vector<float>;
using NewBlock = std::array<float, kNewSamples>;
using Levels = std::array<uint32_t, kBins>;

Samples Tone(double hz, double amplitude, std::size_t count, uint32_t rate = kRate) {
  Samples x(count);
  for (std::size_t i = 0; i < count; ++i)
    x[i] = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * hz * i / rate));
  return x;
}

Samples Noise(double amplitude, std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> normal(0.0, amplitude);
  Samples x(count);
  for (float& s : x) s = static_cast<float>(normal(random));
  return x;
}

// Runs `x` (whole blocks of new samples) through a chain and gathers its output.
template <class Chain, class Parameters>
Samples RunChain(Chain& chain, Parameters& params, const Samples& x) {
  Samples y;
  NewBlock in{};
  NewBlock out{};
  Levels levels{};
  for (std::size_t first = 0; first + kNewSamples <= x.size(); first += kNewSamples) {
    std::copy_n(x.begin() + static_cast<std::ptrdiff_t>(first), kNewSamples, in.begin());
    chain.Process(in, params, out, levels);
    y.insert(y.end(), out.begin(), out.end());
  }
  return y;
}

ReceiveParameters EveryReceiveStage() {
  ReceiveParameters p;
  p.rxAgcOn = p.rxEqOn = p.autoNotchOn = p.lmsOn = p.squelchOn = 1;
  p.rejectAboveOn = p.rejectBelowOn = p.bandPass1On = p.bandPass2On = p.rejectBandOn = 1;
  p.rejectBelowBin = 20;
  p.rejectAboveBin = p.bandPass1Hi = p.bandPass2Hi = 600;
  p.rejectBandLo = 300;
  p.rejectBandHi = 320;
  p.lmsReset = p.adaptiveReset = 1;
  return p;
}

TransmitParameters EveryTransmitStage() {
  TransmitParameters p;
  p.txEqOn = p.txAgcOn = p.noiseGateOn = p.compressorOn = p.limiterOn = 1;
  p.compressorRatio = 4;
  p.txDynamicsReset = 1;
  return p;
}

// Without a bin filter the block is only analysed: what comes out is what
// went in, at once, scaled only by the limiter.
TEST(ReceiveChain, UnfilteredPassesTheInputWithoutDelay) {
  ReceiveChain chain(kRate);
  ReceiveParameters params;
  const Samples x = Noise(3000, 4 * kNewSamples, 1);
  const Samples y = RunChain(chain, params, x);
  ASSERT_EQ(y.size(), x.size());
  for (std::size_t i = 0; i < x.size(); ++i) ASSERT_FLOAT_EQ(y[i], x[i] * kLimiterScale) << i;
}

// The filtered path joins its overlapped blocks seamlessly: a steady tone
// comes out as 0.495 of itself, 144 samples late, across every block edge.
TEST(ReceiveChain, FilteredBlocksJoinWithoutASeam) {
  ReceiveChain chain(kRate);
  ReceiveParameters params;
  params.rejectAboveOn = 1;
  params.rejectAboveBin = kBins;  // the spectral path, with nothing cleared
  const Samples x = Tone(1000, 8000, 6 * kNewSamples);
  const Samples y = RunChain(chain, params, x);
  double worst = 0;
  for (std::size_t i = 2 * kNewSamples; i < y.size(); ++i)
    worst = std::max(worst, std::abs(y[i] - 0.495 * kLimiterScale * x[i - 144]));
  EXPECT_LT(worst, 8000 * 0.01);
}

// A reset forgets everything a chain has learnt: afterwards it answers as a
// chain just made.
template <class Chain, class Parameters>
void ExpectResetAnswersAsANewChain(Parameters (*everyStage)()) {
  const Samples speech = Noise(4000, 8 * kNewSamples, 2);
  const Samples loud = Noise(20000, 8 * kNewSamples, 3);
  Chain used(kRate);
  Parameters params = everyStage();
  (void)RunChain(used, params, loud);
  used.Reset(kRate);
  Chain fresh(kRate);
  Parameters again = everyStage();
  params = everyStage();
  EXPECT_EQ(RunChain(used, params, speech), RunChain(fresh, again, speech));
}

TEST(Chains, ResetAnswersAsANewChain) {
  ExpectResetAnswersAsANewChain<ReceiveChain>(EveryReceiveStage);
  ExpectResetAnswersAsANewChain<TransmitChain>(EveryTransmitStage);
}

// A closed squelch silences what is played, not what the displays show.
TEST(ReceiveChain, ClosedSquelchMutesTheOutputOnly) {
  ReceiveChain chain(kRate);
  ReceiveParameters params;
  params.squelchOn = 1;
  params.squelchCut = 10;  // far above this signal
  const Samples y = RunChain(chain, params, Noise(50, 12 * kNewSamples, 4));
  EXPECT_TRUE(chain.SquelchClosed());
  EXPECT_TRUE(std::all_of(y.end() - kNewSamples, y.end(), [](float s) { return s == 0; }));
  EXPECT_GT(*std::ranges::max_element(chain.Block().Output()), 0.0f);
}

// The Morse analysis shows a tone's pitch in its profile: the strongest
// column (the smallest value) is the tone's bin of the 512-point spectrum.
TEST(CwAnalysisChain, ProfileFindsTheTonesBin) {
  CwAnalysisChain chain;
  ReceiveParameters params;
  const Samples x = Tone(700, 10000, 20 * kNewSamples, kCwSampleRate);
  NewBlock in{};
  for (std::size_t first = 0; first + kNewSamples <= x.size(); first += kNewSamples) {
    std::copy_n(x.begin() + static_cast<std::ptrdiff_t>(first), kNewSamples, in.begin());
    chain.Process(in, params);
  }
  constexpr uint16_t kStartBin = 2;
  std::array<float, kCwProfileColumns> profile{};
  chain.Profile(CwAnalysisChain::kSubBlocks - 1, kStartBin, 150, profile);
  const auto strongest = std::ranges::min_element(profile) - profile.begin();
  const double binHz = static_cast<double>(kCwSampleRate) / kCwBlockSize;
  EXPECT_EQ(strongest + kStartBin, std::lround(700 / binHz));
}

// Every chain with every stage on runs on what it allocated when it was made.
TEST(Chains, AllocateNothingPerBlock) {
  ReceiveChain receive(kRate);
  TransmitChain transmit(kRate);
  CwAnalysisChain cw;
  ReceiveParameters rx = EveryReceiveStage();
  TransmitParameters tx = EveryTransmitStage();
  NewBlock in{};
  NewBlock out{};
  Levels levels{};
  std::array<float, kCwProfileColumns> profile{};
  for (int i = 0; i < kNewSamples; ++i) in[i] = static_cast<float>(i % 37) * 100.0f;

  const long before = test_support::AllocationCount();
  for (int block = 0; block < 3; ++block) {
    receive.Process(in, rx, out, levels);
    transmit.Process(in, tx, out, levels);
    cw.Process(in, rx);
    for (int index = 0; index < CwAnalysisChain::kSubBlocks; ++index)
      cw.Profile(index, 10, 200, profile);
  }
  receive.Reset(kRate);
  transmit.Reset(kRate);
  cw.Reset();
  EXPECT_EQ(test_support::AllocationCount(), before);
}

TEST(AllocationCounter, SeesAnAllocation) {
  const long before = test_support::AllocationCount();
  auto p = std::make_unique<int>(3);
  EXPECT_EQ(test_support::AllocationCount(), before + 1);
}

}  // namespace
}  // namespace sonarch
