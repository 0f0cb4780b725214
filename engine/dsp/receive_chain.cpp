/*
 * Runs one receive block through its stages in a fixed order. The AGC and squelch read bin levels
 * measured before any bin is edited, and the AGC gain is applied only at Limit.
 */
#include "engine/dsp/receive_chain.h"

#include <algorithm>

namespace sonarch {

void ReceiveChain::Reset(uint32_t rateHz) {
  block_.Reset(rateHz);
  adaptive_.Reset();
  agc_.Reset();
  squelch_.Reset();
}

void ReceiveChain::Process(std::span<const float, kNewSamples> in, ReceiveParameters& params,
                           std::span<float, kNewSamples> out, std::span<uint32_t, kBins> levels) {
  const bool filtering = params.Filtering();
  block_.Analyse(in, filtering, levels);
  const float agcGain = agc_.AgcMeasure(params.rxAgcOn != 0, levels.data(), block_.Rate());
  squelch_.SquelchMeasure(params.squelchCut, block_.Peak(), block_.Rate());
  if (filtering) block_.Filter().ApplyReceiveFilters(params, block_.Re(), block_.Im());
  block_.Synthesize();
  adaptive_.ReceiveStage(block_.Output(), params);
  block_.Limit(agcGain);

  // The squelch state advances every block even while it is off; muting touches only out.
  if (params.squelchOn && squelch_.Closed()) {
    std::ranges::fill(out, 0.0f);
  } else {
    block_.Emit(out);
  }
}

}  // namespace sonarch
