#include "ui/cw/cw_window_rules.h"

#include <algorithm>

#include "tones/analysis_frame.h"

namespace sonarch {

std::string MacroEditorTitle(int key) {
  return "F" + std::to_string(key) + " Function Key Text";
}

NoiseBand LimitNoiseBand(uint16_t centre, uint16_t noiseAverage) {
  const uint16_t limited = std::min(centre, kLastCentreColumn);
  const int low = limited - noiseAverage;
  const int high = limited + noiseAverage;
  if (low < 0 || high > kCwProfileColumns) return {limited, 1};
  return {limited, noiseAverage};
}

PointerTuning TuningAtPointer(int x, int y, int height) {
  const int column = std::clamp(x / kPixelsPerColumn, 0, static_cast<int>(kLastCentreColumn));
  return {static_cast<uint16_t>(column), static_cast<uint16_t>(std::clamp(y, 0, height))};
}

bool QueuesTypedCharacter(char typed, char previous) {
  return typed != ' ' || previous != ' ';
}

}  // namespace sonarch
