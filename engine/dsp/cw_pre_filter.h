#pragma once

#include <array>
#include <span>

#include "engine/dsp/chain_parameters.h"
#include "engine/dsp/lms_predictor.h"
#include "tones/analysis_frame.h"

namespace sonarch {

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

// The Morse mode's adaptive pre-filter: the adaptive family's predictor on
// its own state, run over each freshly read block. Its state is
// re-initialised when adaptiveReset is set at the start of a block (the flag
// is cleared) or after Reset. Nothing here allocates.
class CwPreFilter {
 public:
  // The state starts from scratch at the next block.
  void Reset();

  // Keeps the prediction of each new sample, limited to the 16-bit range;
  // the block's overlap keeps the output it had at the end of the last block.
  void Process(std::span<float, kBlockSize> re, ReceiveParameters& params);

  const LmsPredictor& State() const { return predictor_; }

 private:
  LmsPredictor predictor_;
  std::array<float, kHistory> tail_{};  // the output of the block's overlap
  int startLeft_ = 0;                   // samples still stepped fast
  bool fresh_ = true;                   // a reset is due, as if adaptiveReset were set
};

}  // namespace sonarch
