/*
 * Tests two timer services. The first is a manual clock that fires timers only inside Advance. Its
 * tests check exact firing times and order, and timers that callbacks start and cancel. The second
 * is a real timer thread, checked only for order, counts, and that Cancel from another thread
 * waits for a running callback. The ThreadTimer fixture collects callback names under a mutex and
 * signals a condition variable, so the test thread can wait for a count with a bound.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "platform/timer/manual_clock.h"
#include "platform/timer/thread_timer.h"

namespace sonarch {
namespace {

using std::chrono::milliseconds;

// What fired, and when on the manual clock.
struct Firing {
  std::string name;
  long long atMs;
  bool operator==(const Firing&) const = default;
};

TEST(ManualClock, TimersFireInTimeOrderThenStartOrder) {
  ManualClock clock;
  std::vector<Firing> fired;
  // Each callback copies its name and holds the vector and clock by reference, so it records the
  // clock's time at the moment it fires.
  const auto record = [&](std::string name) {
    return [&fired, &clock, name] { fired.push_back({name, clock.Now().count()}); };
  };
  // The returned ids are dropped because none of these timers is cancelled.
  static_cast<void>(clock.StartPeriodic(milliseconds(55), record("step")));
  static_cast<void>(clock.StartOnce(milliseconds(110), record("b")));
  static_cast<void>(clock.StartOnce(milliseconds(66), record("a")));
  static_cast<void>(clock.StartOnce(milliseconds(110), record("c")));

  // Within 120 ms the 55 ms periodic fires at 55 and 110 but not at 165, so it appears twice.
  clock.Advance(milliseconds(120));

  // At 110 the periodic step was re-armed (at 55) before b and c were started.
  const std::vector<Firing> expected = {
      {"step", 55}, {"a", 66}, {"b", 110}, {"c", 110}, {"step", 110}};
  EXPECT_EQ(fired, expected);
  EXPECT_EQ(clock.Now(), milliseconds(120));
}

TEST(ManualClock, CallbacksStartAndCancelTimers) {
  ManualClock clock;
  std::vector<Firing> fired;
  // The id is declared before StartPeriodic so the lambda captures it by reference and reads the
  // assigned value when it fires.
  TimerService::Id periodic = 0;
  int steps = 0;
  periodic = clock.StartPeriodic(milliseconds(10), [&] {
    fired.push_back({"step", clock.Now().count()});
    // Cancelling from inside its own callback does not stop the rest of that callback, so the
    // third step still starts its 4 ms one-shot, which fires at 34; nothing fires after that up to
    // 100.
    if (++steps == 3) clock.Cancel(periodic);
    static_cast<void>(clock.StartOnce(milliseconds(4), [&] {
      fired.push_back({"interval", clock.Now().count()});
    }));
  });

  clock.Advance(milliseconds(100));

  const std::vector<Firing> expected = {{"step", 10},     {"interval", 14}, {"step", 20},
                                        {"interval", 24}, {"step", 30},     {"interval", 34}};
  EXPECT_EQ(fired, expected);
}

TEST(ManualClock, CancelledOneShotNeverFires) {
  ManualClock clock;
  bool fired = false;
  const TimerService::Id id = clock.StartOnce(milliseconds(5), [&] { fired = true; });
  clock.Cancel(id);
  clock.Advance(milliseconds(10));
  EXPECT_FALSE(fired);
}

// The real timer thread: only order and counts are checked, never durations.
class ThreadTimerTest : public ::testing::Test {
 protected:
  void Note(const std::string& name) {
    std::lock_guard lock(mutex_);
    fired_.push_back(name);
    changed_.notify_all();
  }
  // Returns false if fewer than count names arrive within ten seconds, so a stalled timer fails
  // the test instead of hanging it.
  bool WaitFor(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10),
                             [&] { return fired_.size() >= count; });
  }
  std::vector<std::string> Fired() {
    std::lock_guard lock(mutex_);
    return fired_;
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> fired_;
  // Declared last, the timer is destroyed first, before the mutex, condition variable and vector
  // that its callbacks use.
  ThreadTimer timer_;
};

TEST_F(ThreadTimerTest, OneShotsFireInDueOrder) {
  static_cast<void>(timer_.StartOnce(milliseconds(60), [&] { Note("late"); }));
  // Started second with a due time 59 ms earlier, this one must still fire first.
  static_cast<void>(timer_.StartOnce(milliseconds(1), [&] { Note("early"); }));
  ASSERT_TRUE(WaitFor(2));
  EXPECT_EQ(Fired(), (std::vector<std::string>{"early", "late"}));
}

TEST_F(ThreadTimerTest, PeriodicCancelledFromItsOwnCallbackStops) {
  TimerService::Id id = 0;
  int calls = 0;
  // The lock is held while StartPeriodic assigns id, so a callback due after 2 ms cannot read id
  // before the assignment completes.
  std::mutex idMutex;
  {
    std::lock_guard lock(idMutex);
    id = timer_.StartPeriodic(milliseconds(2), [&] {
      std::lock_guard inner(idMutex);
      if (++calls == 3) timer_.Cancel(id);
      Note("step");
    });
  }
  ASSERT_TRUE(WaitFor(3));
  // A further step would have come within a few periods.
  std::this_thread::sleep_for(milliseconds(30));
  EXPECT_EQ(Fired().size(), 3u);
}

TEST_F(ThreadTimerTest, CancelFromAnotherThreadWaitsForARunningCallback) {
  std::atomic<bool> released{false};
  std::atomic<bool> finished{false};
  const TimerService::Id id = timer_.StartOnce(milliseconds(1), [&] {
    Note("started");
    while (!released) std::this_thread::sleep_for(milliseconds(1));
    finished = true;
  });
  // This waits until the callback is running before Cancel is called.
  ASSERT_TRUE(WaitFor(1));
  std::thread release([&] {
    std::this_thread::sleep_for(milliseconds(20));
    released = true;
  });
  // The releasing thread sets the flag only after 20 ms, so finished being true shows that Cancel
  // blocked until the callback returned.
  timer_.Cancel(id);
  EXPECT_TRUE(finished);
  release.join();
}

}  // namespace
}  // namespace sonarch
