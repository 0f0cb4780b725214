#include "engine/adaptive_filters.h"

#include <algorithm>

#include "engine/level_restore.h"

namespace sonarch {

namespace {

// The plain maximum, starting from 0.
float Largest(std::span<const float, kBlockSize> block) {
  float largest = 0.0f;
  for (const float s : block) largest = std::max(largest, s);
  return largest;
}

}  // namespace

LmsMember NoiseReductionMember(uint8_t lmsTaps, uint8_t lmsDelay) {
  const float coefficients = static_cast<float>(lmsTaps + 1);
  return {lmsTaps, lmsDelay, 3.5e-6f * 2.0f / coefficients, 0.999875f, 0.000125f};
}

void AdaptiveFilters::Initialise(const EngineParameters& params) {
  noiseReduction_.Reset(NoiseReductionMember(params.lmsTaps, params.lmsDelay));
  notchPeak_.Reset(kNotchPeakMember);
}

void AdaptiveFilters::ReceiveStage(std::span<float, kBlockSize> im, EngineParameters& params) {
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
                                          EngineParameters& params) {
  const LmsMember member = NoiseReductionMember(params.lmsTaps, params.lmsDelay);
  if (params.lmsReset) {
    params.lmsReset = 0;
    noiseReduction_.Reset(member);
  }
  noiseReduction_.Filter(im, member.powerKeep, member.powerGain, LmsOutput::kPrediction);
}

void AdaptiveFilters::AutoPeakBlock(std::span<float, kBlockSize> im, EngineParameters& params) {
  TakeAdaptiveReset(params, kNotchPeakMember);
  notchPeak_.Filter(im, kNotchPeakMember.powerKeep, kNotchPeakMember.powerGain,
                    LmsOutput::kInputLessError);
}

void AdaptiveFilters::AutoNotchBlock(std::span<float, kBlockSize> im, EngineParameters& params) {
  TakeAdaptiveReset(params, kNotchPeakMember);
  notchPeak_.Filter(im, kNotchPeakMember.powerKeep, kNotchPeakMember.powerGain, LmsOutput::kError);
}

void AdaptiveFilters::CwPreFilterBlock(std::span<float, kBlockSize> re, EngineParameters& params) {
  constexpr LmsMember kMember = kCwPreFilterMember;
  constexpr float kGain = 4.75f;
  TakeAdaptiveReset(params, kMember);
  const float largestIn = Largest(re);
  notchPeak_.Filter(re, kMember.powerKeep, kMember.powerGain, LmsOutput::kPrediction);
  const float largestOut = Largest(re);
  if (largestOut == 0.0f) return;
  const float scale = largestIn / largestOut * kGain;
  for (float& s : re) s = std::clamp(s * scale, -32768.0f, 32767.0f);
}

void AdaptiveFilters::TakeAdaptiveReset(EngineParameters& params, const LmsMember& member) {
  if (!params.adaptiveReset) return;
  params.adaptiveReset = 0;
  notchPeak_.Reset(member);
}

}  // namespace sonarch
