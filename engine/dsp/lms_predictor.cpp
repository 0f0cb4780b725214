/*
 * Filter cuts the samples into chunks of at most kChunk, and FilterChunk lays each chunk's delayed
 * input out newest first behind the history kept from the last chunk, then runs the normalised LMS
 * recurrence with each sample's coefficient update folded into the next prediction. Ring,
 * coefficients, history, power and pending gain all persist between calls. Reset sets taps, delay
 * and step; before it, mu is 0 and nothing adapts.
 */
#include "engine/dsp/lms_predictor.h"

#include <algorithm>

#include "engine/dsp/simd_clones.h"

namespace sonarch {

namespace {

// Adds the lanes pairwise down to one, in the same order on every processor.
inline float SumLanes(float (&lanes)[LmsPredictor::kLanes]) {
  static_assert(LmsPredictor::kLanes == 16);
#pragma omp simd
  for (int l = 0; l < 8; ++l) lanes[l] += lanes[l + 8];
#pragma omp simd
  for (int l = 0; l < 4; ++l) lanes[l] += lanes[l + 4];
  return (lanes[0] + lanes[2]) + (lanes[1] + lanes[3]);
}

}  // namespace

void LmsPredictor::Reset(const LmsMember& member) {
  line_.fill(0.0f);
  read_ = 0;
  // Write starts `delay` ahead of read, so each read returns the sample written delay samples
  // earlier; a delay of 0 makes them meet and each read returns the sample written 256 earlier.
  write_ = member.delay;
  taps_ = member.order + 1;
  // Example: 25 taps give (25 + 15) / 16 = 2 groups, 32 products of which the last 7 are masked to
  // nothing.
  groups_ = (taps_ + kLanes - 1) / kLanes;
  coeffs_.fill(0.0f);
  for (int j = 0; j < kLineSize; ++j) mask_[j] = j < taps_ ? 1.0f : 0.0f;
  delayed_.fill(0.0f);
  pendingGain_ = 0.0f;
  power_ = kInitialPower;
  mu_ = member.mu;
}

void LmsPredictor::Filter(std::span<float> samples, float powerKeep, float powerGain,
                          LmsOutput output) {
  while (!samples.empty()) {
    // delayed_ holds only kChunk new samples before its history, so longer spans are split.
    const std::size_t n = std::min<std::size_t>(samples.size(), kChunk);
    FilterChunk(samples.first(n), powerKeep, powerGain, output);
    samples = samples.subspan(n);
  }
}

SONARCH_SIMD_CLONES
void LmsPredictor::FilterChunk(std::span<float> samples, float powerKeep, float powerGain,
                               LmsOutput output) {
  const int count = static_cast<int>(samples.size());
  // Slot newest[count - 1 - n] holds d(n), so d(n - j) sits j slots further on, reaching into the
  // kept history past kChunk.
  float* const newest = &delayed_[kChunk - count];
  uint8_t read = read_;
  uint8_t write = write_;
  for (int n = 0; n < count; ++n) {
    newest[count - 1 - n] = line_[read++];
    line_[write++] = samples[n];
  }
  read_ = read;
  write_ = write;

  float* const c = coeffs_.data();
  const float* const m = mask_.data();
  // Locals, so the coefficient stores cannot make the compiler reload them.
  const int groups = groups_;
  const float mu = mu_;
  float power = power_;
  float g = pendingGain_;
  for (int n = 0; n < count; ++n) {
    const float* const u = newest + (count - 1 - n);  // u(n)
    const float* const previous = u + 1;              // u(n-1)
    float sumCu[kLanes] = {};
    float sumUu[kLanes] = {};
    for (int group = 0; group < groups; ++group) {
      const int j0 = group * kLanes;
#pragma omp simd
      for (int l = 0; l < kLanes; ++l) {
        const int j = j0 + l;
        // Masking the update term keeps coefficients beyond taps_ at zero.
        const float w = m[j] * previous[j];
        sumCu[l] += c[j] * u[j];
        sumUu[l] += w * u[j];
        c[j] += g * w;
      }
    }
    // sumCu uses coefficients still missing the previous sample's update; adding g times sumUu
    // supplies it, since c gains g * u(n-1) in this same loop.
    const float y = SumLanes(sumCu) + g * SumLanes(sumUu);

    const float d = u[0];
    // The power follows the delayed input d, not the sample s being predicted.
    power = power * powerKeep + d * d * powerGain;
    if (power < kPowerFloor) power = kPowerFloor;
    const float s = samples[n];
    const float e = s - y;
    // This gain is applied by the next sample's loop, or by the next chunk through pendingGain_.
    g = e * (mu / power);
    // kInputLessError yields s - e, which equals y only up to float rounding.
    samples[n] = output == LmsOutput::kPrediction ? y : output == LmsOutput::kError ? e : s - e;
  }
  power_ = power;
  pendingGain_ = g;
  // The newest taps_ values become the history of the next chunk.
  std::copy_backward(newest, newest + taps_, delayed_.begin() + kChunk + taps_);
}

}  // namespace sonarch
