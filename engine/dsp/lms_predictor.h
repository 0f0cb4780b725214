#pragma once

#include <array>
#include <cstdint>
#include <span>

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

// What the predictor leaves in place of each sample s: its prediction y, the
// error e = s - y, or s - e (the prediction as the peaking filter forms it).
enum class LmsOutput { kPrediction, kError, kInputLessError };

// Normalised LMS linear predictor over a 256-sample delay line. For each input
// sample s, with d the input delayed by `delay` samples, u[j] = d(n - j) and
// T = coefficients - 1:
//   y = sum_{j=0..T} c[j] * u[j]
//   P = max(P * keep + d^2 * gain, kPowerFloor)
//   e = s - y,  g = mu * e / P
//   c[j] += g * u[j]   for j = 0..T
// Only the coefficients depend on the output, so the history of d is laid out
// for a whole block before it is filtered, newest first, and every u is one
// contiguous run of it. Each sample's update is applied while the next
// prediction is summed, which then reads
//   y(n) = sum c(n-1)[j] * u(n)[j] + g(n-1) * sum u(n-1)[j] * u(n)[j],
// so a sample waits for its predecessor only through one multiply-add. The
// sums run over kLanes independent partial sums (the vector registers'
// lanes): the results are those of the recurrence to float rounding, not bit
// for bit.
class LmsPredictor {
 public:
  static constexpr int kLineSize = 256;
  // Partial sums per dot product: two AVX or four SSE registers, enough to
  // hide the adder's latency behind the loads.
  static constexpr int kLanes = 16;
  static constexpr float kInitialPower = 2.0f;
  // Silence makes P decay geometrically; without a floor it underflows (within
  // a minute for noise reduction, within milliseconds for the CW pre-filter)
  // and the next sample divides by zero. One least significant bit of the
  // 16-bit scale contributes at least 1e-4 to P, so the floor never acts on
  // real signal.
  static constexpr float kPowerFloor = 1e-6f;

  // Clears the delay line, coefficients and history; P back to its start.
  void Reset(const LmsMember& member);

  // Runs the predictor over `samples` in order, replacing each by `output`.
  void Filter(std::span<float> samples, float powerKeep, float powerGain, LmsOutput output);

  int Taps() const { return taps_; }
  int Delay() const { return static_cast<uint8_t>(write_ - read_); }
  float Mu() const { return mu_; }
  void SetMu(float mu) { mu_ = mu; }
  float Power() const { return power_; }

 private:
  // Samples laid out and filtered at a time: one processing block.
  static constexpr int kChunk = 2048;

  void FilterChunk(std::span<float> samples, float powerKeep, float powerGain, LmsOutput output);

  std::array<float, kLineSize> line_{};
  uint8_t read_ = 0;  // byte indices: the ring wraps by itself
  uint8_t write_ = 0;
  // The sums take whole groups of kLanes taps (256 is a whole number of
  // groups); past taps_ the coefficients stay zero and the mask is zero, so
  // the extra products add nothing.
  alignas(64) std::array<float, kLineSize> coeffs_{};
  alignas(64) std::array<float, kLineSize> mask_{};  // 1 for j < taps_, else 0
  // d, newest first: a chunk of n samples fills [kChunk - n, kChunk), the
  // taps_ values before it are kept from kChunk on.
  alignas(64) std::array<float, kChunk + kLineSize> delayed_{};
  float pendingGain_ = 0.0f;  // g of the last sample, applied with the next
  int taps_ = 1;
  int groups_ = 1;  // groups of kLanes taps the sums take
  float power_ = kInitialPower;
  float mu_ = 0.0f;
};

}  // namespace sonarch
