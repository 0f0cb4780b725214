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
// The CW pre-filter averages its power over about a thousand samples. Over
// twenty, as the notch's family does, the step swings with every burst of
// the noise, and keyed signals in noise decode worse: more often the decoder
// learns a wrong timing and copies nothing for a while.
// It steps at a third of the notch's pace. In the gaps between marks the
// predictor forgets the tone as fast as it learns it, and at the notch's pace
// or faster the first element after a gap comes up weak over several ticks:
// at high speed and low signal-to-noise ratio it is shortened or lost. With
// 25 taps it lost fewer first words than with 19, and a delay of 3 samples
// (white noise needs no more) cut fast elements less than 8.
inline constexpr LmsMember kCwPreFilterMember{24, 3, 0.00035f * 2.0f / 25.0f, 0.999f, 0.001f};
// For its first two seconds after it takes a reset the CW pre-filter steps
// at three times that pace. From zero coefficients the slow step brings the
// first marks up slowly, and the decoder more often learns its timing late
// and loses the first words; after the start, the slow step copies better.
inline constexpr float kCwPreFilterStartStep = 3.0f;
inline constexpr int kCwPreFilterStartSamples = 2 * 44100;  // at the CW mode's rate

// lmsTaps is the number of stages (3..75 from the window); any byte is safe.
LmsMember NoiseReductionMember(uint8_t lmsTaps, uint8_t lmsDelay);

// The adaptive predictors of the receive path and of the CW mode. Two states
// persist across blocks: one for noise reduction, one shared by auto-peak,
// auto-notch and the CW pre-filter. A state is re-initialised when its request
// flag (lmsReset, adaptiveReset) is set at the start of a block of a member
// that uses it, or after Reset; the flag is cleared first, and the member that
// runs first after the request gives the state its own shape. Nothing here
// allocates.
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

  // CW mode on the freshly read block: keeps the prediction, limited to the
  // 16-bit range.
  void CwPreFilterBlock(std::span<float, kBlockSize> re, ReceiveParameters& params);

  const LmsPredictor& NoiseReductionState() const { return noiseReduction_; }
  const LmsPredictor& NotchPeakState() const { return notchPeak_; }

 private:
  void TakeAdaptiveReset(ReceiveParameters& params, const LmsMember& member);

  LmsPredictor noiseReduction_;
  LmsPredictor notchPeak_;
  std::array<float, kBlockSize> preStage_{};
  std::array<float, kHistory> cwTail_{};  // the CW pre-filter's output of the block's overlap
  int cwStartLeft_ = 0;                   // samples the CW pre-filter still steps fast
  bool noiseReductionFresh_ = true;       // a reset is due, as if lmsReset were set
  bool notchPeakFresh_ = true;            // a reset is due, as if adaptiveReset were set
};

}  // namespace sonarch
