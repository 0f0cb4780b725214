/*
 * Checks that ScopedDenormalFlush turns flush-to-zero on only while it lives: halving the smallest
 * normal float gives a subnormal before and after the scope, and zero inside it.
 */
#include "engine/dsp/denormal_flush.h"

#include <gtest/gtest.h>

#include <limits>

namespace sonarch {
namespace {

float HalfOf(float x) {
  volatile float v = x;  // keep the arithmetic at run time
  return v * 0.5f;
}

TEST(ScopedDenormalFlush, FlushesWhileAliveAndRestoresAfter) {
  if (!ScopedDenormalFlush::Supported()) GTEST_SKIP() << "no flush-to-zero mode on this machine";
  constexpr float kSmallest = std::numeric_limits<float>::min();
  ASSERT_NE(HalfOf(kSmallest), 0.0f);
  {
    const ScopedDenormalFlush flush;
    EXPECT_EQ(HalfOf(kSmallest), 0.0f);
  }
  EXPECT_NE(HalfOf(kSmallest), 0.0f);
}

}  // namespace
}  // namespace sonarch
