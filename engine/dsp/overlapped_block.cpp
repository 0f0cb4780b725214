/*
 * Analyse slides the block's last kHistory input samples to its head, appends the new ones and
 * transforms a copy; im_ then holds the imaginary spectrum until Synthesize turns it into the
 * output block, so Synthesize must run before Limit and Emit.
 */
#include "engine/dsp/overlapped_block.h"

#include <algorithm>

#include "engine/dsp/agc.h"
#include "engine/dsp/block_limiter.h"

namespace sonarch {

void OverlappedBlock::Reset(uint32_t rateHz) {
  rate_ = rateHz;
  filter_.Reset(rateHz);
  input_.fill(0);
  im_.fill(0);
  peak_ = 0;
}

void OverlappedBlock::Analyse(std::span<const float, kNewSamples> in, bool filtering,
                              std::span<uint32_t, kBins> levels) {
  filtering_ = filtering;
  // The previous block's tail becomes this block's head before the new samples are written behind
  // it.
  std::copy(input_.end() - kHistory, input_.end(), input_.begin());
  std::ranges::copy(in, input_.begin() + kHistory);
  // Transforming a copy keeps input_ intact for the next block's history and the unfiltered path.
  re_ = input_;
  im_.fill(0);
  if (filtering) {
    transforms_.TransformForward(re_.data(), im_.data(), kBlockSize);
    filter_.ApplyFixedResponse(re_.data(), im_.data());
  } else {
    transforms_.AnalyzeNormalized(re_.data(), im_.data(), kBlockSize);
  }
  // When filtering, the levels are measured after the fixed response.
  peak_ = Transforms::MeasureBins(re_.data(), im_.data(), kBlockSize, levels.data());
}

void OverlappedBlock::Synthesize() {
  if (filtering_) {
    filter_.Synthesize(re_.data(), im_.data());
  } else {
    // The analysis spectrum in im_ is discarded; the block goes out exactly as it came in.
    im_ = input_;
  }
}

void OverlappedBlock::Limit(float agcGain) {
  // The limiter always rescales, by at least 32766 / 32768, after the AGC gain.
  Agc::AgcApply(agcGain, im_.data());
  BlockLimit(im_.data());
}

void OverlappedBlock::Emit(std::span<float, kNewSamples> out) const {
  std::copy(im_.begin() + kHistory, im_.end(), out.begin());
}

}  // namespace sonarch
