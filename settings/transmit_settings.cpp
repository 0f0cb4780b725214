/*
 * Moves the transmit dynamics and equaliser settings between presets, the speech window's
 * TransmitSettings and the engine's EngineParameters. Equaliser values are held as slider
 * positions and become gains only through TxEqGainFromSlider when they reach the engine. Presets
 * reach the engine either directly, through LoadTransmitPreset, or additively through
 * TakeTransmitPreset followed by ApplyTransmitSettings.
 */
#include "settings/transmit_settings.h"

#include "engine/dsp/filter_bands.h"

namespace sonarch {

// Unlike TakeTransmitPreset, this copies every switch as the record has it, so it can also switch
// processing off.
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

TransmitSettings TransmitSettingsOf(const EngineParameters& p) {
  TransmitSettings s;
  s.noiseGate = p.noiseGateOn;
  s.noiseGateCut = p.noiseGateCut;
  s.compressor = p.compressorOn;
  s.compressorCut = p.compressorCut;
  s.compressorRatio = p.compressorRatio;
  s.limiter = p.limiterOn;
  s.limiterCut = p.limiterCut;
  s.txAgc = p.txAgcOn;
  s.txEq = p.txEqOn;
  // Gains are not turned back into slider positions, so every slider starts at its opening
  // position.
  s.eqSliders.fill(kTxEqSliderStart);
  return s;
}

void ApplyTransmitSettings(const TransmitSettings& s, EngineParameters& p) {
  // This must be read before the overwrite below. The dynamics reset fires only when they go from
  // all off to at least one on.
  const bool dynamicsWereOn = p.noiseGateOn || p.compressorOn || p.limiterOn;
  p.noiseGateOn = s.noiseGate;
  p.noiseGateCut = s.noiseGateCut;
  p.compressorOn = s.compressor;
  p.compressorCut = s.compressorCut;
  p.compressorRatio = s.compressorRatio;
  p.limiterOn = s.limiter;
  p.limiterCut = s.limiterCut;
  p.txAgcOn = s.txAgc;
  p.txEqOn = s.txEq;
  // With the equaliser off, the engine's gains are left as they were.
  if (s.txEq) {
    for (std::size_t i = 0; i < s.eqSliders.size(); ++i)
      p.txEqGain[i] = TxEqGainFromSlider(s.eqSliders[i]);
  }
  if (!dynamicsWereOn && (s.noiseGate || s.compressor || s.limiter)) p.txDynamicsReset = 1;
}

void TakeTransmitPreset(TransmitSettings& s, const PresetRecord& r) {
  if (r.noiseGate) {
    s.noiseGate = 1;
    s.noiseGateCut = r.noiseGateCut;
  }
  if (r.compressor) {
    s.compressor = 1;
    s.compressorCut = r.compressorCut;
    s.compressorRatio = r.compressorRatio;
  }
  if (r.limiter) {
    s.limiter = 1;
    s.limiterCut = r.limiterCut;
  }
  if (r.txAgc) s.txAgc = 1;
  if (r.txEq) {
    s.txEq = 1;
    // A preset with the equaliser on replaces all seven slider positions.
    s.eqSliders = r.txEqGain;
  }
}

void FillTransmitPreset(const TransmitSettings& s, PresetRecord& r) {
  r.noiseGate = s.noiseGate;
  r.noiseGateCut = s.noiseGateCut;
  r.compressor = s.compressor;
  r.compressorCut = s.compressorCut;
  r.compressorRatio = s.compressorRatio;
  r.limiter = s.limiter;
  r.limiterCut = s.limiterCut;
  r.txAgc = s.txAgc;
  r.txEq = s.txEq;
  r.txEqGain = s.eqSliders;
}

void TransmitAllOff(TransmitSettings& s) {
  s.noiseGate = 0;
  s.compressor = 0;
  s.limiter = 0;
  s.txAgc = 0;
  s.txEq = 0;
}

}  // namespace sonarch
