#pragma once

#include <cstdint>

namespace sonarch {

// The rules for turning the operator's cut-off
// frequencies in Hz into the bins the engine filters by. Entries are rounded
// to the nearest bin and held inside the spectrum; they are never refused.
// (The bands' rules, which depend on the band's other entry, live with the
// receive settings: settings/receive_settings.h.)
// Reject Below cutoff: 1..1023.
uint16_t RejectBelowBin(double hz, uint32_t sampleRate);
// Reject Above cutoff: 1..1023, or 1024 (nothing rejected) above the Nyquist frequency.
uint16_t RejectAboveBin(double hz, uint32_t sampleRate);

// Changing the noise reduction's stages sets its delay to a third of them, 1..50.
uint8_t DelayForStages(int stages);

// A transmit EQ slider (0..1) as the gain the engine applies: 0.1 is unity.
inline float TxEqGainFromSlider(float slider) {
  return (slider + 0.1f) * 10.0f;
}

}  // namespace sonarch
