/*
 * Divides by at least 32768, so every block is scaled, never by more than 32766 / 32768.
 */
#include "engine/dsp/block_limiter.h"

#include <algorithm>

#include "tones/analysis_frame.h"

namespace sonarch {

void BlockLimit(float* im) {
  float largest = 32767.0f;
  float smallest = -32768.0f;
  for (int i = 0; i < kBlockSize; ++i) {
    largest = std::max(largest, im[i]);
    smallest = std::min(smallest, im[i]);
  }
  // A peak of 40000 gives a factor of 32766 / 40000, about 0.819.
  const float factor = 32766.0f / std::max(largest, -smallest);
  for (int i = 0; i < kBlockSize; ++i) im[i] *= factor;
}

}  // namespace sonarch
