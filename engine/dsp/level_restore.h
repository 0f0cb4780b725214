#pragma once

#include <span>

#include "tones/analysis_frame.h"

namespace sonarch {

// Scales `im` so that its peak (the larger of its largest sample and the
// magnitude of its smallest, both counted from 0) matches the peak `preStage`
// had, limited below 32767. Leaves `im` alone when either block is silent.
void LevelRestore(std::span<const float, kBlockSize> preStage, std::span<float, kBlockSize> im);

}  // namespace sonarch
