#include "tones/dtmf_standard_detector.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tones/dtmf_tones.h"

namespace sonarch {
namespace {

constexpr float kWindowSeconds = 0.0128f;
// A tone within 1.5 % + 2 Hz must pass and one 3.5 % off must not: the limit
// lies between, with room for the estimate's own error in noise.
constexpr float kFrequencyTolerance = 0.025f;
constexpr float kFrequencySlackHz = 1.0f;
constexpr float kGroupMargin = 6.3f;       // 8 dB over the next tone of the group
constexpr float kMinAmplitude = 30.0f;     // on the 16-bit scale, about -60 dBFS
constexpr float kMaxReverseTwist = 2.51f;  // high group up to 4 dB louder (power ratio)
constexpr float kMaxNormalTwist = 0.158f;  // or up to 8 dB weaker
constexpr float kMinShareOfEnergy = 0.5f;  // of the window's energy, in the two tones
constexpr int kWindowsToStart = 2;
constexpr int kWindowsToEnd = 2;

float Tone(std::size_t i) {
  return i < 4 ? kDtmfLowGroup[i] : kDtmfHighGroup[i - 4];
}

// The strongest and the second strongest of four powers.
struct Strongest {
  std::size_t index = 0;
  float power = 0.0f;
  float next = 0.0f;
};
Strongest Pick(const float* power) {
  Strongest s;
  for (std::size_t i = 0; i < 4; ++i) {
    if (power[i] > s.power) {
      s.next = s.power;
      s.power = power[i];
      s.index = i;
    } else {
      s.next = std::max(s.next, power[i]);
    }
  }
  return s;
}

}  // namespace

void DtmfStandardDetector::Reset(uint32_t sampleRate) {
  sampleRate_ = static_cast<float>(sampleRate);
  half_ = std::max(1, static_cast<int>(std::lround(sampleRate_ * kWindowSeconds / 2)));
  for (std::size_t i = 0; i < kTones; ++i) {
    omega_[i] = 2.0f * std::numbers::pi_v<float> * Tone(i) / sampleRate_;
    coefficient_[i] = 2.0f * std::cos(omega_[i]);
    oneStep_[i] = std::polar(1.0f, -omega_[i]);
    toDft_[i] = std::polar(1.0f, -omega_[i] * static_cast<float>(half_ - 1));
    halfTurn_[i] = std::polar(1.0f, -omega_[i] * static_cast<float>(half_));
  }
  s1_.fill(0.0f);
  s2_.fill(0.0f);
  position_ = 0;
  energy_ = 0.0f;
  candidate_ = -1;
  run_ = 0;
  held_ = -1;
  missing_ = 0;
}

DtmfDigits DtmfStandardDetector::Feed(std::span<const float> samples) {
  DtmfDigits found;
  for (const float x : samples) {
    for (std::size_t i = 0; i < kTones; ++i) {
      const float s = x + coefficient_[i] * s1_[i] - s2_[i];
      s2_[i] = s1_[i];
      s1_[i] = s;
    }
    energy_ += x * x;
    if (++position_ % half_ != 0) continue;
    if (position_ == half_) {
      // First half done: keep its transform, start the second from rest.
      for (std::size_t i = 0; i < kTones; ++i) {
        firstHalf_[i] = toDft_[i] * (s1_[i] - oneStep_[i] * s2_[i]);
        s1_[i] = s2_[i] = 0.0f;
      }
      continue;
    }
    const int index = Decide();
    if (index >= 0) found.toneHeard = true;
    Debounce(index, found);
    s1_.fill(0.0f);
    s2_.fill(0.0f);
    position_ = 0;
    energy_ = 0.0f;
  }
  if (held_ >= 0) found.toneHeard = true;
  return found;
}

int DtmfStandardDetector::Decide() {
  std::array<float, kTones> power{};
  std::array<float, kTones> offsetHz{};
  const float halfSamples = static_cast<float>(half_);
  for (std::size_t i = 0; i < kTones; ++i) {
    const std::complex<float> second = toDft_[i] * (s1_[i] - oneStep_[i] * s2_[i]);
    power[i] = std::norm(firstHalf_[i] + halfTurn_[i] * second);
    // A tone at omega + d turns by (omega + d) * half between the halves.
    const float turned = std::arg(second * std::conj(firstHalf_[i]));
    const float d =
        std::remainder(turned - omega_[i] * halfSamples, 2.0f * std::numbers::pi_v<float>);
    offsetHz[i] = d / halfSamples * sampleRate_ / (2.0f * std::numbers::pi_v<float>);
  }
  const Strongest low = Pick(power.data());
  const Strongest high = Pick(power.data() + 4);
  if (low.next * kGroupMargin > low.power || high.next * kGroupMargin > high.power) return -1;

  // A tone of amplitude A over n samples gives |X| = A n / 2.
  const float n = 2.0f * halfSamples;
  const float lowSquare = 4.0f * low.power / (n * n);
  const float highSquare = 4.0f * high.power / (n * n);
  constexpr float kMinSquare = kMinAmplitude * kMinAmplitude;
  if (lowSquare < kMinSquare || highSquare < kMinSquare) return -1;
  const float twist = highSquare / lowSquare;
  if (twist > kMaxReverseTwist || twist < kMaxNormalTwist) return -1;
  if ((lowSquare + highSquare) * n / 2.0f < kMinShareOfEnergy * energy_) return -1;

  const std::size_t lowTone = low.index;
  const std::size_t highTone = 4 + high.index;
  for (const std::size_t i : {lowTone, highTone}) {
    if (std::fabs(offsetHz[i]) > kFrequencyTolerance * Tone(i) + kFrequencySlackHz) return -1;
  }
  return static_cast<int>(low.index * 4 + high.index);
}

void DtmfStandardDetector::Debounce(int index, DtmfDigits& found) {
  run_ = index == candidate_ ? run_ + 1 : 1;
  candidate_ = index;
  if (index >= 0 && index != held_ && run_ >= kWindowsToStart) {
    held_ = index;
    missing_ = 0;
    if (found.count < DtmfDigits::kMax)
      found.digits[found.count++] = kDtmfDigits[static_cast<std::size_t>(index)];
    return;
  }
  if (index == held_) {
    missing_ = 0;
  } else if (++missing_ >= kWindowsToEnd) {
    held_ = -1;
  }
}

}  // namespace sonarch
