#pragma once

#include <cstdint>
#include <span>

#include "engine/dsp/adaptive_filters.h"
#include "engine/dsp/agc.h"
#include "engine/dsp/chain_parameters.h"
#include "engine/dsp/overlapped_block.h"
#include "engine/dsp/squelch.h"
#include "tones/analysis_frame.h"

namespace sonarch {

// The receive chain: overlapped 2048-point blocks (OverlappedBlock) through
// the fixed response and the bin filters, then noise reduction or auto-peak,
// auto-notch, AGC, the block limiter and the squelch. Each call takes
// kNewSamples new samples and gives back as many processed ones.
//
// Everything is allocated with the object; Process allocates nothing and
// takes no lock, so the audio thread and a file run share it alike.
class ReceiveChain {
 public:
  explicit ReceiveChain(uint32_t rateHz) { Reset(rateHz); }

  // Starts afresh for a stream at rateHz: silent history, the fixed response
  // and EQ range for that rate, the AGC average, the squelch and both
  // adaptive predictors.
  void Reset(uint32_t rateHz);
  // One block. `params` is read as it stands (the operator may change it
  // between blocks); the stage that takes a reset request clears it. The
  // block's bin levels are measured into `levels`, the caller's to keep.
  void Process(std::span<const float, kNewSamples> in, ReceiveParameters& params,
               std::span<float, kNewSamples> out, std::span<uint32_t, kBins> levels);

  // The last block; its output is taken before the squelch mutes it.
  [[nodiscard]] const OverlappedBlock& Block() const { return block_; }
  [[nodiscard]] bool SquelchClosed() const { return squelch_.Closed(); }
  // The AGC carries its average over when the station changes direction.
  [[nodiscard]] Agc& AutomaticGain() { return agc_; }

 private:
  OverlappedBlock block_;
  AdaptiveFilters adaptive_;
  Agc agc_;
  Squelch squelch_;
};

}  // namespace sonarch
