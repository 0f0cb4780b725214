#include "platform/timer/manual_clock.h"

namespace sonarch {

TimerService::Id ManualClock::StartPeriodic(std::chrono::milliseconds period, Callback callback) {
  return queue_.Add(now_ + period, period, std::move(callback));
}

TimerService::Id ManualClock::StartOnce(std::chrono::milliseconds delay, Callback callback) {
  return queue_.Add(now_ + delay, std::chrono::milliseconds{0}, std::move(callback));
}

void ManualClock::Advance(std::chrono::milliseconds by) {
  const auto end = now_ + by;
  for (;;) {
    const auto next = queue_.NextDue();
    if (!next || *next > end) break;
    now_ = std::max(now_, *next);
    if (auto due = queue_.TakeDue(now_)) due->callback();
  }
  now_ = end;
}

}  // namespace sonarch
