#include "tones/wave_header.h"

#include <algorithm>
#include <cassert>
#include <string_view>

namespace sonarch {

namespace {

void PutTag(uint8_t* p, std::string_view tag) {
  std::copy_n(tag.data(), 4, p);
}

}  // namespace

void PutMonoWaveHeader(std::span<uint8_t> header, uint32_t sampleRate, uint16_t bitsPerSample,
                       uint32_t dataBytes) {
  const auto formatBytes = static_cast<uint32_t>(header.size()) - kHeaderBytesBesideFormat;
  assert(formatBytes == kShortFormatBytes || formatBytes == kFormatRecordBytes);
  const auto frameBytes = static_cast<uint16_t>(bitsPerSample / 8);
  uint8_t* h = header.data();
  PutTag(h, "RIFF");
  PutLe32(h + 4, static_cast<uint32_t>(header.size()) - 8 + dataBytes);
  PutTag(h + 8, "WAVE");
  PutTag(h + 12, "fmt ");
  PutLe32(h + 16, formatBytes);
  PutLe16(h + 20, kPcmFormatTag);
  PutLe16(h + 22, 1);  // mono
  PutLe32(h + 24, sampleRate);
  PutLe32(h + 28, sampleRate * frameBytes);
  PutLe16(h + 32, frameBytes);
  PutLe16(h + 34, bitsPerSample);
  uint8_t* data = h + 20 + formatBytes;
  if (formatBytes == kFormatRecordBytes) PutLe16(data - 2, 0);  // no extra bytes
  PutTag(data, "data");
  PutLe32(data + 4, dataBytes);
}

}  // namespace sonarch
