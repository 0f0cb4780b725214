#include "settings/transmit_settings.h"

#include "engine/filter_bands.h"

namespace sonarch {

void LoadTransmitPreset(const PresetRecord& r, EngineParameters& p) {
  p.noiseGateOn = r.noiseGate;
  p.noiseGateCut = r.noiseGateCut;
  p.limiterOn = r.limiter;
  p.limiterCut = r.limiterCut;
  p.compressorOn = r.compressor;
  p.compressorCut = r.compressorCut;
  p.compressorRatio = r.compressorRatio;
  p.txAgcOn = r.txAgc;
  p.txEqOn = r.txEq;
  for (std::size_t i = 0; i < r.txEqGain.size(); ++i)
    p.txEqGain[i] = TxEqGainFromSlider(r.txEqGain[i]);
}

}  // namespace sonarch
