#include "engine/dsp/adaptive_filters.h"

#include <algorithm>

#include "engine/dsp/level_restore.h"

namespace sonarch {

LmsMember NoiseReductionMember(uint8_t lmsTaps, uint8_t lmsDelay) {
  const float coefficients = static_cast<float>(lmsTaps + 1);
  return {lmsTaps, lmsDelay, 3.5e-6f * 2.0f / coefficients, 0.999875f, 0.000125f};
}

void AdaptiveFilters::Reset() {
  noiseReductionFresh_ = notchPeakFresh_ = true;
  cwStartLeft_ = 0;
}

void AdaptiveFilters::ReceiveStage(std::span<float, kBlockSize> im, ReceiveParameters& params) {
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
  if (params.lmsReset || noiseReductionFresh_) {
    params.lmsReset = 0;
    noiseReductionFresh_ = false;
    noiseReduction_.Reset(member);
  }
  noiseReduction_.Filter(im, member.powerKeep, member.powerGain, LmsOutput::kPrediction);
}

void AdaptiveFilters::AutoPeakBlock(std::span<float, kBlockSize> im, ReceiveParameters& params) {
  TakeAdaptiveReset(params, kNotchPeakMember);
  notchPeak_.Filter(im, kNotchPeakMember.powerKeep, kNotchPeakMember.powerGain,
                    LmsOutput::kInputLessError);
}

void AdaptiveFilters::AutoNotchBlock(std::span<float, kBlockSize> im, ReceiveParameters& params) {
  TakeAdaptiveReset(params, kNotchPeakMember);
  notchPeak_.Filter(im, kNotchPeakMember.powerKeep, kNotchPeakMember.powerGain, LmsOutput::kError);
}

void AdaptiveFilters::CwPreFilterBlock(std::span<float, kBlockSize> re, ReceiveParameters& params) {
  constexpr LmsMember kMember = kCwPreFilterMember;
  if (params.adaptiveReset || notchPeakFresh_) {
    cwTail_.fill(0.0f);
    TakeAdaptiveReset(params, kMember);
    cwStartLeft_ = kCwPreFilterStartSamples;
  }
  const bool starting = cwStartLeft_ > 0;
  if (starting) notchPeak_.SetMu(kMember.mu * kCwPreFilterStartStep);
  // The block opens with the previous block's last samples, which the
  // predictor has already seen: their output is taken from then, so the
  // predictor's time never runs back. No gain block by block: scaled to its
  // own peak, a block of noise between two marks would come up as loud as the
  // marks. The CW profile follows the level instead.
  std::copy(cwTail_.begin(), cwTail_.end(), re.begin());
  const std::span<float> fresh = re.subspan(kHistory);
  notchPeak_.Filter(fresh, kMember.powerKeep, kMember.powerGain, LmsOutput::kPrediction);
  for (float& s : fresh) s = std::clamp(s, -32768.0f, 32767.0f);
  std::copy(re.end() - kHistory, re.end(), cwTail_.begin());
  if (starting) {
    cwStartLeft_ -= static_cast<int>(fresh.size());
    if (cwStartLeft_ <= 0) notchPeak_.SetMu(kMember.mu);
  }
}

void AdaptiveFilters::TakeAdaptiveReset(ReceiveParameters& params, const LmsMember& member) {
  if (!params.adaptiveReset && !notchPeakFresh_) return;
  params.adaptiveReset = 0;
  notchPeakFresh_ = false;
  notchPeak_.Reset(member);
  cwStartLeft_ = 0;
}

}  // namespace sonarch
