/*
 * On SSE builds the constructor saves MXCSR and sets flush-to-zero and denormals-are-zero, and the
 * destructor writes the saved word back; other builds do nothing.
 */
#include "engine/dsp/denormal_flush.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace sonarch {

#if defined(__SSE__)
namespace {
constexpr unsigned kFlushToZero = 0x8000;       // MXCSR bit 15
constexpr unsigned kDenormalsAreZero = 0x0040;  // MXCSR bit 6
}  // namespace

ScopedDenormalFlush::ScopedDenormalFlush() : saved_(_mm_getcsr()) {
  // OR-ing keeps the rounding mode and exception masks already in the saved word.
  _mm_setcsr(saved_ | kFlushToZero | kDenormalsAreZero);
}

ScopedDenormalFlush::~ScopedDenormalFlush() {
  _mm_setcsr(saved_);
}
#else
ScopedDenormalFlush::ScopedDenormalFlush() = default;
ScopedDenormalFlush::~ScopedDenormalFlush() = default;
#endif

}  // namespace sonarch
