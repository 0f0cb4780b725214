#pragma once

#include <array>
#include <cstdint>

#include "data/catalogue/preset_record.h"
#include "engine/engine_parameters.h"

namespace sonarch {

// A transmit preset into the engine: its dynamics and equaliser switches and
// levels, the equaliser's slider values turned into gains. The caller holds
// the engine lock.
void LoadTransmitPreset(const PresetRecord& preset, EngineParameters& params);

inline constexpr int kTxEqBands = 7;
// Where the speech window's equaliser sliders stand when it opens.
inline constexpr float kTxEqSliderStart = 0.5F;

// The transmit settings as the speech window's controls hold them; the
// engine gets them in the apply step. Switches are 0 or 1; the equaliser's
// sliders run 0..1, lowest band first.
struct TransmitSettings {
  uint8_t noiseGate = 0;
  uint8_t noiseGateCut = 1;
  uint8_t compressor = 0;
  uint8_t compressorCut = 1;
  uint8_t compressorRatio = 1;
  uint8_t limiter = 0;
  uint8_t limiterCut = 1;
  uint8_t txAgc = 0;
  uint8_t txEq = 0;
  std::array<float, kTxEqBands> eqSliders{};
};

// The engine's switches and levels, with every slider at its start: the
// engine's gains are not read back into slider places.
[[nodiscard]] TransmitSettings TransmitSettingsOf(const EngineParameters& params);

// Copies the settings into the engine; the caller holds the engine lock.
// The gains follow the sliders only while the equaliser is on, and the
// dynamics start from fresh reference peaks when the first of the noise
// gate, compressor and limiter comes on.
void ApplyTransmitSettings(const TransmitSettings& settings, EngineParameters& params);

// Loading is additive: a switch comes from the record only when it is on
// there, and brings its values with it.
void TakeTransmitPreset(TransmitSettings& settings, const PresetRecord& preset);
// The transmit fields of a preset, the sliders as they stand (not as gains).
void FillTransmitPreset(const TransmitSettings& settings, PresetRecord& preset);
// The five switches off; levels and sliders stay.
void TransmitAllOff(TransmitSettings& settings);

}  // namespace sonarch
