#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "engine/dsp/chain_parameters.h"
#include "engine/dsp/lms_predictor.h"
#include "tones/analysis_frame.h"

namespace sonarch {

// Auto-peak and auto-notch give the shared state the same shape.
inline constexpr LmsMember kNotchPeakMember{24, 8, 0.001f * 2.0f / 25.0f, 0.9925f, 0.0075f};

// lmsTaps is the number of stages (3..75 from the window); any byte is safe.
LmsMember NoiseReductionMember(uint8_t lmsTaps, uint8_t lmsDelay);

// The adaptive predictors of the receive path. Two states persist across
// blocks: one for noise reduction, one shared by auto-peak and auto-notch. A
// state is re-initialised when its request flag (lmsReset, adaptiveReset) is
// set at the start of a block of a member that uses it, or after Reset; the
// flag is cleared first. Nothing here allocates.
class AdaptiveFilters {
 public:
  // Both states start from scratch at the next block that uses them, shaped
  // by the parameters of that block.
  void Reset();

  // Receive processing on the time-domain block: noise reduction or auto-peak,
  // then auto-notch, then LevelRestore against the block as it came in. Does
  // nothing unless lmsOn, autoPeakOn, autoNotchOn or rxEqOn is set.
  void ReceiveStage(std::span<float, kBlockSize> im, ReceiveParameters& params);

  void NoiseReductionBlock(std::span<float, kBlockSize> im, ReceiveParameters& params);
  void AutoPeakBlock(std::span<float, kBlockSize> im, ReceiveParameters& params);
  void AutoNotchBlock(std::span<float, kBlockSize> im, ReceiveParameters& params);

  const LmsPredictor& NoiseReductionState() const { return noiseReduction_; }
  const LmsPredictor& NotchPeakState() const { return notchPeak_; }

 private:
  void TakeAdaptiveReset(ReceiveParameters& params);

  LmsPredictor noiseReduction_;
  LmsPredictor notchPeak_;
  std::array<float, kBlockSize> preStage_{};
  bool noiseReductionFresh_ = true;  // a reset is due, as if lmsReset were set
  bool notchPeakFresh_ = true;       // a reset is due, as if adaptiveReset were set
};

}  // namespace sonarch
