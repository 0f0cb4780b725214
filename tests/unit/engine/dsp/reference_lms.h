#pragma once

#include <array>
#include <cstdint>

#include "engine/dsp/lms_predictor.h"

namespace sonarch::test_support {

// The adaptive predictor's recurrence exactly as stated, one sample at a time:
// the sum taken left to right, the taps history shifted one place per sample,
// g as mu * e / P. The engine's vectorised kernel must agree with it to float
// rounding.
class ReferencePredictor {
 public:
  explicit ReferencePredictor(const LmsMember& m)
      : w_(m.delay), t_(m.order), mu_(m.mu), a_(m.powerKeep), b_(m.powerGain) {}

  struct Sample {
    float prediction;
    float error;
  };

  Sample Step(float s) {
    const float d = line_[r_];
    u_[0] = d;
    float y = 0.0f;
    for (int j = 0; j <= t_; ++j) y += c_[j] * u_[j];
    p_ = p_ * a_ + d * d * b_;
    if (p_ < LmsPredictor::kPowerFloor) p_ = LmsPredictor::kPowerFloor;
    const float e = s - y;
    const float g = mu_ * e / p_;
    for (int j = 0; j <= t_; ++j) c_[j] += g * u_[j];
    for (int j = t_; j >= 1; --j) u_[j] = u_[j - 1];
    ++r_;
    line_[w_] = s;
    ++w_;
    return {y, e};
  }

  float Power() const { return p_; }

 private:
  std::array<float, 256> line_{};
  std::array<float, 256> c_{};
  std::array<float, 256> u_{};
  uint8_t r_ = 0;
  uint8_t w_;
  int t_;
  float p_ = LmsPredictor::kInitialPower;
  float mu_;
  float a_;
  float b_;
};

}  // namespace sonarch::test_support
