#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/wave_buffer.h"
#include "platform/audio/wave_device.h"

namespace sonarch {

// Plays one clip of mono samples at a time, asynchronously, on a playback
// stream of its own, open from Play to the next Play or Stop (the device's
// thread, which learns of the end, cannot close it). A new clip replaces the
// one playing. The stream keeps a small ring of buffers queued
// and refills each as it finishes, on the device's thread.
class ClipPlayer {
 public:
  // Runs once when the clip has played out or was replaced by another clip,
  // on the device's thread or the caller's; never after Stop has returned.
  using Ended = std::function<void()>;
  static constexpr std::size_t kBufferFrames = 1024;
  static constexpr std::size_t kBufferCount = 4;

  explicit ClipPlayer(WaveDevices& devices);
  ~ClipPlayer() { Stop(); }
  ClipPlayer(const ClipPlayer&) = delete;
  ClipPlayer& operator=(const ClipPlayer&) = delete;

  // Starts `samples` (16-bit) at `sampleRate` on `device` (empty: the
  // default card). On failure (an empty clip too) nothing plays; a clip that
  // was playing has ended either way.
  [[nodiscard]] WaveStatus Play(std::string_view device, std::vector<int16_t> samples,
                                uint32_t sampleRate, Ended ended);
  // Silences and closes the stream; the clip's Ended does not run. Call it
  // when done, so the sound card is free for others.
  void Stop();
  [[nodiscard]] bool Playing() const { return playing_.load(); }

 private:
  // Device thread: the next part of the clip into `buffer`, or the end.
  void Refill(WaveBuffer& buffer);
  [[nodiscard]] bool Fill(WaveBuffer& buffer);
  // Stops and hands back the clip's Ended, which the caller runs (or drops).
  Ended Halt();

  WaveDevices& devices_;
  std::mutex mutex_;  // the caller's side: Play and Stop
  std::vector<int16_t> samples_;
  std::size_t next_ = 0;  // first sample not yet queued; device thread once started
  std::atomic<int> queued_{0};
  std::atomic<bool> halting_{false};
  std::atomic<bool> playing_{false};
  Ended ended_;
  std::array<std::array<uint8_t, 2 * kBufferFrames>, kBufferCount> data_{};
  std::array<WaveBuffer, kBufferCount> buffers_;
  std::unique_ptr<WaveStream> stream_;
};

}  // namespace sonarch
