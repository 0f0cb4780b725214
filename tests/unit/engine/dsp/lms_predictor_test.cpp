#include "engine/dsp/lms_predictor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "reference_lms.h"

namespace sonarch {

void PrintTo(const LmsMember& m, std::ostream* os) {
  *os << m.order + 1 << " taps, delay " << +m.delay << ", mu " << m.mu;
}

namespace {

// Two tones in noise on the 16-bit scale, so the predictor has something to
// learn and something it cannot.
std::vector<float> TestSignal(int length) {
  std::vector<float> x(length);
  uint32_t seed = 12345;
  for (int n = 0; n < length; ++n) {
    seed = seed * 1664525u + 1013904223u;
    const float noise = static_cast<float>(seed >> 16) / 65536.0f - 0.5f;
    x[n] = std::trunc(6000.0f * std::sin(0.31f * static_cast<float>(n)) +
                      2500.0f * std::sin(1.07f * static_cast<float>(n)) + 3000.0f * noise);
  }
  return x;
}

class LmsPredictorRecurrence : public testing::TestWithParam<LmsMember> {};

// The signal is fed in pieces of awkward lengths, across the kernel's own
// chunks. The kernel sums in another order and folds each update into the
// next sum, so it matches the reference to float rounding, not bit for bit:
// the worst difference seen over these 9000 samples is under 6 float
// spacings at the signal's peak, and 16 are allowed.
TEST_P(LmsPredictorRecurrence, FollowsTheReferenceToFloatRounding) {
  const LmsMember member = GetParam();
  LmsPredictor kernel;
  kernel.Reset(member);
  test_support::ReferencePredictor reference(member);
  std::vector<float> signal = TestSignal(9000);
  std::vector<float> want(signal.size());
  float peak = 0.0f;
  for (std::size_t n = 0; n < signal.size(); ++n) {
    want[n] = reference.Step(signal[n]).error;
    peak = std::max(peak, std::abs(want[n]));
  }
  std::span<float> rest(signal);
  for (const std::size_t piece : {1u, 7u, 300u, 2048u, 2500u, 4144u}) {
    kernel.Filter(rest.first(piece), member.powerKeep, member.powerGain, LmsOutput::kError);
    rest = rest.subspan(piece);
  }
  const float tolerance = 16.0f * (std::nextafter(peak, INFINITY) - peak);
  for (std::size_t n = 0; n < signal.size(); ++n)
    ASSERT_NEAR(signal[n], want[n], tolerance) << "sample " << n;
  // P follows the input alone, but where the processor fuses its multiply-add
  // each step rounds once less; over an average of thousands of samples that
  // comes to about ten float spacings (64 allowed).
  EXPECT_NEAR(kernel.Power(), reference.Power(), reference.Power() * 64.0f * 0x1p-24f);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, LmsPredictorRecurrence,
    testing::Values(LmsMember{0, 1, 1e-3f, 0.95f, 0.05f},  // a single coefficient
                    LmsMember{3, 1, 3.5e-6f * 2.0f / 4.0f, 0.999875f, 0.000125f},
                    LmsMember{18, 6, 0.001f * 2.0f / 19.0f, 0.95f, 0.05f},
                    LmsMember{24, 8, 0.001f * 2.0f / 25.0f, 0.9925f, 0.0075f},
                    LmsMember{75, 25, 3.5e-6f * 2.0f / 76.0f, 0.999875f, 0.000125f},
                    LmsMember{255, 50, 1e-5f, 0.9925f, 0.0075f},  // the whole line
                    LmsMember{9, 0, 1e-4f, 0.9925f, 0.0075f}),    // delay wraps to 256
    [](const auto& row) {
      return "Taps" + std::to_string(row.param.order + 1) + "Delay" +
             std::to_string(row.param.delay);
    });

TEST(LmsPredictor, ResetGivesTheMembersShape) {
  LmsPredictor predictor;
  predictor.Reset({75, 25, 1e-6f, 0.5f, 0.5f});
  EXPECT_EQ(predictor.Taps(), 76);
  EXPECT_EQ(predictor.Delay(), 25);
  EXPECT_EQ(predictor.Mu(), 1e-6f);
  EXPECT_EQ(predictor.Power(), 2.0f);
}

// The input reaches the predictor `delay` samples late: its power estimate
// only decays until then.
TEST(LmsPredictor, SeesTheInputAfterItsDelay) {
  LmsPredictor predictor;
  predictor.Reset({4, 5, 0.01f, 0.9f, 0.1f});
  for (int n = 0; n < 5; ++n) {
    float s = 1000.0f;
    predictor.Filter({&s, 1}, 0.9f, 0.1f, LmsOutput::kError);
    EXPECT_LT(predictor.Power(), 2.0f) << "sample " << n;
  }
  float s = 1000.0f;
  predictor.Filter({&s, 1}, 0.9f, 0.1f, LmsOutput::kError);
  EXPECT_GT(predictor.Power(), 1e4f);
}

}  // namespace
}  // namespace sonarch
