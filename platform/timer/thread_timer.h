#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/timer/timer_queue.h"

namespace sonarch {

// Timers on one thread of their own, timed by steady_clock.
class ThreadTimer final : public TimerService {
 public:
  ThreadTimer();
  ~ThreadTimer() override;
  ThreadTimer(const ThreadTimer&) = delete;
  ThreadTimer& operator=(const ThreadTimer&) = delete;

  Id StartPeriodic(std::chrono::milliseconds period, Callback callback) override;
  Id StartOnce(std::chrono::milliseconds delay, Callback callback) override;
  void Cancel(Id id) override;
  [[nodiscard]] std::chrono::milliseconds Now() const override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(TimerQueue::Clock::now() -
                                                                 started_);
  }

 private:
  Id Start(std::chrono::milliseconds delay, std::chrono::milliseconds period, Callback callback);
  void Run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable callbackDone_;
  TimerQueue queue_;
  Id running_ = 0;  // the timer whose callback runs now
  bool stop_ = false;
  const TimerQueue::Clock::time_point started_ = TimerQueue::Clock::now();
  std::thread thread_;
};

}  // namespace sonarch
