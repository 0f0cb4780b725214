#include "tones/ctcss_standard_detector.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sonarch {
namespace {

constexpr float kDecimatedRate = 1100.0f;  // Hz, well above twice the highest tone
constexpr float kWindowSeconds = 0.16f;
constexpr float kHopSeconds = 0.04f;
constexpr float kInputScale = 16.0f;    // fractions of a 16-bit step kept by the integrators
constexpr float kMinAmplitude = 30.0f;  // on the 16-bit scale, about -60 dBFS
constexpr float kApartHz = 25.0f;       // outside the window's main lobe
constexpr float kOverOthers = 20.0f;    // 13 dB over the mean of the tones further away
constexpr float kShareOfGap = 0.2f;     // of the way to the nearest other tone
constexpr float kShareOfTone = 0.01f;   // and never more than 1 %
constexpr float kSteady = 1.4f * 1.4f;  // power ratio of two looks at a steady tone
constexpr float kEnded = 0.5f;          // level against the tone's best look
constexpr int kLooksToStart = 2;
constexpr int kLooksToEnd = 2;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

}  // namespace

void CtcssStandardDetector::Reset(uint32_t sampleRate, std::span<const float, 50> tones) {
  decimation_ =
      std::max(1, static_cast<int>(std::lround(static_cast<float>(sampleRate) / kDecimatedRate)));
  decimatedRate_ = static_cast<float>(sampleRate) / static_cast<float>(decimation_);
  window_ = std::min(static_cast<int>(std::lround(decimatedRate_ * kWindowSeconds)),
                     static_cast<int>(kRing));
  hop_ = std::max(1, static_cast<int>(std::lround(decimatedRate_ * kHopSeconds)));
  combGain_ = static_cast<float>(std::pow(static_cast<double>(decimation_), kOrder)) * kInputScale;
  windowSum_ = 0.0f;
  for (int n = 0; n < window_; ++n) {
    const float x = kTwoPi * static_cast<float>(n) / static_cast<float>(window_ - 1);
    windowShape_[static_cast<std::size_t>(n)] =
        0.42f - 0.5f * std::cos(x) + 0.08f * std::cos(2 * x);
    windowSum_ += windowShape_[static_cast<std::size_t>(n)];
  }
  for (std::size_t i = 0; i < kTones; ++i) {
    hz_[i] = tones[i];
    const float below = i > 0 ? tones[i] - tones[i - 1] : tones[i];
    const float above = i + 1 < kTones ? tones[i + 1] - tones[i] : tones[i];
    tolerance_[i] = std::min(kShareOfGap * std::min(below, above), kShareOfTone * tones[i]);
    const float omega = kTwoPi * tones[i] / decimatedRate_;
    coefficient_[i] = 2.0f * std::cos(omega);
    oneStep_[i] = std::polar(1.0f, -omega);
    toDft_[i] = std::polar(1.0f, -omega * static_cast<float>(window_ - 1));
    hopTurn_[i] = omega * static_cast<float>(hop_);
  }
  integrator_.fill(0);
  comb_.fill(0);
  phase_ = 0;
  ring_.fill(0.0f);
  written_ = 0;
  sinceLook_ = 0;
  haveLast_ = false;
  candidate_ = kNone;
  run_ = 0;
  reported_ = kNone;
  missing_ = 0;
  reportedLevel_ = 0.0f;
}

uint8_t CtcssStandardDetector::Feed(std::span<const float> samples) {
  for (const float x : samples) {
    auto v = static_cast<uint64_t>(static_cast<int64_t>(std::lround(x * kInputScale)));
    for (uint64_t& stage : integrator_) {
      stage += v;
      v = stage;
    }
    if (++phase_ < decimation_) continue;
    phase_ = 0;
    for (uint64_t& previous : comb_) {
      const uint64_t in = v;
      v -= previous;
      previous = in;
    }
    Push(static_cast<float>(static_cast<int64_t>(v)) / combGain_);
  }
  return reported_;
}

