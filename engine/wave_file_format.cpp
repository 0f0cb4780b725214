#include "engine/wave_file_format.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>

#include "engine/unique_fd.h"

namespace sonarch {

namespace {

// WAVE_FORMAT_EXTENSIBLE: what most recorders write for 24-bit and multi-channel
// audio. Its 40-byte record ends in a sub-format GUID whose first two bytes are
// the format code; the other fourteen are fixed.
constexpr uint16_t kExtensible = 0xFFFE;
constexpr uint32_t kExtensibleRecordBytes = 40;
constexpr uint16_t kExtensibleExtraBytes = 22;
constexpr std::array<uint8_t, 14> kSubFormatTail = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                    0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr uint16_t kMaxChannels = 4;
constexpr uint32_t kMaxRate = 768000;
constexpr uint16_t kMaxBlockAlign = 8;
constexpr uint16_t kMaxBits = 32;
constexpr std::size_t kReadChunk = 131072;

struct Chunk {
  uint64_t body = 0;  // offset of the first byte after the 8-byte chunk header
  uint32_t size = 0;
  // Chunks start on even offsets: an odd-sized body is followed by a pad byte.
  uint64_t Next() const { return body + size + (size & 1u); }
};

// The first chunk called `id` whose header lies within [pos, end).
std::optional<Chunk> FindChunk(int fd, uint64_t pos, uint64_t end, const char (&id)[5]) {
  while (pos + 8 <= end) {
    std::array<uint8_t, 8> header{};
    if (ReadAt(fd, header.data(), header.size(), pos) != header.size()) return std::nullopt;
    const Chunk chunk{pos + 8, Le32(header.data() + 4)};
    if (std::memcmp(header.data(), id, 4) == 0) return chunk;
    pos = chunk.Next();
  }
  return std::nullopt;
}

WaveFileFormat DecodeFormat(const std::array<uint8_t, kExtensibleRecordBytes>& r) {
  return {Le16(&r[0]),  Le16(&r[2]),  Le32(&r[4]), Le32(&r[8]),
          Le16(&r[12]), Le16(&r[14]), Le16(&r[16])};
}

// An extensible record whose sub-format is PCM describes a PCM file like any other.
bool ExtensiblePcm(const std::array<uint8_t, kExtensibleRecordBytes>& r, uint32_t size) {
  if (size < kExtensibleRecordBytes || Le16(&r[0]) != kExtensible) return false;
  if (Le16(&r[16]) < kExtensibleExtraBytes) return false;
  const uint8_t* guid = &r[24];
  return Le16(guid) == kPcmFormatTag &&
         std::equal(kSubFormatTail.begin(), kSubFormatTail.end(), guid + 2);
}

// Besides the stated limits, a frame must hold every channel's sample; a zero
// block align would otherwise divide by zero when counting frames. A rate of
// 0 Hz or beyond what any sound card records is a damaged header.
bool LayoutUsable(const WaveFileFormat& f) {
  if (f.samplesPerSec == 0 || f.samplesPerSec > kMaxRate) return false;
  if (f.channels > kMaxChannels || f.blockAlign > kMaxBlockAlign) return false;
  if (f.channels == 0 || f.bitsPerSample == 0 || f.bitsPerSample > kMaxBits) return false;
  return f.blockAlign >= f.channels * SampleBytes(f);
}

}  // namespace

WaveLayout LocateWaveData(int fd) {
  WaveLayout layout;
  struct stat info {};
  const uint64_t fileSize = ::fstat(fd, &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;

  std::optional<Chunk> riff;
  for (uint64_t pos = 0; (riff = FindChunk(fd, pos, fileSize, "RIFF")); pos = riff->Next()) {
    std::array<uint8_t, 4> form{};
    if (ReadAt(fd, form.data(), form.size(), riff->body) == form.size() &&
        std::memcmp(form.data(), "WAVE", 4) == 0)
      break;
  }
  if (!riff) {
    layout.fault = "Error locating wave data in input wave file!";
    return layout;
  }
  const uint64_t riffEnd = std::min(riff->body + riff->size, fileSize);

  const std::optional<Chunk> fmt = FindChunk(fd, riff->body + 4, riffEnd, "fmt ");
  if (!fmt) {
    layout.fault = "Error locating data format in input wave file!";
    return layout;
  }
  std::array<uint8_t, kExtensibleRecordBytes> record{};
  const uint32_t recordBytes = std::min(fmt->size, kExtensibleRecordBytes);
  if (ReadAt(fd, record.data(), recordBytes, fmt->body) != recordBytes) {
    layout.fault = "Error reading format specifier in input wave file!";
    return layout;
  }
  const bool extensiblePcm = ExtensiblePcm(record, fmt->size);
  if (fmt->size > kFormatRecordBytes && !extensiblePcm) {
    layout.fault = "Error in input wave file format header!";
    return layout;
  }
  layout.format = DecodeFormat(record);
  if (extensiblePcm) layout.format.formatTag = kPcmFormatTag;
  if (layout.format.formatTag != kPcmFormatTag) {
    layout.fault = "Input wave file format is not PCM!";
    return layout;
  }
  if (!LayoutUsable(layout.format)) {
    layout.fault = "Error in input wave file format header - Channels/BlockSize!";
    return layout;
  }

  const std::optional<Chunk> data = FindChunk(fd, fmt->Next(), riffEnd, "data");
  if (!data) {
    layout.fault = "Error locating audio data in input wave file!";
    return layout;
  }
  layout.dataOffset = data->body;
  layout.dataBytes = data->size;
  layout.dataEnd = std::min(data->body + data->size, fileSize);
  return layout;
}

namespace {

WaveFileData ReadWave(const UniqueFd& file) {
  WaveFileData result;
  if (!file.IsOpen()) {
    result.error = kOpenInputMessage;
    return result;
  }
  const WaveLayout layout = LocateWaveData(file.Get());
  result.format = layout.format;
  if (!layout.fault.empty()) {
    result.error = layout.fault;
    return result;
  }

  const std::size_t frameBytes = layout.format.blockAlign;
  const int sampleBytes = SampleBytes(layout.format);
  result.samples.resize((layout.dataEnd - layout.dataOffset) / frameBytes);
  // Whole frames per read, so no frame straddles two reads.
  std::vector<uint8_t> buffer(kReadChunk - kReadChunk % frameBytes);
  std::size_t frames = 0;
  for (uint64_t pos = layout.dataOffset; frames < result.samples.size();) {
    const std::size_t want = std::min(buffer.size(), (result.samples.size() - frames) * frameBytes);
    const std::size_t got = ReadAt(file.Get(), buffer.data(), want, pos);
    int16_t* out = result.samples.data() + frames;
    const std::size_t whole = got / frameBytes;
    for (std::size_t i = 0; i < whole; ++i)
      out[i] = FileSampleTo16(&buffer[i * frameBytes], sampleBytes);
    frames += whole;
    if (got < want) break;
    pos += got;
  }
  result.samples.resize(frames);  // the file was cut short while being read
  return result;
}

}  // namespace

WaveFileData ReadWaveFile(const std::filesystem::path& path) {
  return ReadWave(UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)));
}

