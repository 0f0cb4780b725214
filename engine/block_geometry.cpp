/*
 * Derives the prequeue depth from the rate and BufferTime. The rate is first divided by kBlockSize
 * as an integer: 8000 Hz at 0.5 s gives 3 * 0.5 + 2 = 3.5, so 3 buffers, or 5277 samples, about
 * 660 ms.
 */
#include "engine/block_geometry.h"

#include <algorithm>
#include <cmath>

namespace sonarch {

int PrequeueCount(uint32_t sampleRate, float bufferTime) {
  const auto blocksPerSecond = static_cast<float>(sampleRate / kBlockSize);
  const int count = static_cast<int>(blocksPerSecond * bufferTime + 2.0f);
  return std::clamp(count, 0, kMaxPrequeue);
}

int PlaybackLatencyMs(uint32_t sampleRate, float bufferTime) {
  const double samples = static_cast<double>(PrequeueCount(sampleRate, bufferTime)) * kNewSamples;
  return static_cast<int>(std::lround(samples * 1000.0 / sampleRate));
}

}  // namespace sonarch
