#include "engine/dsp/receive_chain.h"

#include <algorithm>

#include "engine/dsp/block_limiter.h"

namespace sonarch {

void ReceiveChain::Reset(uint32_t rateHz) {
  rate_ = rateHz;
  filter_.Reset(rateHz);
  adaptive_.Reset();
  agc_.Reset();
  squelch_.Reset();
  input_.fill(0);
  im_.fill(0);
  levels_.fill(0);
  peak_ = 0;
}

void ReceiveChain::Process(std::span<const float, kNewSamples> in, ReceiveParameters& params,
                           std::span<float, kNewSamples> out) {
  std::copy(input_.end() - kHistory, input_.end(), input_.begin());
  std::ranges::copy(in, input_.begin() + kHistory);
  re_ = input_;
  im_.fill(0);

  const bool filtering = params.Filtering();
  if (filtering) {
    transforms_.TransformForward(re_.data(), im_.data(), kBlockSize);
    filter_.ApplyFixedResponse(re_.data(), im_.data());
  } else {
    transforms_.AnalyzeNormalized(re_.data(), im_.data(), kBlockSize);
  }
  peak_ = Transforms::MeasureBins(re_.data(), im_.data(), kBlockSize, levels_.data());
  const float agcGain = agc_.AgcMeasure(params.rxAgcOn != 0, levels_.data(), rate_);
  squelch_.SquelchMeasure(params.squelchCut, peak_, rate_);
  if (filtering) {
    filter_.ApplyReceiveFilters(params, re_.data(), im_.data());
    filter_.Synthesize(re_.data(), im_.data());
  } else {
    im_ = input_;
  }
  adaptive_.ReceiveStage(im_, params);
  Agc::AgcApply(agcGain, im_.data());
  BlockLimit(im_.data());

  if (params.squelchOn && squelch_.Closed()) {
    std::ranges::fill(out, 0.0f);
  } else {
    std::copy(im_.begin() + kHistory, im_.end(), out.begin());
  }
}

}  // namespace sonarch