WaveFileData ReadWaveData(std::span<const uint8_t> bytes) {
  // An anonymous file, so memory goes through exactly the checks a file does.
  const UniqueFd file(::memfd_create("wave", MFD_CLOEXEC));
  if (file.IsOpen() &&
      ::write(file.Get(), bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    WaveFileData failed;
    failed.error = kOpenInputMessage;
    return failed;
  }
  return ReadWave(file);
}

WaveHeader MonoWaveHeader(uint32_t sampleRate, uint32_t dataBytes) {
  WaveHeader header{};
  PutMonoWaveHeader(header, sampleRate, 16, dataBytes);
  return header;
}

bool WriteMonoWaveFile(const std::filesystem::path& path, uint32_t sampleRate,
                       std::span<const int16_t> samples, std::string& error) {
  if (samples.size() > kMaxWaveDataBytes / 2) {
    error = "too long for a wave file";
    return false;
  }
  const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> bytes(kWaveHeaderBytes + std::size_t{dataBytes});
  std::ranges::copy(MonoWaveHeader(sampleRate, dataBytes), bytes.begin());
  for (std::size_t i = 0; i < samples.size(); ++i)
    PutLe16(&bytes[kWaveHeaderBytes + 2 * i], static_cast<uint16_t>(samples[i]));

  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  file.close();
  if (!file) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace sonarch
