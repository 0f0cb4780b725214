/*
 * Receive-side adaptive stage: ReceiveStage keeps a copy of the incoming block, runs noise
 * reduction or else auto-peak, then auto-notch, and LevelRestore brings the result back to the
 * incoming peak. Noise reduction has its own predictor, while auto-peak and auto-notch adapt one
 * shared predictor, so with both on the notch continues from the state the peak left in the same
 * block.
 */
#include "engine/dsp/adaptive_filters.h"

#include <algorithm>

#include "engine/dsp/level_restore.h"

namespace sonarch {

LmsMember NoiseReductionMember(uint8_t lmsTaps, uint8_t lmsDelay) {
  // The step is normalised by the coefficient count: the default 24 stages give 25 coefficients
  // and mu = 7e-6 / 25 = 2.8e-7.
  const float coefficients = static_cast<float>(lmsTaps + 1);
  return {lmsTaps, lmsDelay, 3.5e-6f * 2.0f / coefficients, 0.999875f, 0.000125f};
}

void AdaptiveFilters::Reset() {
  noiseReductionFresh_ = notchPeakFresh_ = true;
}

void AdaptiveFilters::ReceiveStage(std::span<float, kBlockSize> im, ReceiveParameters& params) {
  // With only rxEqOn set no predictor runs, yet LevelRestore still acts, changing the block only
  // when its peak reaches 32767.
  if (!params.lmsOn && !params.autoPeakOn && !params.autoNotchOn && !params.rxEqOn) return;
  std::ranges::copy(im, preStage_.begin());
  if (params.lmsOn) {
    NoiseReductionBlock(im, params);
  } else if (params.autoPeakOn) {
    AutoPeakBlock(im, params);
  }
  if (params.autoNotchOn) AutoNotchBlock(im, params);
  LevelRestore(preStage_, im);
}

void AdaptiveFilters::NoiseReductionBlock(std::span<float, kBlockSize> im,
                                          ReceiveParameters& params) {
  const LmsMember member = NoiseReductionMember(params.lmsTaps, params.lmsDelay);
  // The member is rebuilt every block, but its taps, delay and step only reach the predictor at a
  // reset, so changed lmsTaps or lmsDelay take effect once lmsReset is set.
  if (params.lmsReset || noiseReductionFresh_) {
    params.lmsReset = 0;
    noiseReductionFresh_ = false;
    noiseReduction_.Reset(member);
  }
  noiseReduction_.Filter(im, member.powerKeep, member.powerGain, LmsOutput::kPrediction);
}

void AdaptiveFilters::AutoPeakBlock(std::span<float, kBlockSize> im, ReceiveParameters& params) {
  TakeAdaptiveReset(params);
  notchPeak_.Filter(im, kNotchPeakMember.powerKeep, kNotchPeakMember.powerGain,
                    LmsOutput::kInputLessError);
}

void AdaptiveFilters::AutoNotchBlock(std::span<float, kBlockSize> im, ReceiveParameters& params) {
  TakeAdaptiveReset(params);
  notchPeak_.Filter(im, kNotchPeakMember.powerKeep, kNotchPeakMember.powerGain, LmsOutput::kError);
}

void AdaptiveFilters::TakeAdaptiveReset(ReceiveParameters& params) {
  // One flag serves auto-peak and auto-notch: the first of them to run in a block takes it, and
  // the second finds it cleared.
  if (!params.adaptiveReset && !notchPeakFresh_) return;
  params.adaptiveReset = 0;
  notchPeakFresh_ = false;
  notchPeak_.Reset(kNotchPeakMember);
}

}  // namespace sonarch
