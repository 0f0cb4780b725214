#pragma once

namespace sonarch {

// While alive, the calling thread flushes denormal results to zero and reads
// denormal operands as zero (FTZ and DAZ): decaying averages and filter tails
// otherwise slow the processing step down by orders of magnitude once they
// reach the denormal range. Restores the previous mode when it ends. Only x86
// has these modes; elsewhere it does nothing and Supported() says so.
class ScopedDenormalFlush {
 public:
  ScopedDenormalFlush();
  ~ScopedDenormalFlush();
  ScopedDenormalFlush(const ScopedDenormalFlush&) = delete;
  ScopedDenormalFlush& operator=(const ScopedDenormalFlush&) = delete;

  static constexpr bool Supported() {
#if defined(__SSE__)
    return true;
#else
    return false;
#endif
  }

 private:
  [[maybe_unused]] unsigned saved_ = 0;
};

}  // namespace sonarch
