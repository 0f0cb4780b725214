#pragma once

#include <cstdint>

#include "engine/dsp/chain_parameters.h"

namespace sonarch {

// The transmit EQ, applied to the spectrum of the filtered path when txEqOn
// is set (otherwise it does nothing). Bins outside the speech band 300 Hz ..
// 3000 Hz are cleared; the band between is split into seven equal parts, part
// b scaled by txEqGain[b]^3 / 8 (a gain of 2 is unity).
void TxEqSpectrum(const TransmitParameters& params, uint32_t sampleRate, float* re, float* im);

}  // namespace sonarch
