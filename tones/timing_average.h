#pragma once

#include <cstdint>

namespace sonarch {

// Running mean that follows a drifting speed: past Limit samples the history
// is folded into Keep samples of the current mean,
//   sum := Keep * sum / count, count := Keep.
template <uint8_t Limit, uint8_t Keep>
class RunningAverage {
 public:
  void Add(long double x) {
    sum_ += x;
    count_ += 1;
    if (count_ > Limit) {
      sum_ = Keep * sum_ / count_;
      count_ = Keep;
    }
  }
  void Clear() {
    sum_ = 0;
    count_ = 0;
  }
  // A mean without samples is 0; callers test Empty() where that matters.
  [[nodiscard]] long double Average() const { return count_ == 0 ? 0 : sum_ / count_; }
  [[nodiscard]] bool Empty() const { return count_ == 0; }
  [[nodiscard]] uint8_t Count() const { return count_; }
  [[nodiscard]] long double Sum() const { return sum_; }
  void Restore(long double sum, uint8_t count) {
    sum_ = sum;
    count_ = count;
  }

 private:
  long double sum_ = 0;
  uint8_t count_ = 0;
};

// Lengths of dots, dashes and gaps.
using TimingAverage = RunningAverage<32, 16>;
// Noise and signal levels of the receive detector.
using LevelAverage = RunningAverage<8, 4>;

}  // namespace sonarch
