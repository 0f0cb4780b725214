#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/buffer_queue.h"

namespace sonarch {

// Result codes of the wave layer; the engine shows them as the device's error code.
enum class WaveResult : int32_t {
  kOk = 0,
  kError = 1,       // unspecified failure
  kBadDevice = 2,   // no such device
  kAllocated = 4,   // device busy
  kBadFormat = 32,  // the device does not accept the format
};

struct WaveStatus {
  WaveResult code = WaveResult::kOk;
  std::string text;      // the device's own description of the failure
  int32_t hostCode = 0;  // the sound system's own error number, when it gave one
  [[nodiscard]] bool Ok() const { return code == WaveResult::kOk; }
};

enum class WaveDirection { kCapture, kPlayback };

// How a capture stream tells about completed buffers. Both reach the same
// handler here; the setting that records the accepted mode is kept because
// operators' settings files carry it.
enum class CaptureNotify { kEvent, kCallback };

// Mono PCM; 16-bit signed or 8-bit unsigned samples.
struct WaveFormat {
  uint32_t sampleRate = 11024;
  uint16_t bitsPerSample = 16;
  CaptureNotify notify = CaptureNotify::kEvent;
  [[nodiscard]] uint32_t BytesPerSample() const { return bitsPerSample / 8u; }
};

// One open direction of a sound card. Buffers are filled (capture) or played
// (playback) in the order they are added. A capture stream starts stopped; a
// playback stream plays whatever is queued until it is paused.
class WaveStream {
 public:
  virtual ~WaveStream() = default;
  WaveStream() = default;
  WaveStream(const WaveStream&) = delete;
  WaveStream& operator=(const WaveStream&) = delete;

  [[nodiscard]] WaveStatus Add(WaveBuffer& buffer);
  // Capture: start recording. Playback: resume after Stop.
  virtual WaveStatus Start() = 0;
  // Capture: stop recording. Playback: pause; queued buffers wait.
  virtual WaveStatus Stop() = 0;
  // Stop, and give every queued buffer back marked done.
  virtual WaveStatus Reset() = 0;

 protected:
  BufferQueue queue_;
};

// A source of sound cards: the real one and the virtual one.
class WaveDevices {
 public:
  virtual ~WaveDevices() = default;
  [[nodiscard]] virtual std::vector<std::string> DeviceNames() const = 0;
  // Opens `device` (empty: the default device). `onDone` runs on the device's
  // thread for every completed buffer; it must not block.
  virtual WaveStatus Open(std::string_view device, WaveDirection direction,
                          const WaveFormat& format, BufferQueue::DoneHandler onDone,
                          std::unique_ptr<WaveStream>& stream) = 0;
};

}  // namespace sonarch
