#pragma once

#include <cstdint>
#include <span>

namespace sonarch {

// The little-endian fields of RIFF files, read and written in place. Kept with
// the tones because both the engine and the carried keypad clips write WAVE
// files, and the tones are the layer both reach.
inline uint16_t Le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(Le16(p)) | (static_cast<uint32_t>(Le16(p + 2)) << 16);
}
inline void PutLe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutLe32(uint8_t* p, uint32_t v) {
  PutLe16(p, static_cast<uint16_t>(v));
  PutLe16(p + 2, static_cast<uint16_t>(v >> 16));
}

inline constexpr uint16_t kPcmFormatTag = 1;

// A mono PCM "fmt " record is 16 bytes, or 18 when it ends in an extra size
// of 0; the RIFF header and the two chunk headers around it take 28 more.
inline constexpr uint32_t kShortFormatBytes = 16;
inline constexpr uint32_t kFormatRecordBytes = 18;
inline constexpr uint32_t kHeaderBytesBesideFormat = 28;

// Writes the header of a mono PCM WAVE file with `dataBytes` of samples of
// `bitsPerSample` (8 or 16) behind it: the RIFF header, the "fmt " record and
// the "data" chunk's header. The header's size (44 or 46 bytes) chooses the
// record's (16 or 18).
void PutMonoWaveHeader(std::span<uint8_t> header, uint32_t sampleRate, uint16_t bitsPerSample,
                       uint32_t dataBytes);

}  // namespace sonarch
