/*
 * Runs one transmit block, which has no squelch. When filtering is on, the EQ edits the spectrum
 * and the level restore works on the output against the input, before the dynamics stages and the
 * limiter.
 */
#include "engine/dsp/transmit_chain.h"

#include "engine/dsp/level_restore.h"
#include "engine/dsp/tx_eq.h"

namespace sonarch {

void TransmitChain::Reset(uint32_t rateHz) {
  block_.Reset(rateHz);
  agc_.Reset();
  dynamics_.Reset();
}

void TransmitChain::Process(std::span<const float, kNewSamples> in, TransmitParameters& params,
                            std::span<float, kNewSamples> out, std::span<uint32_t, kBins> levels) {
  const bool filtering = params.Filtering();
  block_.Analyse(in, filtering, levels);
  const float agcGain = agc_.AgcMeasure(params.txAgcOn != 0, levels.data(), block_.Rate());
  if (filtering) TxEqSpectrum(params, block_.Rate(), block_.Re(), block_.Im());
  block_.Synthesize();
  if (filtering) LevelRestore(block_.Input(), block_.Output());
  // This call may clear params.txDynamicsReset.
  dynamics_.Process(params, block_.Output().data());
  block_.Limit(agcGain);
  block_.Emit(out);
}

}  // namespace sonarch
