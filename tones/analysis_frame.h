#pragma once

#include <cstdint>

namespace sonarch {

// The frames the engine's analysis hands to the decoders. The spectral
// engine works on 2048-point blocks; consecutive receive and transmit blocks
// overlap by the length of the fixed filter response.
inline constexpr int kBlockSize = 2048;
inline constexpr int kBins = 1024;        // usable bins 0..1023
inline constexpr int kHistory = 289;      // samples kept from the previous block
inline constexpr int kNewSamples = 1759;  // kBlockSize - kHistory
inline constexpr int kCwBlockSize = 512;  // CW analysis sub-block
inline constexpr int kCwProfileColumns = 150;
inline constexpr uint32_t kCwSampleRate = 44100;  // CW mode always runs the devices at this rate

// Width of one bin in Hz; computed as rate / 2 / 1024 like the operator windows do.
inline float BinWidth(uint32_t sampleRate) {
  return static_cast<float>(sampleRate) / 2.0f / static_cast<float>(kBins);
}

// Nearest bin of a frequency: trunc((f + w/2) / w) in single precision, clamped to 0..1023.
int FrequencyToBin(float hz, uint32_t sampleRate);

}  // namespace sonarch
