#include "engine/lms_predictor.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace sonarch {

void PrintTo(const LmsMember& m, std::ostream* os) {
  *os << m.order + 1 << " taps, delay " << +m.delay << ", mu " << m.mu;
}

namespace {

// The predictor's recurrence exactly as stated, with its taps history shifted
// one place per sample and no floor on P.
class LiteralPredictor {
 public:
  explicit LiteralPredictor(const LmsMember& m)
      : w_(m.delay), t_(m.order), mu_(m.mu), a_(m.powerKeep), b_(m.powerGain) {}

  LmsSample Step(float s) {
    const float d = line_[r_];
    u_[0] = d;
    float y = 0.0f;
    for (int j = 0; j <= t_; ++j) y += c_[j] * u_[j];
    p_ = p_ * a_ + d * d * b_;
    const float e = s - y;
    const float g = mu_ * e / p_;
    for (int j = 0; j <= t_; ++j) c_[j] += g * u_[j];
    for (int j = t_; j >= 1; --j) u_[j] = u_[j - 1];
    ++r_;
    line_[w_] = s;
    ++w_;
    return {y, e};
  }

 private:
  std::array<float, 256> line_{};
  std::array<float, 256> c_{};
  std::array<float, 256> u_{};
  uint8_t r_ = 0;
  uint8_t w_;
  int t_;
  float p_ = 2.0f;
  float mu_;
  float a_;
  float b_;
};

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

// The doubled-ring history must give the same numbers as the shifted one.
// Both compute every sum and product in the same order, and this build
// contracts nothing into fused multiply-adds across the two, so the results
// are compared bit for bit.
TEST_P(LmsPredictorRecurrence, MatchesTheShiftedHistoryBitForBit) {
  const LmsMember member = GetParam();
  LmsPredictor kernel;
  kernel.Reset(member);
  LiteralPredictor literal(member);
  const std::vector<float> signal = TestSignal(6000);
  for (int n = 0; n < static_cast<int>(signal.size()); ++n) {
    const LmsSample got = kernel.Step(signal[n], member.powerKeep, member.powerGain);
    const LmsSample want = literal.Step(signal[n]);
    ASSERT_EQ(got.prediction, want.prediction) << "sample " << n;
    ASSERT_EQ(got.error, want.error) << "sample " << n;
  }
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
    predictor.Step(1000.0f, 0.9f, 0.1f);
    EXPECT_LT(predictor.Power(), 2.0f) << "sample " << n;
  }
  predictor.Step(1000.0f, 0.9f, 0.1f);
  EXPECT_GT(predictor.Power(), 1e4f);
}

}  // namespace
}  // namespace sonarch
