#pragma once

#include <array>
#include <cstdint>

namespace sonarch {

// One member of the adaptive family: the shape it gives the predictor when it
// initialises it, and the power average it runs with.
struct LmsMember {
  uint8_t order;    // coefficients - 1, 0..255
  uint8_t delay;    // decorrelation delay in samples; 0 means 256
  float mu;         // step factor
  float powerKeep;  // P = P * powerKeep + d^2 * powerGain
  float powerGain;
};

// What one sample of the predictor yields: the prediction y and the error e = s - y.
struct LmsSample {
  float prediction;
  float error;
};

// Normalised LMS linear predictor over a 256-sample delay line. For each input
// sample s, with d the input delayed by `delay` samples, u[j] = d(n - j) and
// T = coefficients - 1:
//   y = sum_{j=0..T} c[j] * u[j]
//   P = max(P * keep + d^2 * gain, kPowerFloor)
//   e = s - y,  g = mu * e / P
//   c[j] += g * u[j]   for j = 0..T
// The taps history is a doubled ring, so u[0..T] is always one contiguous run
// and no sample is moved per step.
class LmsPredictor {
 public:
  static constexpr int kLineSize = 256;
  static constexpr float kInitialPower = 2.0f;
  // Silence makes P decay geometrically; without a floor it underflows (within
  // a minute for noise reduction, within milliseconds for the CW pre-filter)
  // and the next sample divides by zero. One least significant bit of the
  // 16-bit scale contributes at least 1e-4 to P, so the floor never acts on
  // real signal.
  static constexpr float kPowerFloor = 1e-6f;

  // Clears the delay line, coefficients and history; P back to its start.
  void Reset(const LmsMember& member);

  // Inline: this is the per-sample inner loop of every adaptive block.
  LmsSample Step(float s, float powerKeep, float powerGain) {
    const float d = line_[read_];
    head_ = head_ == 0 ? taps_ - 1 : head_ - 1;
    float* u = &history_[head_];
    u[0] = d;
    u[taps_] = d;
    float y = 0.0f;
    for (int j = 0; j < taps_; ++j) y += coeffs_[j] * u[j];
    power_ = power_ * powerKeep + d * d * powerGain;
    if (power_ < kPowerFloor) power_ = kPowerFloor;
    const float e = s - y;
    const float g = mu_ * e / power_;
    for (int j = 0; j < taps_; ++j) coeffs_[j] += g * u[j];
    ++read_;
    line_[write_] = s;
    ++write_;
    return {y, e};
  }

  int Taps() const { return taps_; }
  int Delay() const { return static_cast<uint8_t>(write_ - read_); }
  float Mu() const { return mu_; }
  float Power() const { return power_; }

 private:
  std::array<float, kLineSize> line_{};
  uint8_t read_ = 0;  // byte indices: the ring wraps by itself
  uint8_t write_ = 0;
  std::array<float, kLineSize> coeffs_{};
  std::array<float, 2 * kLineSize> history_{};  // u[j] = history_[head_ + j]
  int head_ = 0;
  int taps_ = 1;
  float power_ = kInitialPower;
  float mu_ = 0.0f;
};

}  // namespace sonarch
