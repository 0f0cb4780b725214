#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace sonarch {

// Engine error codes; the numbers appear in the error box the operator sees.
enum class ErrorKind : uint8_t {
  kNone = 0,
  kDeviceOpen = 1,   // device open, rate probe
  kStreamStart = 2,  // capture start, wave file set-up
  kCaptureClose = 4,
  kPlaybackClose = 5,
  kTimer = 9,
  kMidi = 10,
  kMixerOpen = 12,
  kMixerControl = 13,
  kMemory = 14,
  kThreadEvent = 15,
  kThreadCreate = 16,
  kInputFile = 17,
  kOutputFile = 18,
  kCallOrder = 19,  // an internal fault: operations called in the wrong order
};

struct EngineErrorState {
  ErrorKind kind = ErrorKind::kNone;
  std::string text;     // at most 200 characters
  int32_t mmCode = 0;   // the device layer's result code
  int32_t winCode = 0;  // the operating system's errno at the time
};

// The first error wins: later errors are dropped until the state is cleared
// after the operator has been told. Whether an error is set is read without a
// lock, since the processing thread asks before every batch.
class EngineError {
 public:
  // Returns true when this call recorded the error.
  bool Record(ErrorKind kind, std::string_view text, int32_t mmCode = 0, int32_t winCode = 0);
  [[nodiscard]] bool IsSet() const { return set_.load(std::memory_order_acquire); }
  [[nodiscard]] EngineErrorState Get() const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  EngineErrorState state_;
  std::atomic<bool> set_{false};
};

// The text of the engine's error box.
std::string FormatErrorBox(const EngineErrorState& error);

inline constexpr std::string_view kErrorBoxTitle = "Veltrane Sonarch Processing Engine";

}  // namespace sonarch
