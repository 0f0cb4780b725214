#pragma once

#include <cstdint>

namespace sonarch {

// The colour scale of the scrolling frequency displays: each octave of level
// gets the next colour, from black for noise to white for the strongest bins.
struct LevelColour {
  uint8_t red;
  uint8_t green;
  uint8_t blue;

  [[nodiscard]] static constexpr LevelColour For(float level) {
    // Levels are never negative, so comparing before truncation is the same
    // as comparing the truncated level.
    const float v = level;
    if (v < 8) return {0, 0, 0};
    if (v < 16) return {0, 0, 128};
    if (v < 32) return {0, 0, 255};
    if (v < 64) return {0, 255, 0};
    if (v < 128) return {255, 0, 0};
    if (v < 256) return {255, 255, 0};
    return {255, 255, 255};
  }
  // As a 32-bit 0xffRRGGBB pixel.
  [[nodiscard]] constexpr uint32_t Pixel() const {
    return 0xff000000u | (uint32_t{red} << 16) | (uint32_t{green} << 8) | blue;
  }
};

}  // namespace sonarch
