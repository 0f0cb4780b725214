#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "engine/dsp/chain_parameters.h"
#include "engine/dsp/cw_pre_filter.h"
#include "engine/dsp/transforms.h"
#include "tones/analysis_frame.h"

namespace sonarch {

// The Morse mode's analysis: the adaptive pre-filter on each block of new
// samples, then a 512-point spectrum of each quarter of the block, read out as
// the CW profile the decoder and the tuning display take. The profile's full
// scale follows the strongest recent column. Allocates nothing after
// construction.
class CwAnalysisChain {
 public:
  static constexpr int kSubBlocks = kBlockSize / kCwBlockSize;

  CwAnalysisChain() { Reset(); }
  // Starts afresh: the pre-filter learns again from its fast start.
  void Reset();
  // Pre-filters one block of new samples; its sub-blocks are then ready for Profile.
  void Process(std::span<const float, kNewSamples> in, ReceiveParameters& params);
  // The profile of sub-block `index` (0..kSubBlocks-1) of the last block,
  // columns from `startBin`, drawn `height` high.
  void Profile(int index, uint16_t startBin, uint16_t height,
               std::span<float, kCwProfileColumns> profile);

 private:
  Transforms transforms_;
  CwPreFilter preFilter_;
  CwProfileScale scale_;
  alignas(64) std::array<float, kBlockSize> block_{};
  alignas(64) std::array<float, kCwBlockSize> re_{};
  alignas(64) std::array<float, kCwBlockSize> im_{};
};

}  // namespace sonarch
