#pragma once

#include <array>
#include <cstdint>

#include "engine/block_geometry.h"

namespace sonarch {

// What the processing step leaves for the windows and displays. Read under
// EngineLock (painters take a copy).
struct EngineResults {
  std::array<uint32_t, kBins> binLevel{};  // trunc(|Re| + |Im|) of the latest analysis
  uint32_t audioLevel = 0;                 // block level shown on a 0..100 bar
  std::array<float, kBlockSize> inputSnapshot{};
  std::array<float, kBlockSize> outputSnapshot{};  // after the limiter, before squelch muting
  std::array<float, kCwProfileColumns> cwProfile{};

  void Clear() {
    binLevel.fill(0);
    audioLevel = 0;
    inputSnapshot.fill(0);
    outputSnapshot.fill(0);
  }
};

}  // namespace sonarch
