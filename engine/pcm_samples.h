#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace sonarch {

// A processed sample as the engine plays and writes it: truncated toward
// zero, held to the 16-bit range.
inline int16_t ToPcm16(float value) {
  return static_cast<int16_t>(std::clamp(value, -32768.0f, 32767.0f));
}

// A block of processed samples as the engine plays and writes them.
inline void ToPcm16(std::span<const float> samples, std::span<int16_t> pcm) {
  for (std::size_t i = 0; i < samples.size(); ++i) pcm[i] = ToPcm16(samples[i]);
}

// The same as the devices take them: two bytes each, in the machine's order.
inline void ToPcm16(std::span<const float> samples, std::span<uint8_t> bytes) {
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const int16_t sample = ToPcm16(samples[i]);
    std::memcpy(bytes.data() + 2 * i, &sample, 2);
  }
}

// 16-bit samples as the devices and the wave reader deliver them (two bytes
// each, in the machine's order), as the chains take them.
inline void FromPcm16(std::span<const uint8_t> bytes, std::span<float> samples) {
  for (std::size_t i = 0; i < samples.size(); ++i) {
    int16_t sample;
    std::memcpy(&sample, bytes.data() + 2 * i, 2);
    samples[i] = static_cast<float>(sample);
  }
}

}  // namespace sonarch
