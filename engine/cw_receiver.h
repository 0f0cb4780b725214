#pragma once

#include <cstdint>
#include <span>

#include "engine/block_geometry.h"

namespace sonarch {

// What the CW mode feeds with every 512-sample sub-block: the Morse decoder,
// behind the CW window's glue. Called with EngineLock held; allocates nothing.
// blockSamples: the signal samples the sub-block's whole block stood for, of
// which the sub-block is a quarter: a live capture buffer brings 2048, a file
// block 1759.
class CwReceiver {
 public:
  virtual ~CwReceiver() = default;
  virtual void Tick(std::span<const float, kCwProfileColumns> profile, uint16_t height,
                    int blockSamples) = 0;
};

}  // namespace sonarch
