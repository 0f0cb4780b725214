#pragma once

#include <cstdint>
#include <span>

#include "engine/block_geometry.h"

namespace sonarch {

// What the CW mode feeds with every 512-sample sub-block: the Morse decoder,
// behind the CW window's glue. Called with EngineLock held; allocates nothing.
// Each sub-block is a quarter of a block of kNewSamples new samples at
// kCwSampleRate, whatever rate the card or the file runs at.
class CwReceiver {
 public:
  virtual ~CwReceiver() = default;
  virtual void Tick(std::span<const float, kCwProfileColumns> profile, uint16_t height) = 0;
};

}  // namespace sonarch
