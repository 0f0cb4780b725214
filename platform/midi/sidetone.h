#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "platform/audio/wave_buffer.h"
#include "platform/midi/note_output.h"

namespace sonarch {

// A sine at the note's pitch on a playback stream of its own, for machines
// without a synthesizer. Each note starts and ends with a raised-cosine ramp
// so keying does not click. The stream keeps a small ring of buffers queued
// and refills each one as it finishes playing, on the device's thread.
class Sidetone final : public NoteOutput {
 public:
  static constexpr uint32_t kSampleRate = 44100;
  static constexpr std::size_t kRampSamples = 220;  // 5 ms
  static constexpr std::size_t kBufferFrames = 64;  // the keying grain, 1.5 ms
  static constexpr std::size_t kBufferCount = 8;
  static constexpr float kFullScale = 16384.0f;  // at velocity 127: half the 16-bit range

  Sidetone();
  ~Sidetone() override = default;
  Sidetone(const Sidetone&) = delete;
  Sidetone& operator=(const Sidetone&) = delete;

  // Opens the playback stream (16-bit mono at kSampleRate) and starts it silent.
  [[nodiscard]] WaveStatus Open(WaveDevices& devices, std::string_view device);

  void ProgramChange(uint8_t) override {}
  void NoteOn(uint8_t note, uint8_t velocity) override;
  void NoteOff(uint8_t note, uint8_t velocity) override;
  void Reset() override { keyDown_.store(false, std::memory_order_relaxed); }

  // The device thread's work for one buffer: the next samples of the tone.
  void Render(std::span<int16_t> samples);

 private:
  void Refill(WaveBuffer& buffer);

  // Gain at each step of the ramp: 0.5 - 0.5 cos(pi i / kRampSamples).
  std::array<float, kRampSamples + 1> ramp_{};

  // Written by the caller's thread, read per buffer by the device thread.
  std::atomic<bool> keyDown_{false};
  std::atomic<uint8_t> note_{0};
  std::atomic<float> phaseStep_{0.0f};  // radians per sample
  std::atomic<float> amplitude_{0.0f};

  // Device thread only.
  double phase_ = 0.0;
  std::size_t rampPosition_ = 0;
  std::array<int16_t, kBufferFrames> scratch_{};

  std::array<std::array<uint8_t, 2 * kBufferFrames>, kBufferCount> data_{};
  std::array<WaveBuffer, kBufferCount> buffers_;
  std::unique_ptr<WaveStream> stream_;  // last: closed before the buffers go
};

}  // namespace sonarch