void CtcssStandardDetector::Push(float x) {
  ring_[written_ % kRing] = x;
  ++written_;
  if (++sinceLook_ < hop_ || written_ < static_cast<std::size_t>(window_)) return;
  sinceLook_ = 0;
  Look();
}

void CtcssStandardDetector::Look() {
  const auto length = static_cast<std::size_t>(window_);
  const std::size_t first = written_ - length;
  for (std::size_t n = 0; n < length; ++n)
    windowed_[n] = windowShape_[n] * ring_[(first + n) % kRing];
  // All tones advance together, sample by sample: independent lanes.
  std::array<float, kTones> s1{};
  std::array<float, kTones> s2{};
  for (std::size_t n = 0; n < length; ++n) {
    const float x = windowed_[n];
    for (std::size_t i = 0; i < kTones; ++i) {
      const float s = x + coefficient_[i] * s1[i] - s2[i];
      s2[i] = s1[i];
      s1[i] = s;
    }
  }
  std::array<std::complex<float>, kTones> transform{};
  for (std::size_t i = 0; i < kTones; ++i) transform[i] = toDft_[i] * (s1[i] - oneStep_[i] * s2[i]);

  const auto level = [&](uint8_t tone) { return 2.0f * std::abs(transform[tone]) / windowSum_; };
  uint8_t seen = Candidate(transform);
  if (reported_ != kNone) {
    const float now = level(reported_);
    reportedLevel_ = std::max(reportedLevel_, now);
    if (seen == reported_ && now < kEnded * reportedLevel_) seen = kNone;
  }
  last_ = transform;
  haveLast_ = true;

  run_ = seen == candidate_ ? run_ + 1 : 1;
  candidate_ = seen;
  if (seen != kNone && seen != reported_ && run_ >= kLooksToStart) {
    reported_ = seen;
    reportedLevel_ = level(seen);
    missing_ = 0;
  } else if (seen == reported_) {
    missing_ = 0;
  } else if (++missing_ >= kLooksToEnd) {
    reported_ = kNone;
  }
}

uint8_t CtcssStandardDetector::Candidate(
    const std::array<std::complex<float>, kTones>& transform) const {
  std::size_t best = 0;
  for (std::size_t i = 1; i < kTones; ++i) {
    if (std::norm(transform[i]) > std::norm(transform[best])) best = i;
  }
  const float power = std::norm(transform[best]);
  if (2.0f * std::sqrt(power) / windowSum_ < kMinAmplitude || !haveLast_) return kNone;

  float others = 0.0f;
  int count = 0;
  for (std::size_t i = 0; i < kTones; ++i) {
    if (std::fabs(hz_[i] - hz_[best]) > kApartHz) {
      others += std::norm(transform[i]);
      ++count;
    }
  }
  if (count > 0 && power < kOverOthers * others / static_cast<float>(count)) return kNone;

  // While a tone fills the window its level climbs, and the phase it turns
  // between looks says little about its frequency.
  const float before = std::norm(last_[best]);
  if (power > kSteady * before || before > kSteady * power) return kNone;

  // A tone at omega + d turns by (omega + d) * hop from one look to the next.
  const float turned = std::arg(transform[best] * std::conj(last_[best]));
  const float d = std::remainder(turned - hopTurn_[best], kTwoPi);
  const float hz = hz_[best] + d * decimatedRate_ / (kTwoPi * static_cast<float>(hop_));
  std::size_t nearest = best;
  for (std::size_t i = best >= 3 ? best - 3 : 0; i < std::min(best + 4, kTones); ++i) {
    if (std::fabs(hz - hz_[i]) < std::fabs(hz - hz_[nearest])) nearest = i;
  }
  if (std::fabs(hz - hz_[nearest]) > tolerance_[nearest]) return kNone;
  return static_cast<uint8_t>(nearest);
}

}  // namespace sonarch
