#pragma once

#include <cstdint>
#include <span>

#include "engine/dsp/agc.h"
#include "engine/dsp/chain_parameters.h"
#include "engine/dsp/overlapped_block.h"
#include "engine/dsp/tx_dynamics.h"
#include "tones/analysis_frame.h"

namespace sonarch {

// The transmit chain for the microphone: overlapped 2048-point blocks through
// the speech EQ (when on), the level restore that follows it, the noise gate,
// compressor and limiter, AGC and the block limiter. Blocks, history and the
// no-allocation rule as for ReceiveChain.
class TransmitChain {
 public:
  explicit TransmitChain(uint32_t rateHz) { Reset(rateHz); }

  // Starts afresh for a stream at rateHz.
  void Reset(uint32_t rateHz);
  void Process(std::span<const float, kNewSamples> in, TransmitParameters& params,
               std::span<float, kNewSamples> out, std::span<uint32_t, kBins> levels);

  [[nodiscard]] const OverlappedBlock& Block() const { return block_; }
  [[nodiscard]] Agc& AutomaticGain() { return agc_; }

 private:
  OverlappedBlock block_;
  Agc agc_;
  TxDynamics dynamics_;
};

}  // namespace sonarch
