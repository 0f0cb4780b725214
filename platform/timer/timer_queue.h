#pragma once

#include <chrono>
#include <optional>
#include <vector>

#include "platform/timer/timer_service.h"

namespace sonarch {

// The pending timers of a TimerService, ordered by when they are due; timers
// due at the same moment run in the order they were started.
class TimerQueue {
 public:
  using Clock = std::chrono::steady_clock;

  TimerService::Id Add(Clock::time_point due, std::chrono::milliseconds period,
                       TimerService::Callback callback);
  void Remove(TimerService::Id id);
  [[nodiscard]] std::optional<Clock::time_point> NextDue() const;

  // Takes the earliest timer due at or before `now`; a periodic one is put
  // back one period later.
  struct Due {
    TimerService::Id id;
    TimerService::Callback callback;
  };
  [[nodiscard]] std::optional<Due> TakeDue(Clock::time_point now);

 private:
  struct Entry {
    TimerService::Id id;
    uint64_t order;  // ties between equal due times
    Clock::time_point due;
    std::chrono::milliseconds period;  // zero: one-shot
    TimerService::Callback callback;
  };
  std::vector<Entry> entries_;
  TimerService::Id nextId_ = 1;
  uint64_t nextOrder_ = 0;
};

}  // namespace sonarch
