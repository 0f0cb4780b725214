/*
 * Updates the squelch once per block. A loud block clears the quiet count and opens it; at 48000
 * Hz the 24th quiet block in a row closes it.
 */
#include "engine/dsp/squelch.h"

#include "tones/analysis_frame.h"

namespace sonarch {

bool Squelch::SquelchMeasure(uint8_t squelchCut, uint32_t m, uint32_t sampleRate) {
  const auto cut = static_cast<float>(squelchCut);
  const float threshold = cut * cut * cut * 2.5f;
  if (static_cast<float>(m) >= threshold) {
    hold_ = 0;
    closed_ = false;
  } else if (hold_ >= sampleRate / kBlockSize) {
    closed_ = true;
  } else {
    hold_ += 1;
    closed_ = false;
  }
  return closed_;
}

}  // namespace sonarch
