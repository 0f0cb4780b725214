#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tones/wave_header.h"

namespace sonarch {

// The "fmt " record of a RIFF WAVE file, 18 bytes little-endian on disk.
struct WaveFileFormat {
  uint16_t formatTag = 0;  // 1 = PCM
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;  // bytes per frame
  uint16_t bitsPerSample = 0;
  uint16_t extraSize = 0;

  bool operator==(const WaveFileFormat&) const = default;
};

inline constexpr std::string_view kOpenInputMessage = "Error opening input wave file!";

// Where the samples of a WAVE file are, or why the engine cannot use them.
struct WaveLayout {
  std::string_view fault;  // empty when usable, else the message for the operator
  WaveFileFormat format;
  uint64_t dataOffset = 0;  // first sample byte of the "data" chunk
  uint32_t dataBytes = 0;   // the size the "data" chunk declares
  uint64_t dataEnd = 0;     // end of the chunk or of the file, whichever comes first
};

// Checks the file open on fd from the RIFF header to the start of the samples:
// PCM, 1 to 4 channels of 1 to 32 bits, frames of at most 8 bytes.
[[nodiscard]] WaveLayout LocateWaveData(int fd);

// Bytes that one channel's sample occupies in a frame.
inline int SampleBytes(const WaveFileFormat& format) {
  return (format.bitsPerSample + 7) / 8;
}

// A file sample on the 16-bit scale. 8-bit samples are unsigned around 128;
// wider ones are signed and left-justified, so their two most significant
// bytes are the 16-bit sample.
inline int16_t FileSampleTo16(const uint8_t* sample, int bytes) {
  if (bytes == 1) return static_cast<int16_t>((sample[0] - 128) * 256);
  return static_cast<int16_t>(sample[bytes - 2] | (sample[bytes - 1] << 8));
}

struct WaveFileData {
  std::vector<int16_t> samples;  // the first channel of every whole frame
  WaveFileFormat format;
  std::string error;  // empty when the file was read
};

// Reads a whole file. It takes no lock, so a recording that is still being
// written can be read.
[[nodiscard]] WaveFileData ReadWaveFile(const std::filesystem::path& path);
// The same for a whole WAVE file held in memory.
[[nodiscard]] WaveFileData ReadWaveData(std::span<const uint8_t> bytes);

// Every file we write is 16-bit mono PCM and starts with this header: the
// RIFF header, the 18-byte "fmt " record and the "data" chunk's header, with
// the sizes for `dataBytes` of samples behind it.
inline constexpr uint32_t kWaveHeaderBytes = kHeaderBytesBesideFormat + kFormatRecordBytes;
using WaveHeader = std::array<uint8_t, kWaveHeaderBytes>;
[[nodiscard]] WaveHeader MonoWaveHeader(uint32_t sampleRate, uint32_t dataBytes);
// The most sample bytes whose RIFF size still fits 32 bits, kept even.
inline constexpr uint32_t kMaxWaveDataBytes = (0xFFFFFFFFu - (kWaveHeaderBytes - 8)) & ~1u;

// Writes a whole file; false with `error` set when it cannot be written.
[[nodiscard]] bool WriteMonoWaveFile(const std::filesystem::path& path, uint32_t sampleRate,
                                     std::span<const int16_t> samples, std::string& error);

}  // namespace sonarch
