#include "tones/analysis_frame.h"

namespace sonarch {

int FrequencyToBin(float hz, uint32_t sampleRate) {
  const float w = BinWidth(sampleRate);
  const float bin = (hz + w / 2.0f) / w;
  if (!(bin > 0.0f)) return 0;  // negative, zero or NaN
  if (bin >= static_cast<float>(kBins)) return kBins - 1;
  return static_cast<int>(bin);
}

}  // namespace sonarch
