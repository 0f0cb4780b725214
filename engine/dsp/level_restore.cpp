/*
 * Measures the peak magnitude of the block before and after a stage and rescales the processed
 * block to match, never reaching full scale.
 */
#include "engine/dsp/level_restore.h"

#include <algorithm>

namespace sonarch {
namespace {

float Peak(std::span<const float, kBlockSize> block) {
  // Starting from 0 keeps the peak non-negative, so an all-negative block is measured by its most
  // negative sample.
  float largest = 0.0f;
  float smallest = 0.0f;
  for (const float x : block) {
    largest = std::max(largest, x);
    smallest = std::min(smallest, x);
  }
  return std::max(largest, -smallest);
}

}  // namespace

void LevelRestore(std::span<const float, kBlockSize> preStage, std::span<float, kBlockSize> im) {
  constexpr float kFullScale = 32767.0f;
  constexpr float kLimit = 32766.0f;
  float peakIn = Peak(preStage);
  if (peakIn >= kFullScale) peakIn = kLimit;
  if (peakIn == 0.0f) return;
  const float peakOut = Peak(im);
  if (peakOut == 0.0f) return;
  float factor = peakIn / peakOut;
  // Example: peakIn 20000 and peakOut 5000 give a factor of 4; if peakOut times the factor would
  // reach 32767, the factor becomes 32766 / peakOut.
  if (peakOut * factor >= kFullScale) factor = kLimit / peakOut;
  if (factor == 0.0f) return;
  for (float& x : im) x *= factor;
}

}  // namespace sonarch
