#pragma once

#include <algorithm>
#include <cstdint>

namespace sonarch {

// A processed sample as the engine plays and writes it: truncated toward
// zero, held to the 16-bit range.
inline int16_t ToPcm16(float value) {
  return static_cast<int16_t>(std::clamp(value, -32768.0f, 32767.0f));
}

}  // namespace sonarch
