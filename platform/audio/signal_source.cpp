#include "platform/audio/signal_source.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sonarch {

void SilenceSource::Read(std::span<int16_t> out) {
  std::ranges::fill(out, int16_t{0});
}

ToneSource::ToneSource(double frequencyHz, double amplitude, uint32_t sampleRate)
    : step_(2.0 * std::numbers::pi * frequencyHz / sampleRate), amplitude_(amplitude) {}

void ToneSource::Read(std::span<int16_t> out) {
  for (int16_t& sample : out) {
    sample = static_cast<int16_t>(std::lround(amplitude_ * std::sin(phase_)));
    phase_ = std::fmod(phase_ + step_, 2.0 * std::numbers::pi);
  }
}

RecordingSource::RecordingSource(std::vector<int16_t> samples, bool loop)
    : samples_(std::move(samples)), loop_(loop) {}

void RecordingSource::Read(std::span<int16_t> out) {
  for (int16_t& sample : out) {
    if (position_ == samples_.size() && loop_) position_ = 0;
    sample = position_ < samples_.size() ? samples_[position_++] : int16_t{0};
  }
}

}  // namespace sonarch
