#pragma once

#include "platform/timer/timer_queue.h"

namespace sonarch {

// Timers on a clock that only moves when told to: callbacks run inside
// Advance, at the moment they fall due, in time order.
class ManualClock final : public TimerService {
 public:
  Id StartPeriodic(std::chrono::milliseconds period, Callback callback) override;
  Id StartOnce(std::chrono::milliseconds delay, Callback callback) override;
  void Cancel(Id id) override { queue_.Remove(id); }

  void Advance(std::chrono::milliseconds by);
  [[nodiscard]] std::chrono::milliseconds Now() const override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(now_ -
                                                                 TimerQueue::Clock::time_point{});
  }

 private:
  TimerQueue queue_;
  TimerQueue::Clock::time_point now_{};
};

}  // namespace sonarch
