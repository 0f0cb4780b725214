#include "engine/block_geometry.h"

#include <algorithm>
#include <cmath>

namespace sonarch {

int FrequencyToBin(float hz, uint32_t sampleRate) {
  const float w = BinWidth(sampleRate);
  const float bin = (hz + w / 2.0f) / w;
  if (!(bin > 0.0f)) return 0;  // negative, zero or NaN
  if (bin >= static_cast<float>(kBins)) return kBins - 1;
  return static_cast<int>(bin);
}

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
