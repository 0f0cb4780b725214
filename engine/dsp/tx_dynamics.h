#pragma once

#include "engine/dsp/chain_parameters.h"

namespace sonarch {

// The transmit noise gate, compressor and limiter. Each stage derives a start
// gain g0 from the previous block's peak p0 and an end gain g1 from this
// block's peak p1 and, when it acts, multiplies sample i by
//   g0 + i * (g1 - g0) / 2048,
// so a change of gain fades over one block instead of clicking. All stages use
// the same p0 and p1, measured before any of them.
class TxDynamics {
 public:
  void Reset() { txRefPeak_ = 0.0f; }

  // Processes im[0..2047] in place. When params.txDynamicsReset is set, p0 and
  // p1 come from the two halves of this block and the flag is cleared. With
  // txEqOn the caller restores the block's level against the unprocessed input
  // first.
  void Process(TransmitParameters& params, float* im);

  float TxRefPeak() const { return txRefPeak_; }

 private:
  float txRefPeak_ = 0.0f;  // peak of the previous block
};

}  // namespace sonarch
