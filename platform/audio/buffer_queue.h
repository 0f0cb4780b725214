#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/audio/wave_buffer.h"

namespace sonarch {

// The buffers a stream holds, in the order they were added. One thread adds
// (the engine), one thread moves audio (the device callback); neither takes a
// lock, so the device callback never waits on the engine.
class BufferQueue {
 public:
  static constexpr std::size_t kCapacity = 64;
  using DoneHandler = std::function<void(WaveBuffer&)>;

  void SetDoneHandler(DoneHandler handler) { onDone_ = std::move(handler); }

  // Producer side. Returns false when the queue is full or the buffer is already queued.
  [[nodiscard]] bool Push(WaveBuffer& buffer);

  // Consumer side, capture: copies bytes into the queued buffers, completing
  // each one as it fills. Returns the bytes taken; the rest had no buffer.
  std::size_t Fill(const uint8_t* source, std::size_t bytes);

  // Consumer side, playback: copies queued audio out, completing each buffer
  // as it empties. Returns the bytes produced.
  std::size_t Drain(uint8_t* target, std::size_t bytes);

  // Completes every queued buffer at once. Only while no consumer runs.
  void ReturnAll();

  [[nodiscard]] bool Empty() const { return head_.load() == tail_.load(); }

 private:
  WaveBuffer* Front() const;
  void CompleteFront();

  std::array<WaveBuffer*, kCapacity> ring_{};
  std::atomic<std::size_t> head_{0};  // next to consume
  std::atomic<std::size_t> tail_{0};  // next free slot
  std::size_t offset_ = 0;            // bytes done in the front buffer (consumer only)
  DoneHandler onDone_;
};

}  // namespace sonarch
