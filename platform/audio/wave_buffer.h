#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

namespace sonarch {

// A buffer handed to a wave stream. The caller owns the storage; the stream
// fills (capture) or plays (playback) the first `length` bytes, then sets
// `done` and clears `queued`.
struct WaveBuffer {
  std::span<uint8_t> data;
  std::size_t length = 0;
  std::atomic<bool> done{false};
  std::atomic<bool> queued{false};
};

}  // namespace sonarch
