#pragma once

#include <atomic>

namespace sonarch {

// Wakes one waiting thread; the signal stays set until a waiter takes it.
// Setting it takes no lock, so a device callback may set it.
class AutoResetEvent {
 public:
  void Set() {
    flag_.store(true, std::memory_order_release);
    flag_.notify_one();
  }
  void Wait() {
    while (!flag_.exchange(false, std::memory_order_acquire)) flag_.wait(false);
  }

 private:
  std::atomic<bool> flag_{false};
};

}  // namespace sonarch
