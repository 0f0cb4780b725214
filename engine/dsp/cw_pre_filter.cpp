#include "engine/dsp/cw_pre_filter.h"

#include <algorithm>

namespace sonarch {

void CwPreFilter::Reset() {
  fresh_ = true;
  startLeft_ = 0;
}

void CwPreFilter::Process(std::span<float, kBlockSize> re, ReceiveParameters& params) {
  constexpr LmsMember kMember = kCwPreFilterMember;
  if (params.adaptiveReset || fresh_) {
    params.adaptiveReset = 0;
    fresh_ = false;
    predictor_.Reset(kMember);
    tail_.fill(0.0f);
    startLeft_ = kCwPreFilterStartSamples;
  }
  const bool starting = startLeft_ > 0;
  if (starting) predictor_.SetMu(kMember.mu * kCwPreFilterStartStep);
  // The block opens with the previous block's last samples, which the
  // predictor has already seen: their output is taken from then, so the
  // predictor's time never runs back. No gain block by block: scaled to its
  // own peak, a block of noise between two marks would come up as loud as the
  // marks. The CW profile follows the level instead.
  std::copy(tail_.begin(), tail_.end(), re.begin());
  const std::span<float> fresh = re.subspan(kHistory);
  predictor_.Filter(fresh, kMember.powerKeep, kMember.powerGain, LmsOutput::kPrediction);
  for (float& s : fresh) s = std::clamp(s, -32768.0f, 32767.0f);
  std::copy(re.end() - kHistory, re.end(), tail_.begin());
  if (starting) {
    startLeft_ -= static_cast<int>(fresh.size());
    if (startLeft_ <= 0) predictor_.SetMu(kMember.mu);
  }
}

}  // namespace sonarch
