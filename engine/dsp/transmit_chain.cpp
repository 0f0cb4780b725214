#include "engine/dsp/transmit_chain.h"

#include <algorithm>

#include "engine/dsp/block_limiter.h"
#include "engine/dsp/level_restore.h"
#include "engine/dsp/tx_eq.h"

namespace sonarch {

void TransmitChain::Reset(uint32_t rateHz) {
  rate_ = rateHz;
  filter_.Reset(rateHz);
  agc_.Reset();
  dynamics_.Reset();
  input_.fill(0);
  im_.fill(0);
  levels_.fill(0);
  peak_ = 0;
}

void TransmitChain::Process(std::span<const float, kNewSamples> in, TransmitParameters& params,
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
  const float agcGain = agc_.AgcMeasure(params.txAgcOn != 0, levels_.data(), rate_);
  if (filtering) {
    TxEqSpectrum(params, rate_, re_.data(), im_.data());
    filter_.Synthesize(re_.data(), im_.data());
    LevelRestore(input_, im_);
  } else {
    im_ = input_;
  }
  dynamics_.Process(params, im_.data());
  Agc::AgcApply(agcGain, im_.data());
  BlockLimit(im_.data());
  std::copy(im_.begin() + kHistory, im_.end(), out.begin());
}

}  // namespace sonarch
