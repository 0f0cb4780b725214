/*
 * Tests WaveFiles and the free functions beside it by writing small WAVE files byte by byte into a
 * fresh temporary folder and checking what the engine reads, writes and reports. Bytes,
 * FormatChunk, Chunk, Riff and Wave build the fixtures. WaveFilesTest owns the folder, an
 * EngineError and a WaveFiles bound to it, so every failure text is read back through error_.
 * Input tests call ResetDspFiles and then OpenInputWave before ReadInputFrames. Output tests pass
 * blocks to AppendOutput, whose counts meet the end marker that reaching the input's end sets.
 * ReadWaveFile and WriteMonoWaveFile are checked against the same files, and InTimeWindow against
 * a table of clock times.
 */
#include "engine/wave_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "support/allocation_counter.h"

namespace sonarch {
namespace {

namespace fs = std::filesystem;

// Little-endian bytes for fixture files.
struct Bytes {
  // Grows by appends only; each builder returns *this so calls chain, as in Bytes{}.Text("fmt
  // ").U32(16).
  std::vector<uint8_t> data;
  Bytes& Text(std::string_view text) {
    data.insert(data.end(), text.begin(), text.end());
    return *this;
  }
  // Low byte first: U16(0x1234) appends 0x34 and then 0x12.
  Bytes& U16(uint16_t v) {
    data.push_back(static_cast<uint8_t>(v));
    data.push_back(static_cast<uint8_t>(v >> 8));
    return *this;
  }
  // Two little-endian halves, low half first, give four bytes from least to most significant.
  Bytes& U32(uint32_t v) {
    return U16(static_cast<uint16_t>(v)).U16(static_cast<uint16_t>(v >> 16));
  }
  Bytes& Raw(const std::vector<uint8_t>& raw) {
    data.insert(data.end(), raw.begin(), raw.end());
    return *this;
  }
};

// Written into fixture headers and, through OpenInput's default, also the rate the engine is asked
// to read at, so most fixtures need no resampling.
constexpr uint32_t kFixtureRate = 11025;

// Fields of a "fmt " record; designated initialisers in the tests override only what each case
// needs.
struct FixtureFormat {
  uint16_t tag = 1;
  uint16_t channels = 1;
  uint16_t bits = 16;
  int blockAlign = -1;  // -1: channels × sample bytes
  uint32_t fmtSize = 16;
  uint16_t subFormat = 0;  // with tag 0xFFFE and 40 bytes: the sub-format's code
  uint32_t rate = kFixtureRate;
};

constexpr uint16_t kExtensible = 0xFFFE;

// A "fmt " chunk of fmtSize bytes; beyond 18 the extra bytes are zeros, or
// the extensible record's valid bits, channel mask and sub-format GUID.
std::vector<uint8_t> FormatChunk(const FixtureFormat& f) {
  // Block align defaults to channels times whole bytes per sample: 2 channels of 24 bits give 2 ×
  // 3 = 6.
  const auto align =
      static_cast<uint16_t>(f.blockAlign >= 0 ? f.blockAlign : f.channels * ((f.bits + 7) / 8));
  Bytes body;
  // Tag, channels, rate, byte rate (rate × align), block align and bits make the 16 bytes every
  // "fmt " record starts with.
  body.U16(f.tag).U16(f.channels).U32(f.rate).U32(f.rate * align).U16(align).U16(f.bits);
  // The extra-size field is written only for records of 18 bytes or more and counts the bytes
  // after it, 22 for a 40-byte record.
  if (f.fmtSize >= 18) body.U16(static_cast<uint16_t>(f.fmtSize - 18));
  // Valid bits, channel mask, sub-format code and the remaining GUID bytes are written only when
  // the record has room for all of them; a shorter extensible record keeps zeros there.
  if (f.tag == kExtensible && f.fmtSize >= 40) {
    body.U16(f.bits).U32(0x4).U16(f.subFormat);
    body.Raw({0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71});
  }
  // Truncates or zero-pads the body to exactly fmtSize, so the declared chunk size always matches
  // the bytes that follow.
  body.data.resize(f.fmtSize);
  return Bytes{}.Text("fmt ").U32(f.fmtSize).Raw(body.data).data;
}

// Four-character id, little-endian byte count, then the body; no pad byte is added for odd sizes.
std::vector<uint8_t> Chunk(std::string_view id, const std::vector<uint8_t>& body) {
  return Bytes{}.Text(id).U32(static_cast<uint32_t>(body.size())).Raw(body).data;
}

// The RIFF size covers "WAVE" and every chunk, since Chunk counts the whole wave body.
std::vector<uint8_t> Riff(const std::vector<std::vector<uint8_t>>& chunks) {
  Bytes wave;
  wave.Text("WAVE");
  for (const auto& chunk : chunks) wave.Raw(chunk);
  return Chunk("RIFF", wave.data);
}

std::vector<uint8_t> Wave(const FixtureFormat& f, const std::vector<uint8_t>& samples) {
  return Riff({FormatChunk(f), Chunk("data", samples)});
}

// Each sample becomes two little-endian bytes, with two's complement kept by the cast.
std::vector<uint8_t> Pcm16(const std::vector<int16_t>& samples) {
  Bytes bytes;
  for (const int16_t s : samples) bytes.U16(static_cast<uint16_t>(s));
  return bytes.data;
}

// Pairs bytes, low first, back into samples; a trailing odd byte is ignored.
std::vector<int16_t> Decode16(const std::vector<uint8_t>& bytes) {
  std::vector<int16_t> samples;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    samples.push_back(static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8)));
  return samples;
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The top byte is widened to uint32_t before the 24-bit shift, so a byte of 0x80 or more does not
// shift into int's sign bit.
uint32_t Le32At(const std::vector<uint8_t>& bytes, std::size_t at) {
  return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
         (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

// Holds an exclusive lock on a file the way another program would.
class ForeignLock {
 public:
  // O_CREAT lets a lock be taken on a file that does not exist yet. LOCK_NB makes the expectation
  // fail at once, instead of waiting, if any descriptor already holds a lock.
  explicit ForeignLock(const fs::path& path) : fd_(::open(path.c_str(), O_RDWR | O_CREAT, 0644)) {
    EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
  }
  // Closing the descriptor releases the lock.
  ~ForeignLock() { ::close(fd_); }
  // Copying is deleted so the descriptor is closed exactly once.
  ForeignLock(const ForeignLock&) = delete;
  ForeignLock& operator=(const ForeignLock&) = delete;

 private:
  int fd_;
};

class WaveFilesTest : public ::testing::Test {
 protected:
  // mkdtemp replaces the X's with a unique name and creates the folder, so each test has its own
  // in.wav and out.wav.
  WaveFilesTest() {
    std::string pattern = (fs::temp_directory_path() / "wave_files_XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
  }
  // Removes the folder and every file the test left in it.
  ~WaveFilesTest() override { fs::remove_all(dir_); }

  fs::path Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    fs::path path = dir_ / name;
    // The stream is a temporary, closed at the end of this statement, so the file is complete on
    // disk before the path is returned.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  // The input read at `rate`, the file's own unless told.
  void OpenInput(const std::vector<uint8_t>& bytes, uint32_t rate = kFixtureRate) {
    // Every input test reads in.wav and would write out.wav. If opening fails, the assertion
    // prints the recorded error text.
    files_.ResetDspFiles(Write("in.wav", bytes), dir_ / "out.wav");
    const WaveFileNotice notice = files_.OpenInputWave(rate);
    ASSERT_FALSE(notice.errorRecorded) << error_.Get().text;
  }

  std::vector<int16_t> Read16(uint32_t n, WaveFileNotice* notice = nullptr) {
    // Prefilled with 0xEE, so any byte the read leaves unwritten shows up as -4370 rather than
    // passing as zero.
    std::vector<uint8_t> capture(std::size_t{2} * n, 0xEE);
    // The final true asks for two-byte little-endian samples, which Decode16 expects; the stereo
    // and 8-bit tests pass false to get one byte a frame.
    const WaveFileNotice result = files_.ReadInputFrames(capture, n, true);
    if (notice != nullptr) *notice = result;
    return Decode16(capture);
  }

  WaveFileNotice Append(const std::vector<int16_t>& block, bool record, BlockWriter writer) {
    // Output is written at 11024 frames a second, the rate the header checks below expect.
    return files_.AppendOutput(block, record, writer, 11024);
  }

  fs::path dir_;
  EngineError error_;
  WaveFiles files_{error_};
};

// One malformed input: its test name, its bytes and the exact error text OpenInputWave must
// record.
struct RefusedInput {
  const char* name;
  std::vector<uint8_t> bytes;
  std::string_view message;
};
// gtest finds this overload by argument-dependent lookup, so failure messages print only the row
// name and not the byte vector.
void PrintTo(const RefusedInput& row, std::ostream* out) {
  *out << row.name;
}

std::vector<RefusedInput> RefusedInputs() {
  const std::vector<uint8_t> samples = Pcm16({1, 2, 3, 4});
  // A whole file cut to 30 bytes: after 12 bytes of RIFF header and 8 of "fmt " header, only 10 of
  // the 16 record bytes remain.
  std::vector<uint8_t> truncated = Wave({}, samples);
  truncated.resize(30);  // ends inside the "fmt " chunk
  // Rows cover a non-RIFF file, a missing format chunk, a 40-byte plain PCM record, an extensible
  // float record and a short extensible one, a cut header, a non-PCM tag, frames of 5 and 16
  // bytes, zero block align, a rate of 0 or 4294967295, and a missing data chunk.
  return {
      {"NotRiff", Chunk("JUNK", samples), "Error locating wave data in input wave file!"},
      {"NoFormatChunk", Riff({Chunk("data", samples)}),
       "Error locating data format in input wave file!"},
      {"LongFormatRecord", Wave({.fmtSize = 40}, samples),
       "Error in input wave file format header!"},
      {"ExtensibleFloat",
       Wave({.tag = kExtensible, .bits = 32, .fmtSize = 40, .subFormat = 3}, samples),
       "Error in input wave file format header!"},
      {"ExtensibleTooShort", Wave({.tag = kExtensible, .fmtSize = 30, .subFormat = 1}, samples),
       "Error in input wave file format header!"},
      {"TruncatedHeader", truncated, "Error reading format specifier in input wave file!"},
      {"FloatSamples", Wave({.tag = 3, .bits = 32}, samples), "Input wave file format is not PCM!"},
      {"FiveChannels", Wave({.channels = 5, .bits = 8}, samples),
       "Error in input wave file format header - Channels/BlockSize!"},
      {"SixteenByteFrames", Wave({.channels = 4, .bits = 32}, samples),
       "Error in input wave file format header - Channels/BlockSize!"},
      {"ZeroBlockAlign", Wave({.blockAlign = 0}, samples),
       "Error in input wave file format header - Channels/BlockSize!"},
      {"NoRate", Wave({.rate = 0}, samples),
       "Error in input wave file format header - Channels/BlockSize!"},
      {"ImpossibleRate", Wave({.rate = 4294967295u}, samples),
       "Error in input wave file format header - Channels/BlockSize!"},
      {"NoDataChunk", Riff({FormatChunk({}), Chunk("LIST", samples)}),
       "Error locating audio data in input wave file!"},
  };
}

class OpenInputRefusal : public WaveFilesTest,
                         public ::testing::WithParamInterface<RefusedInput> {};

// Each refusal must record an input-file error with the row's exact text and leave no input open.
// ReadWaveFile must report that same text for the same file.
TEST_P(OpenInputRefusal, RecordsTheMessageAndClosesTheFile) {
  files_.ResetDspFiles(Write("in.wav", GetParam().bytes), dir_ / "out.wav");
  EXPECT_TRUE(files_.OpenInputWave(kFixtureRate).errorRecorded);
  EXPECT_EQ(error_.Get().kind, ErrorKind::kInputFile);
  EXPECT_EQ(error_.Get().text, GetParam().message);
  EXPECT_FALSE(files_.InputOpen());
  EXPECT_EQ(ReadWaveFile(dir_ / "in.wav").error, GetParam().message);
}

// What most recorders write for 24-bit and multi-channel audio: an extensible
// record whose sub-format is PCM is the PCM file it describes.
TEST_F(WaveFilesTest, ExtensiblePcmReadsAsPcm) {
  // 16-bit samples come from Pcm16. The 24-bit bytes are three per sample, low first, forming
  // 0x03E800 and 0xFC1800, whose top 16 bits are 1000 and -1000.
  for (const uint16_t bits : {16, 24}) {
    const std::vector<uint8_t> raw =
        bits == 16 ? Pcm16({1000, -1000}) : std::vector<uint8_t>{0, 0xE8, 0x03, 0, 0x18, 0xFC};
    // Opened fresh on each pass; CloseWaveFiles at the end of the loop body releases the file
    // before it is rewritten.
    OpenInput(Wave({.tag = kExtensible, .bits = bits, .fmtSize = 40, .subFormat = 1}, raw));
    EXPECT_EQ(Read16(2, nullptr), (std::vector<int16_t>{1000, -1000})) << bits;
    const WaveFileData read = ReadWaveFile(dir_ / "in.wav");
    EXPECT_EQ(read.error, "") << bits;
    // The extensible tag is reported as plain PCM, tag 1.
    EXPECT_EQ(read.format.formatTag, 1) << bits;
    EXPECT_EQ(read.samples, (std::vector<int16_t>{1000, -1000})) << bits;
    (void)files_.CloseWaveFiles();
  }
}

// The row name becomes the test's name, so each malformed file shows up as its own case.
INSTANTIATE_TEST_SUITE_P(WaveFiles, OpenInputRefusal, ::testing::ValuesIn(RefusedInputs()),
                         [](const auto& row) { return std::string(row.param.name); });

// A data chunk's size is a claim; the count is of the frames the file holds.
TEST_F(WaveFilesTest, FramesAreCountedFromTheFileNotTheHeader) {
  // A claimed data size, and the number of 16-bit frames actually written after the header.
  struct Case {
    const char* name;
    uint32_t claimedBytes;
    std::size_t samples;
  };
  for (const Case c : {Case{"cut short", 22050, 3}, Case{"header only", 22050, 0},
                       Case{"claims 4 GB", 0xFFFFFFF0u, 5}}) {
    std::vector<uint8_t> bytes = Wave({}, Pcm16(std::vector<int16_t>(c.samples, 7)));
    // The data chunk's size field is the four bytes just before the samples; with 3 samples it
    // starts 6 + 4 bytes from the end.
    const std::size_t dataSize = bytes.size() - 2 * c.samples - 4;
    // Overwrites that size with the claim, low byte first, leaving the samples untouched.
    for (int i = 0; i < 4; ++i)
      bytes[dataSize + i] = static_cast<uint8_t>(c.claimedBytes >> (8 * i));
    OpenInput(bytes);
    // The count is the frames present (3, 0 or 5), whatever the size field said.
    EXPECT_EQ(files_.inputFrames(), c.samples) << c.name;
    (void)files_.CloseWaveFiles();
  }
}

TEST_F(WaveFilesTest, MissingInputIsRefused) {
  files_.ResetDspFiles(dir_ / "absent.wav", dir_ / "out.wav");
  EXPECT_TRUE(files_.OpenInputWave(kFixtureRate).errorRecorded);
  EXPECT_EQ(error_.Get().kind, ErrorKind::kInputFile);
  EXPECT_EQ(error_.Get().text, "Error opening input wave file!");
  // winCode carries the errno from the failed open.
  EXPECT_EQ(error_.Get().winCode, ENOENT);
  EXPECT_EQ(ReadWaveFile(dir_ / "absent.wav").error, "Error opening input wave file!");
}

TEST_F(WaveFilesTest, InputLockedElsewhereIsRefused) {
  const fs::path path = Write("in.wav", Wave({}, Pcm16({1, 2})));
  // Held for the whole test, so the open meets a file locked through another descriptor.
  const ForeignLock lock(path);
  files_.ResetDspFiles(path, dir_ / "out.wav");
  EXPECT_TRUE(files_.OpenInputWave(kFixtureRate).errorRecorded);
  EXPECT_EQ(error_.Get().kind, ErrorKind::kInputFile);
  EXPECT_EQ(error_.Get().text, "Error opening input wave file!");
}

TEST_F(WaveFilesTest, OutputLockedElsewhereIsRefusedAndLeftIntact) {
  // The output path already holds four bytes, which must survive the refused create.
  const fs::path path = Write("out.wav", {'k', 'e', 'e', 'p'});
  const ForeignLock lock(path);
  files_.ResetDspFiles(dir_ / "in.wav", path);
  // The first recorded block is what creates the output, so the refusal shows up on Append.
  const WaveFileNotice notice = Append(std::vector<int16_t>(1759, 5), true, BlockWriter::kDsp);
  EXPECT_TRUE(notice.errorRecorded);
  EXPECT_EQ(error_.Get().kind, ErrorKind::kOutputFile);
  EXPECT_EQ(error_.Get().text, "Error creating output wave file!");
  EXPECT_FALSE(files_.OutputOpen());
  // The file is neither truncated nor overwritten while another program holds its lock.
  EXPECT_EQ(ReadBytes(path), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
}

TEST_F(WaveFilesTest, OutputOverTheOpenInputIsRefused) {
  OpenInput(Wave({}, Pcm16({1, 2, 3})));
  // Both paths now name the file OpenInput just opened, so creating the output would overwrite the
  // input being read.
  files_.ResetDspFiles(dir_ / "in.wav", dir_ / "in.wav");
  EXPECT_TRUE(Append(std::vector<int16_t>(1759), true, BlockWriter::kDsp).errorRecorded);
  EXPECT_EQ(error_.Get().text, "Error creating output wave file!");
  EXPECT_EQ(ReadWaveFile(dir_ / "in.wav").samples, (std::vector<int16_t>{1, 2, 3}));
}

TEST_F(WaveFilesTest, ChunksAfterTheSamplesAreNotAudio) {
  // The data chunk holds 7 and 8; the LIST chunk after it holds 9s, which must not be read as
  // audio.
  OpenInput(Riff({FormatChunk({}), Chunk("data", Pcm16({7, 8})), Chunk("LIST", Pcm16({9, 9}))}));
  WaveFileNotice notice;
  // Two frames come from the file, then zeros for the two asked for beyond its end, and this read
  // sets inputEnded.
  EXPECT_EQ(Read16(4, &notice), (std::vector<int16_t>{7, 8, 0, 0}));
  EXPECT_TRUE(notice.inputEnded);
}

TEST_F(WaveFilesTest, StereoInputDeliversItsFirstChannel) {
  std::vector<int16_t> interleaved;
  // The left channel runs -4000, -3000 and so on up to 3000 in steps of 1000; the right channel is
  // a constant -7, which must never appear.
  for (int16_t i = 0; i < 8; ++i) {
    interleaved.push_back(static_cast<int16_t>(i * 1000 - 4000));
    interleaved.push_back(-7);
  }
  OpenInput(Wave({.channels = 2}, Pcm16(interleaved)));
  // 16 interleaved values at two channels a frame make 8 frames.
  EXPECT_EQ(files_.inputFrames(), 8u);
  EXPECT_EQ(Read16(4), (std::vector<int16_t>{-4000, -3000, -2000, -1000}));

  // The 8-bit capture format keeps the high byte around the zero level 128.
  std::vector<uint8_t> capture(4);
  // Frames 5 to 8 have left samples 0, 1000, 2000 and 3000. Their high bytes 0, 3, 7 and 11, plus
  // 128, give the bytes below, and frames remain, so input has not ended.
  EXPECT_FALSE(files_.ReadInputFrames(capture, 4, false).inputEnded);
  EXPECT_EQ(capture, (std::vector<uint8_t>{128, 131, 135, 139}));
}

// A file's sample width, its raw data bytes and the 16-bit samples they must read as.
struct Scaling {
  uint16_t bits;
  std::vector<uint8_t> raw;
  std::vector<int16_t> expected;
};
void PrintTo(const Scaling& row, std::ostream* out) {
  *out << row.bits << "-bit";
}

class SampleScaling : public WaveFilesTest, public ::testing::WithParamInterface<Scaling> {};

// Reading exactly the frames the file holds does not report the end of input; ReadWaveFile must
// scale the same way.
TEST_P(SampleScaling, BringsFileSamplesToTheSixteenBitRange) {
  const Scaling& row = GetParam();
  OpenInput(Wave({.bits = row.bits}, row.raw));
  const auto n = static_cast<uint32_t>(row.expected.size());
  WaveFileNotice notice;
  EXPECT_EQ(Read16(n, &notice), row.expected);
  EXPECT_FALSE(notice.inputEnded);
  EXPECT_EQ(ReadWaveFile(dir_ / "in.wav").samples, row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    WaveFiles, SampleScaling,
    ::testing::Values(
        Scaling{8, {0, 128, 255, 127}, {-32768, 0, 32512, -256}},
        Scaling{16, {0x00, 0x80, 0x01, 0x00, 0xFF, 0x7F}, {-32768, 1, 32767}},
        Scaling{24,
                {0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0x80, 0x01, 0x00, 0x00, 0xFF, 0xFF},
                {-32768, 32767, 1, -1}},
        Scaling{32,
                {0, 0, 0, 0x80, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0x01, 0x00, 0, 0, 0xFF, 0xFF},
                {-32768, 32767, 1, -1}}),
    [](const auto& row) { return std::to_string(row.param.bits) + "Bit"; });

TEST_F(WaveFilesTest, LastPartialBlockKeepsItsFramesAndCountsAWholeBlock) {
  // Values 1 to 1000 repeating, so no file sample is zero and padding zeros stand apart from file
  // data.
  std::vector<int16_t> input(3000);
  for (std::size_t i = 0; i < input.size(); ++i) input[i] = static_cast<int16_t>(i % 1000 + 1);
  OpenInput(Wave({}, Pcm16(input)));
  EXPECT_EQ(files_.inputFrames(), 3000u);

  WaveFileNotice notice;
  // The first of two 1759-frame reads; 1241 frames remain after it, so no end marker is set yet.
  const std::vector<int16_t> first = Read16(1759, &notice);
  EXPECT_FALSE(notice.inputEnded);
  EXPECT_EQ(first, std::vector<int16_t>(input.begin(), input.begin() + 1759));
  EXPECT_EQ(files_.endMarker(), kNoEndMarker);
  // The recorded block is written; output is not done while no end marker exists.
  EXPECT_FALSE(Append(first, true, BlockWriter::kDsp).outputDone);

  // Gets the last 1241 frames plus 518 zeros of padding.
  const std::vector<int16_t> second = Read16(1759, &notice);
  EXPECT_TRUE(notice.inputEnded);
  std::vector<int16_t> expected(input.begin() + 1759, input.end());
  expected.resize(1759, 0);
  EXPECT_EQ(second, expected);
  // Whole blocks are counted, 2 × 1759 = 3518 frames including the padding, and the end marker
  // takes that count.
  EXPECT_EQ(files_.inputRead(), 3518u);
  EXPECT_EQ(files_.endMarker(), 3518u);

  // The second block brings outputWritten to the end marker, 3518, so output is done, with the
  // padding written into the file.
  notice = Append(second, true, BlockWriter::kDsp);
  EXPECT_TRUE(notice.outputDone);
  EXPECT_FALSE(notice.errorRecorded);
  EXPECT_EQ(files_.outputWritten(), 3518u);
  EXPECT_FALSE(files_.CloseWaveFiles().errorRecorded);
  EXPECT_EQ(ReadWaveFile(dir_ / "out.wav").samples.size(), 3518u);
}

// Zero crossings per second over the middle half of `samples`: twice the
// frequency of a sine.
double CrossingRate(const std::vector<int16_t>& samples, uint32_t rate) {
  // Only the middle half is measured, so the tone's start and its end, followed by padding, do not
  // count.
  const std::size_t first = samples.size() / 4;
  const std::size_t last = 3 * samples.size() / 4;
  int crossings = 0;
  for (std::size_t i = first + 1; i < last; ++i)
    crossings += (samples[i - 1] < 0) != (samples[i] < 0);
  // Crossings per measured sample times the rate: a 700 Hz sine crosses zero 1400 times a second.
  return crossings * static_cast<double>(rate) / static_cast<double>(last - first);
}

// A file recorded at another rate than the engine's is heard at its own
// pitch and lasts as long: it is resampled, not played faster or slower.
TEST_F(WaveFilesTest, InputAtAnotherRateKeepsItsPitchAndLength) {
  struct Case {
    uint32_t fileRate;
    uint32_t engineRate;
  };
  // A 700 Hz tone at amplitude 10000, sampled at the file's own rate for half a second.
  constexpr double kToneHz = 700;
  for (const Case c : {Case{8000, 44100}, Case{11025, 44100}, Case{22050, 44100},
                       Case{48000, 44100}, Case{44100, 11024}, Case{8000, 11024}}) {
    std::vector<int16_t> tone(c.fileRate / 2);  // half a second
    for (std::size_t i = 0; i < tone.size(); ++i)
      tone[i] = static_cast<int16_t>(std::lround(
          10000 * std::sin(2 * std::numbers::pi * kToneHz * static_cast<double>(i) / c.fileRate)));
    // The engine reads at engineRate while the header says fileRate, so opening must set up
    // resampling.
    OpenInput(Wave({.rate = c.fileRate}, Pcm16(tone)), c.engineRate);
    // Read as the processing step reads, which allocates nothing.
    std::vector<uint8_t> capture(2 * kNewSamples);
    std::vector<uint8_t> bytes;
    // Reserved beyond the most the loop is expected to append, so the test's own inserts do not
    // allocate inside the counted span.
    bytes.reserve(c.engineRate + 2 * capture.size());
    const long allocations = test_support::AllocationCount();
    WaveFileNotice notice;
    // Reads block by block until the input reports its end; the last read is padded past the end
    // with zeros.
    while (!notice.inputEnded && !notice.errorRecorded) {
      notice = files_.ReadInputFrames(capture, kNewSamples, true);
      bytes.insert(bytes.end(), capture.begin(), capture.end());
    }
    // The allocation counter must not move while reading, resampling included.
    EXPECT_EQ(test_support::AllocationCount(), allocations) << c.fileRate;
    const std::vector<int16_t> heard = Decode16(bytes);
    const double expected = c.engineRate / 2.0;
    // The end marker equals every frame delivered, padding included. That total must be at least
    // half a second at the engine rate and less than one more block.
    EXPECT_EQ(files_.endMarker(), heard.size()) << c.fileRate;
    EXPECT_GE(static_cast<double>(heard.size()), expected) << c.fileRate;
    EXPECT_LT(static_cast<double>(heard.size()), expected + kNewSamples) << c.fileRate;
    // The sound ends within a few milliseconds of half a second.
    const auto last = static_cast<double>(std::distance(
        std::find_if(heard.rbegin(), heard.rend(), [](int16_t s) { return std::abs(s) > 1000; }),
        heard.rend()));
    // Within 0.5% of the engine rate, that is 5 ms, of half a second.
    EXPECT_NEAR(last, expected, c.engineRate * 0.005) << c.fileRate;
    // 2 × 700 = 1400 crossings a second, within 4.
    EXPECT_NEAR(CrossingRate(heard, c.engineRate), 2 * kToneHz, 4) << c.fileRate;
    (void)files_.CloseWaveFiles();
  }
}

TEST_F(WaveFilesTest, EndOfDataIsSilenceInTheEightBitCaptureFormat) {
  // Two 8-bit frames are in the file; five are asked for.
  OpenInput(Wave({.bits = 8}, {200, 60}));
  std::vector<uint8_t> capture(5, 0xEE);
  EXPECT_TRUE(files_.ReadInputFrames(capture, 5, false).inputEnded);
  // The file's bytes pass straight into the 8-bit capture. The three frames past the end become
  // 128, its zero level, with none of the 0xEE fill left.
  EXPECT_EQ(capture, (std::vector<uint8_t>{200, 60, 128, 128, 128}));
}

TEST_F(WaveFilesTest, CountingWithoutRecordingStopsAtTheEndMarker) {
  // 3000 frames: two reads of 1759 reach the end and set the end marker to 3518.
  OpenInput(Wave({}, Pcm16(std::vector<int16_t>(3000, 9))));
  (void)Read16(1759);
  (void)Read16(1759);
  const std::vector<int16_t> block(1759);
  // With recording off, blocks are only counted: 1759 frames fall short of the marker, and 3518
  // reach it.
  EXPECT_FALSE(Append(block, false, BlockWriter::kDsp).outputDone);
  EXPECT_TRUE(Append(block, false, BlockWriter::kDsp).outputDone);
  // No output file is created when nothing is recorded.
  EXPECT_FALSE(fs::exists(dir_ / "out.wav"));
}

// Recording stopped while a file is processed: the output is whole and free
// for another program at once, and the input reads on to its end.
TEST_F(WaveFilesTest, ClosingTheOutputLeavesTheInputReading) {
  OpenInput(Wave({}, Pcm16(std::vector<int16_t>(3000, 9))));
  // One recorded block is written before the output is closed.
  const std::vector<int16_t> first = Read16(1759);
  EXPECT_FALSE(Append(first, true, BlockWriter::kDsp).errorRecorded);
  EXPECT_FALSE(files_.CloseOutput().errorRecorded);
  EXPECT_FALSE(files_.OutputOpen());
  { ForeignLock other(dir_ / "out.wav"); }
  EXPECT_EQ(ReadWaveFile(dir_ / "out.wav").samples, first);

  // Closing the output left the input open.
  EXPECT_TRUE(files_.InputOpen());
  WaveFileNotice notice;
  (void)Read16(1759, &notice);
  EXPECT_TRUE(notice.inputEnded);
  // The unrecorded second block still counts toward the marker the input's end set: 1759 + 1759 =
  // 3518 completes output, while the file keeps its single block.
  EXPECT_TRUE(Append(first, false, BlockWriter::kDsp).outputDone);
  EXPECT_EQ(ReadWaveFile(dir_ / "out.wav").samples.size(), 1759u);
}

// The output goes to disk in 128 KiB pieces, each followed by both sizes, so
// whenever the program might die the file is a whole WAVE file of every
// sample but the last piece's at most.
TEST_F(WaveFilesTest, OutputOnDiskIsAlwaysAWholeFile) {
  // 128 KiB of 16-bit samples.
  constexpr std::size_t kPieceSamples = 65536;
  files_.ResetDspFiles(dir_ / "in.wav", dir_ / "out.wav");
  std::vector<int16_t> written;
  std::size_t longestLag = 0;
  // 80 blocks of 1759 make 140720 samples, so full pieces land on disk at 65536 and 131072
  // samples.
  for (int b = 0; b < 80; ++b) {
    std::vector<int16_t> block(1759);
    for (std::size_t i = 0; i < block.size(); ++i)
      block[i] = static_cast<int16_t>(b * 400 - static_cast<int>(i));
    ASSERT_FALSE(Append(block, true, BlockWriter::kDsp).errorRecorded);
    written.insert(written.end(), block.begin(), block.end());

    // Read while the file is still open, as after a crash.
    const std::vector<uint8_t> bytes = ReadBytes(dir_ / "out.wav");
    // The header is 46 bytes: 12 of RIFF, 8 + 18 of "fmt ", and 8 of data chunk header, with the
    // data size at byte 42.
    ASSERT_GE(bytes.size(), 46u);
    const uint32_t dataBytes = Le32At(bytes, 42);
    // The file holds exactly the header plus the data size it claims, with no partly written piece
    // after it.
    ASSERT_EQ(bytes.size(), 46 + dataBytes) << "block " << b;
    // Data grows only in whole pieces of 131072 bytes, and is zero until the first piece is full.
    ASSERT_EQ(dataBytes % (2 * kPieceSamples), 0u) << "block " << b;
    // The expected header: RIFF size 38 + data, an 18-byte mono PCM record at 11024 Hz with byte
    // rate 22048, block align 2 and extra size 0, then the data chunk's size.
    const std::vector<uint8_t> header = Bytes{}
                                            .Text("RIFF")
                                            .U32(38 + dataBytes)
                                            .Text("WAVEfmt ")
                                            .U32(18)
                                            .U16(1)
                                            .U16(1)
                                            .U32(11024)
                                            .U32(22048)
                                            .U16(2)
                                            .U16(16)
                                            .U16(0)
                                            .Text("data")
                                            .U32(dataBytes)
                                            .data;
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 46), header);

    const WaveFileData read = ReadWaveFile(dir_ / "out.wav");
    EXPECT_EQ(read.error, "");
    // The readable samples are the first dataBytes / 2 of those appended.
    ASSERT_EQ(read.samples, std::vector<int16_t>(written.begin(), written.begin() + dataBytes / 2));
    // Lag is the number of samples appended but not yet on disk; it must stay under one piece.
    longestLag = std::max(longestLag, written.size() - dataBytes / 2);
  }
  EXPECT_LT(longestLag, kPieceSamples);
  EXPECT_FALSE(files_.CloseWaveFiles().errorRecorded);
  EXPECT_FALSE(files_.OutputOpen());
  // Closing writes the last partial piece, leaving every appended sample in the file.
  EXPECT_EQ(ReadWaveFile(dir_ / "out.wav").samples, written);
}

// A file written whole is the same file the engine records block by block.
TEST_F(WaveFilesTest, AWholeFileMatchesTheEnginesRecording) {
  files_.ResetDspFiles(dir_ / "in.wav", dir_ / "recorded.wav");
  std::vector<int16_t> samples(1759);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<int16_t>(i * 37 - 30000);
  // One recorded block, then closed, gives the file to compare against.
  ASSERT_FALSE(Append(samples, true, BlockWriter::kDsp).errorRecorded);
  ASSERT_FALSE(files_.CloseWaveFiles().errorRecorded);

  std::string error;
  ASSERT_TRUE(WriteMonoWaveFile(dir_ / "whole.wav", 11024, samples, error)) << error;
  // Writing once gives the same bytes, header included, as recording the samples as a block.
  EXPECT_EQ(ReadBytes(dir_ / "whole.wav"), ReadBytes(dir_ / "recorded.wav"));
  EXPECT_EQ(ReadWaveFile(dir_ / "whole.wav").samples, samples);

  // A path inside a folder that does not exist makes it return false and fill error.
  EXPECT_FALSE(WriteMonoWaveFile(dir_ / "no-such-folder" / "x.wav", 11024, samples, error));
  EXPECT_FALSE(error.empty());
}

TEST_F(WaveFilesTest, RecordingStopsAtTheByteLimit) {
  files_.SetMaxRecordBytes(1'000'000);
  files_.StartRecording(dir_ / "rec.wav");
  const std::vector<int16_t> block(2048, 3);
  int blocks = 0;
  WaveFileNotice notice;
  // Each pass counts 2048 captured frames and then records them; the cap of 1000 blocks ends the
  // loop should recording never stop.
  while (!notice.recordingStopped && blocks < 1000) {
    files_.CountCapturedInput(2048);
    notice = Append(block, true, BlockWriter::kRecorder);
    ++blocks;
  }
  // The limit counts from 45 bytes, 4096 bytes a block: 45 + 245 × 4096 ≥ 10^6.
  EXPECT_EQ(blocks, 245);
  // 244 blocks make 45 + 999424 = 999469 bytes, still under the limit; the 245th brings 1003565
  // and stops recording.
  EXPECT_EQ(files_.bytesWritten(), 45u + 245u * 4096u);
  EXPECT_FALSE(notice.errorRecorded);
  // Reaching the limit closes the output without setting an end marker, outputWritten stays 0
  // here, and the file keeps all 245 blocks.
  EXPECT_FALSE(files_.OutputOpen());
  EXPECT_EQ(files_.endMarker(), kNoEndMarker);
  EXPECT_EQ(files_.outputWritten(), 0u);
  EXPECT_EQ(ReadWaveFile(dir_ / "rec.wav").samples.size(), 245u * 2048u);
}

TEST_F(WaveFilesTest, StopAtInputBeforeAnyBlockStopsAtOnce) {
  files_.StartRecording(dir_ / "rec.wav");
  // With no frames captured, recording stops at once and no file is created.
  const WaveFileNotice notice = files_.StopRecordingAtInput();
  EXPECT_TRUE(notice.recordingStopped);
  EXPECT_FALSE(notice.errorRecorded);
  EXPECT_EQ(files_.endMarker(), kNoEndMarker);
  EXPECT_FALSE(fs::exists(dir_ / "rec.wav"));
}

TEST_F(WaveFilesTest, StopAtInputWritesWhatWasAlreadyCaptured) {
  files_.StartRecording(dir_ / "rec.wav");
  const std::vector<int16_t> block(2048, 1);
  // Three blocks are counted as captured; one is recorded.
  for (int captured = 0; captured < 3; ++captured) files_.CountCapturedInput(2048);
  EXPECT_FALSE(Append(block, true, BlockWriter::kRecorder).recordingStopped);

  // Stopping at input sets the end marker at the 3 × 2048 = 6144 frames captured so far, so two
  // more blocks are awaited.
  EXPECT_FALSE(files_.StopRecordingAtInput().recordingStopped);
  EXPECT_EQ(files_.endMarker(), 3u * 2048u);
  // A block the gate rejects is counted without being written.
  EXPECT_FALSE(Append(block, false, BlockWriter::kRecorder).recordingStopped);
  // The third block reaches 6144 and stops recording; only two of the three were written.
  EXPECT_TRUE(Append(block, true, BlockWriter::kRecorder).recordingStopped);
  EXPECT_EQ(ReadWaveFile(dir_ / "rec.wav").samples.size(), 2u * 2048u);
}

// Clock times in HHMM form, and whether `now` must fall inside the window.
struct TimeCase {
  int start;  // HHMM, -1 = not set
  int stop;
  int now;
  bool inside;
};
void PrintTo(const TimeCase& c, std::ostream* out) {
  *out << c.start << "-" << c.stop << " at " << c.now;
}

// Times of day in hundredths of a second after midnight, plus one, so 0 stays "not set".
uint32_t ClockTime(int hhmm) {
  if (hhmm < 0) return 0;
  // 2200 gives (22 × 3600 + 0) × 100 + 1 = 7920001, and 0000 gives 1, keeping midnight apart from
  // the unset 0.
  return static_cast<uint32_t>((hhmm / 100 * 3600 + hhmm % 100 * 60) * 100 + 1);
}

class TimeWindow : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TimeWindow, DecidesWhetherToRecord) {
  const TimeCase& c = GetParam();
  // The rows fix these rules: the start is inside and the stop is not; a start after the stop
  // wraps past midnight (2200 to 600 includes 2300 and 300, not 1200); an unset start with stop
  // 600 accepts 600 but not 700; an unset stop with start 2200 accepts 2300 but not 2100.
  EXPECT_EQ(InTimeWindow(ClockTime(c.now), ClockTime(c.start), ClockTime(c.stop)), c.inside);
}

INSTANTIATE_TEST_SUITE_P(
    WaveFiles, TimeWindow,
    ::testing::Values(TimeCase{2200, 600, 2300, true}, TimeCase{2200, 600, 300, true},
                      TimeCase{2200, 600, 1200, false}, TimeCase{2200, 600, 2200, true},
                      TimeCase{2200, 600, 600, false}, TimeCase{800, 1700, 800, true},
                      TimeCase{800, 1700, 1200, true}, TimeCase{800, 1700, 1700, false},
                      TimeCase{800, 1700, 759, false}, TimeCase{-1, 600, 600, true},
                      TimeCase{-1, 600, 700, false}, TimeCase{2200, -1, 2300, true},
                      TimeCase{2200, -1, 2100, false}),
    [](const auto& row) {
      // Names rows like 2200To600At2300, with Unset for -1, since gtest names may hold only
      // letters, digits and underscores.
      auto hhmm = [](int time) { return time < 0 ? std::string("Unset") : std::to_string(time); };
      return hhmm(row.param.start) + "To" + hhmm(row.param.stop) + "At" + hhmm(row.param.now);
    });

}  // namespace
}  // namespace sonarch
