#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace sonarch {

// Periodic and one-shot timers. Callbacks run on the service's own thread
// (or inside ManualClock::Advance) one at a time and must not block; they may
// start and cancel timers themselves.
class TimerService {
 public:
  using Id = uint32_t;  // 0 = no timer
  using Callback = std::function<void()>;

  virtual ~TimerService() = default;
  // The first call comes one period after the start. period > 0.
  virtual Id StartPeriodic(std::chrono::milliseconds period, Callback callback) = 0;
  virtual Id StartOnce(std::chrono::milliseconds delay, Callback callback) = 0;
  // Once Cancel returns the callback will not start again; unless called from
  // a callback, it also waits for a call of that timer in progress.
  virtual void Cancel(Id id) = 0;
  // The service's own clock: time since it was made.
  [[nodiscard]] virtual std::chrono::milliseconds Now() const = 0;
};

}  // namespace sonarch
