#include "engine/dsp/filter_bands.h"

#include <algorithm>

#include "tones/analysis_frame.h"

namespace sonarch {

namespace {

// The window works in double-precision Hz with the single-precision bin width
// it shares with the displays.
double Width(uint32_t sampleRate) {
  return static_cast<double>(BinWidth(sampleRate));
}

uint16_t AtLeastOne(double bins) {
  return static_cast<uint16_t>(std::max(1.0, bins));
}

}  // namespace

uint16_t RejectBelowBin(double hz, uint32_t sampleRate) {
  const double w = Width(sampleRate);
  const double f = hz + w / 2;
  if (!(sampleRate / 2.0 > f)) return kBins - 1;
  return AtLeastOne(std::max(0.0, f / w));
}

uint16_t RejectAboveBin(double hz, uint32_t sampleRate) {
  const double w = Width(sampleRate);
  const double f = hz + w / 2;
  if (!(sampleRate / 2.0 >= f)) return kBins;
  return AtLeastOne(std::max(0.0, f / w));
}

uint8_t DelayForStages(int stages) {
  return static_cast<uint8_t>(std::clamp(stages / 3, 1, 50));
}

}  // namespace sonarch
