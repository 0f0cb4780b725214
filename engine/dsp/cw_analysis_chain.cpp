/*
 * Process overwrites the block behind its overlap and pre-filters it in place; Profile then
 * transforms one quarter of that block, so each block's Process must come before its Profile
 * calls.
 */
#include "engine/dsp/cw_analysis_chain.h"

#include <algorithm>

namespace sonarch {

void CwAnalysisChain::Reset() {
  preFilter_.Reset();
  scale_ = {};
  block_.fill(0);
}

void CwAnalysisChain::Process(std::span<const float, kNewSamples> in, ReceiveParameters& params) {
  // The pre-filter puts its own output of the previous block's overlap in front.
  std::ranges::copy(in, block_.begin() + kHistory);
  preFilter_.Process(block_, params);
}

void CwAnalysisChain::Profile(int index, uint16_t startBin, uint16_t height,
                              std::span<float, kCwProfileColumns> profile) {
  const auto first = block_.begin() + index * kCwBlockSize;
  std::copy(first, first + kCwBlockSize, re_.begin());
  // The transform leaves its output in im_, so the imaginary half is zeroed before every
  // sub-block.
  im_.fill(0);
  transforms_.AnalyzeNormalized(re_.data(), im_.data(), kCwBlockSize);
  const float fullScale = scale_.Follow(re_.data(), im_.data(), startBin);
  Transforms::BuildCwProfile(re_.data(), im_.data(), startBin, height, profile.data(), fullScale);
}

}  // namespace sonarch
