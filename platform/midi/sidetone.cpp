/*
 * Builds the ramp table and ties each WaveBuffer to its own byte array when constructed; Open then
 * queues the whole ring silent on a paused stream and starts it. Note calls only store atomics.
 * Each finished buffer comes back through Refill on the device thread, which renders the next 64
 * samples from those atomics and queues the same buffer again.
 */
#include "platform/midi/sidetone.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace sonarch {

Sidetone::Sidetone() {
  // The loop includes kRampSamples, so ramp_[0] is 0, ramp_[110] is 0.5 and ramp_[220] is 1.
  for (std::size_t i = 0; i <= kRampSamples; ++i) {
    const double x = std::numbers::pi * static_cast<double>(i) / kRampSamples;
    ramp_[i] = static_cast<float>(0.5 - 0.5 * std::cos(x));
  }
  for (std::size_t i = 0; i < kBufferCount; ++i) {
    buffers_[i].data = data_[i];
    buffers_[i].length = data_[i].size();
  }
}

WaveStatus Sidetone::Open(WaveDevices& devices, std::string_view device) {
  const WaveFormat format{kSampleRate, 16, CaptureNotify::kCallback};
  WaveStatus status = devices.Open(
      device, WaveDirection::kPlayback, format, [this](WaveBuffer& done) { Refill(done); },
      stream_);
  if (!status.Ok()) return status;
  // Paused while the ring is queued, so the device thread never adds at the
  // same time as this one.
  if (status = stream_->Stop(); !status.Ok()) return status;
  for (WaveBuffer& buffer : buffers_) {
    // Zero samples are silence, so the ring plays quiet until Refill starts filling buffers.
    std::ranges::fill(buffer.data, uint8_t{0});
    if (status = stream_->Add(buffer); !status.Ok()) return status;
  }
  return stream_->Start();
}

void Sidetone::NoteOn(uint8_t note, uint8_t velocity) {
  const double step = 2.0 * std::numbers::pi * NoteFrequency(note) / kSampleRate;
  phaseStep_.store(static_cast<float>(step), std::memory_order_relaxed);
  amplitude_.store(kFullScale * static_cast<float>(velocity) / 127.0f, std::memory_order_relaxed);
  note_.store(note, std::memory_order_relaxed);
  // The release store comes last so that Render, loading keyDown_ with acquire, also sees the
  // pitch and amplitude stored before it.
  keyDown_.store(true, std::memory_order_release);
}

void Sidetone::NoteOff(uint8_t note, uint8_t /*velocity*/) {
  // Only the sounding note lets go of the key; a NoteOff for an older note that arrives after a
  // newer NoteOn is ignored.
  if (note == note_.load(std::memory_order_relaxed))
    keyDown_.store(false, std::memory_order_release);
}

void Sidetone::Render(std::span<int16_t> samples) {
  const bool down = keyDown_.load(std::memory_order_acquire);
  const double step = phaseStep_.load(std::memory_order_relaxed);
  const float amplitude = amplitude_.load(std::memory_order_relaxed);
  for (int16_t& sample : samples) {
    // The ramp moves one step per sample in the key's direction, so a full rise or fall takes 220
    // samples, about 5 ms at 44100 Hz.
    if (down && rampPosition_ < kRampSamples) ++rampPosition_;
    if (!down && rampPosition_ > 0) --rampPosition_;
    if (rampPosition_ == 0) {
      // Silent: the next note starts at phase 0.
      phase_ = 0.0;
      sample = 0;
      continue;
    }
    // y[n] = A g[n] sin(phi[n]), phi[n+1] = phi[n] + 2 pi f / fs.
    sample = static_cast<int16_t>(std::lrint(amplitude * ramp_[rampPosition_] * std::sin(phase_)));
    phase_ += step;
    // Wrapping keeps the phase below 2 pi, so sin stays accurate over long notes.
    if (phase_ >= 2.0 * std::numbers::pi) phase_ -= 2.0 * std::numbers::pi;
  }
}

void Sidetone::Refill(WaveBuffer& buffer) {
  Render(scratch_);
  // scratch_ holds 64 16-bit samples, 128 bytes, the size of each data_ array, so the copy fills
  // the buffer exactly.
  std::memcpy(buffer.data.data(), scratch_.data(), sizeof(scratch_));
  static_cast<void>(stream_->Add(buffer));
}

}  // namespace sonarch
