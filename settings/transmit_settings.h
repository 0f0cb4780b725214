#pragma once

#include "data/catalogue/preset_record.h"
#include "engine/engine_parameters.h"

namespace sonarch {

// A transmit preset into the engine: its dynamics and equaliser switches and
// levels, the equaliser's slider values turned into gains. The caller holds
// the engine lock.
void LoadTransmitPreset(const PresetRecord& preset, EngineParameters& params);

}  // namespace sonarch
