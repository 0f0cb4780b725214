#include "platform/timer/thread_timer.h"

namespace sonarch {

ThreadTimer::ThreadTimer() : thread_([this] { Run(); }) {}

ThreadTimer::~ThreadTimer() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

TimerService::Id ThreadTimer::StartPeriodic(std::chrono::milliseconds period, Callback callback) {
  return Start(period, period, std::move(callback));
}

TimerService::Id ThreadTimer::StartOnce(std::chrono::milliseconds delay, Callback callback) {
  return Start(delay, std::chrono::milliseconds{0}, std::move(callback));
}

TimerService::Id ThreadTimer::Start(std::chrono::milliseconds delay,
                                    std::chrono::milliseconds period, Callback callback) {
  Id id = 0;
  {
    std::lock_guard lock(mutex_);
    id = queue_.Add(TimerQueue::Clock::now() + delay, period, std::move(callback));
  }
  wake_.notify_all();
  return id;
}

void ThreadTimer::Cancel(Id id) {
  if (id == 0) return;
  std::unique_lock lock(mutex_);
  queue_.Remove(id);
  if (std::this_thread::get_id() == thread_.get_id()) return;
  callbackDone_.wait(lock, [&] { return running_ != id; });
}

void ThreadTimer::Run() {
  std::unique_lock lock(mutex_);
  while (!stop_) {
    if (auto due = queue_.TakeDue(TimerQueue::Clock::now())) {
      running_ = due->id;
      lock.unlock();
      due->callback();
      lock.lock();
      running_ = 0;
      callbackDone_.notify_all();
      continue;
    }
    if (const auto next = queue_.NextDue()) {
      wake_.wait_until(lock, *next);
    } else {
      wake_.wait(lock);
    }
  }
}

}  // namespace sonarch
