#pragma once

#include <cstdint>

#include "engine/block_geometry.h"

namespace sonarch {

// The band of bins a spectrum display shows: `span` bins from the display
// start bin. The operator shifts it one bin at a time; it always ends at or
// below the last usable bin.
class DisplayRange {
 public:
  // The start a display shows: at most kBins - span, and never bin 0 (DC).
  [[nodiscard]] static uint16_t Limit(uint16_t start, int span);
  // The shift buttons: down while above 0, up while below kBins - span.
  [[nodiscard]] static uint16_t Lower(uint16_t start) {
    return start > 0 ? static_cast<uint16_t>(start - 1) : start;
  }
  [[nodiscard]] static uint16_t Raise(uint16_t start, int span) {
    return start < kBins - span ? static_cast<uint16_t>(start + 1) : start;
  }
  // The bin under pick column (or row) `index` of `count` spread over the span:
  // trunc(index / count * span + start).
  [[nodiscard]] static int PickBin(int index, int count, int span, int start) {
    return static_cast<int>(static_cast<double>(index) / count * span + start);
  }
};

}  // namespace sonarch
