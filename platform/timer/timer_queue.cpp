#include "platform/timer/timer_queue.h"

#include <algorithm>

namespace sonarch {

TimerService::Id TimerQueue::Add(Clock::time_point due, std::chrono::milliseconds period,
                                 TimerService::Callback callback) {
  const TimerService::Id id = nextId_++;
  if (nextId_ == 0) nextId_ = 1;
  entries_.push_back({id, nextOrder_++, due, period, std::move(callback)});
  return id;
}

void TimerQueue::Remove(TimerService::Id id) {
  std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
}

std::optional<TimerQueue::Clock::time_point> TimerQueue::NextDue() const {
  if (entries_.empty()) return std::nullopt;
  return std::ranges::min(entries_, {}, [](const Entry& e) { return std::pair(e.due, e.order); })
      .due;
}

std::optional<TimerQueue::Due> TimerQueue::TakeDue(Clock::time_point now) {
  const auto first = std::ranges::min_element(
      entries_, {}, [](const Entry& e) { return std::pair(e.due, e.order); });
  if (first == entries_.end() || first->due > now) return std::nullopt;
  if (first->period.count() > 0) {
    first->due += first->period;
    first->order = nextOrder_++;
    return Due{first->id, first->callback};
  }
  Due due{first->id, std::move(first->callback)};
  entries_.erase(first);
  return due;
}

}  // namespace sonarch
