#include "engine/block_geometry.h"

#include <algorithm>

namespace sonarch {

int PrequeueCount(uint32_t sampleRate, float bufferTime) {
  const auto blocksPerSecond = static_cast<float>(sampleRate / kBlockSize);
  const int count = static_cast<int>(blocksPerSecond * bufferTime + 2.0f);
  return std::clamp(count, 0, kMaxPrequeue);
}

}  // namespace sonarch
