/*
 * Manages the engine's two wave files: an input whose first channel is read into capture blocks,
 * and a 16-bit mono output written through a byte buffer. Both are opened by OpenLocked under an
 * exclusive non-blocking flock. The input's samples are found by LocateWaveData, then pulled in
 * whole frames by BufferedInputFrames, either copied straight across or passed through the
 * RateConverter when the file's rate differs from the engine's. AppendOutput creates the output on
 * the first recorded block, queues samples with AppendSamples, and FlushOutput writes them and
 * rewrites the header sizes. The counters inputRead_, outputWritten_ and endMarker_ tie the two
 * sides together, and failures reach the caller as WaveFileNotice flags.
 */
#include "engine/wave_files.h"

#include <fcntl.h>
#include <sys/file.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace sonarch {

namespace {

// Used for both the input read-ahead and the output queue; the output side holds 65536 samples
// before a flush.
constexpr std::size_t kFileBufferBytes = 131072;
// File frames that go into the rate converter at a time.
constexpr std::size_t kConvertFrames = 1024;

constexpr std::string_view kCreateOutputMessage = "Error creating output wave file!";
constexpr std::string_view kSetUpOutputMessage = "Unable to initialize wave file output!";
constexpr std::string_view kSetUpInputMessage = "Unable to initialize wave file input!";
constexpr std::string_view kWriteOutputMessage = "Error writing output wave file!";

// Flags are ORed, so merging notices from several steps loses none of them.
void Merge(WaveFileNotice& into, const WaveFileNotice& from) {
  into.errorRecorded |= from.errorRecorded;
  into.inputEnded |= from.inputEnded;
  into.outputDone |= from.outputDone;
  into.recordingStopped |= from.recordingStopped;
}

}  // namespace

WaveFiles::WaveFiles(EngineError& error)
    : error_(error), inputBuffer_(kFileBufferBytes), outputBuffer_(kFileBufferBytes) {}

void WaveFiles::ResetCounters() {
  // kNoEndMarker is the largest uint32, so the end test in AppendOutput stays false until a stop
  // path sets a smaller marker.
  endMarker_ = kNoEndMarker;
  inputRead_ = 0;
  outputWritten_ = 0;
}

void WaveFiles::ResetDspFiles(const std::filesystem::path& inputPath,
                              const std::filesystem::path& outputPath) {
  ResetCounters();
  inputPath_ = inputPath;
  outputPath_ = outputPath;
  bytesWritten_ = 0;
}

void WaveFiles::StartRecording(const std::filesystem::path& recordPath) {
  ResetCounters();
  outputPath_ = recordPath;
  bytesWritten_ = 0;
}

WaveFileNotice WaveFiles::StopRecordingAtInput() {
  // The samples counted so far become the end; with no output file yet there is nothing to wait
  // for, so the recording stops at once, otherwise AppendOutput stops it when outputWritten_
  // reaches the marker.
  endMarker_ = inputRead_;
  if (!output_.IsOpen()) return StopRecording();
  return {};
}

WaveFileNotice WaveFiles::StopRecording() {
  // Closing comes before the reset so the queued samples are flushed and the header sizes written
  // first; recordingStopped is set even when the close reported an error.
  WaveFileNotice notice = CloseWaveFiles();
  ResetCounters();
  notice.recordingStopped = true;
  return notice;
}

WaveFileNotice WaveFiles::CloseWaveFiles() {
  (void)input_.Close();  // read only: nothing can be lost
  inputBegin_ = inputEnd_ = 0;
  return CloseOutput();
}

WaveFileNotice WaveFiles::CloseOutput() {
  WaveFileNotice notice;
  if (output_.IsOpen()) {
    // errno is saved straight after the flush, because Close can overwrite it; a close failure
    // replaces it only when the flush had succeeded, so the first failure's errno is the one
    // recorded.
    bool written = FlushOutput();
    int osError = errno;
    if (!output_.Close() && written) {
      written = false;
      osError = errno;
    }
    if (!written) notice = Fail(ErrorKind::kOutputFile, kWriteOutputMessage, osError);
  }
  // Cleared even when no file was open, so the next CreateOutput starts from an empty queue and a
  // zero size.
  outputDataBytes_ = 0;
  outputPending_ = 0;
  return notice;
}

WaveFileNotice WaveFiles::Fail(ErrorKind kind, std::string_view text, int osError) {
  error_.Record(kind, text, 0, osError);
  WaveFileNotice notice;
  notice.errorRecorded = true;
  return notice;
}

bool WaveFiles::OpenLocked(UniqueFd& file, const std::filesystem::path& path, int flags,
                           ErrorKind kind, std::string_view refused, std::string_view setUp,
                           WaveFileNotice& notice) {
  // The 0644 mode only matters when O_CREAT is in the flags, as it is for the output.
  file = UniqueFd(::open(path.c_str(), flags | O_CLOEXEC, 0644));
  if (!file.IsOpen()) {
    notice = Fail(kind, refused, errno);
    return false;
  }
  if (::flock(file.Get(), LOCK_EX | LOCK_NB) != 0) {
    const int lockError = errno;
    (void)file.Close();
    // EWOULDBLOCK means another holder has the lock and is reported with the refusal message; any
    // other flock error is reported as a set-up failure under kStreamStart.
    notice = lockError == EWOULDBLOCK ? Fail(kind, refused, lockError)
                                      : Fail(ErrorKind::kStreamStart, setUp, lockError);
    return false;
  }
  return true;
}

WaveFileNotice WaveFiles::OpenInputWave(uint32_t rateHz) {
  WaveFileNotice notice;
  (void)input_.Close();
  inputBegin_ = inputEnd_ = 0;
  if (!OpenLocked(input_, inputPath_, O_RDONLY, ErrorKind::kInputFile, kOpenInputMessage,
                  kSetUpInputMessage, notice))
    return notice;
  const WaveLayout layout = LocateWaveData(input_.Get());
  if (!layout.fault.empty()) {
    (void)input_.Close();
    return Fail(ErrorKind::kInputFile, layout.fault, 0);
  }
  inputFormat_ = layout.format;
  // The frames the file holds: a cut or damaged file claims more.
  inputFrames_ =
      static_cast<uint32_t>((layout.dataEnd - layout.dataOffset) / layout.format.blockAlign);
  inputRead_ = 0;
  inputFilePos_ = layout.dataOffset;
  inputDataEnd_ = layout.dataEnd;
  inputDrained_ = false;
  converter_.reset();
  // A converter is built only when the rates differ; otherwise it stays null and ReadInputFrames
  // takes the direct path.
  if (inputFormat_.samplesPerSec != rateHz) {
    converter_ = std::make_unique<RateConverter>(inputFormat_.samplesPerSec, rateHz, kConvertFrames,
                                                 convertOut_.size());
    if (!converter_->Ok()) {
      (void)input_.Close();
      return Fail(ErrorKind::kInputFile, kSetUpInputMessage, 0);
    }
  }
  return notice;
}

std::size_t WaveFiles::BufferedInputFrames() {
  if (!input_.IsOpen()) return 0;
  const std::size_t frameBytes = inputFormat_.blockAlign;
  // The buffer is refilled only when less than one whole frame remains. For example with
  // blockAlign 4 and 3 bytes left at offset 131069, those 3 bytes move to offset 0 and up to
  // 131069 more are read behind them.
  if (inputEnd_ - inputBegin_ < frameBytes) {
    // Keep the partial frame at the front and read the rest of the buffer behind it.
    std::memmove(inputBuffer_.data(), inputBuffer_.data() + inputBegin_, inputEnd_ - inputBegin_);
    inputEnd_ -= inputBegin_;
    inputBegin_ = 0;
    // The read never goes past inputDataEnd_, so bytes after the data chunk are not taken for
    // samples.
    const auto want = static_cast<std::size_t>(
        std::min<uint64_t>(inputBuffer_.size() - inputEnd_, inputDataEnd_ - inputFilePos_));
    const std::size_t got =
        ReadAt(input_.Get(), inputBuffer_.data() + inputEnd_, want, inputFilePos_);
    inputEnd_ += got;
    inputFilePos_ += got;
  }
  // Only whole frames count; 0 once the data is used up and no further bytes arrived.
  return (inputEnd_ - inputBegin_) / frameBytes;
}

namespace {

// One sample in the capture format: 16-bit signed little-endian when
// record16, else 8-bit unsigned around 128.
void PutCaptureSample(uint8_t* capture, uint32_t index, int16_t sample, bool record16) {
  if (record16) {
    PutLe16(capture + 2 * index, static_cast<uint16_t>(sample));
  } else {
    // The high byte of the 16-bit sample, shifted to unsigned: -32768 becomes 0 and 32767 becomes
    // 255.
    capture[index] = static_cast<uint8_t>((sample >> 8) + 128);
  }
}

}  // namespace

WaveFileNotice WaveFiles::ReadInputFrames(std::span<uint8_t> capture, uint32_t n, bool record16) {
  const std::size_t width = record16 ? 2 : 1;
  // A short buffer is reported as a call-order error before any counter moves.
  if (capture.size() < n * width)
    return Fail(ErrorKind::kCallOrder, "Capture buffer too short for the input block!", 0);

  WaveFileNotice notice;
  const uint32_t delivered =
      converter_ ? ReadConverted(capture, n, record16, notice) : ReadDirect(capture, n, record16);
  // On a converter failure inputRead_ is left as it was.
  if (notice.errorRecorded) return notice;
  // inputRead_ advances by the full n, padding included, so it keeps counting at the engine's
  // block rate.
  inputRead_ += n;
  if (delivered == n) return notice;

  // The file's last frames stay; the rest of the block is silence.
  std::fill(capture.begin() + delivered * width, capture.begin() + n * width,
            static_cast<uint8_t>(record16 ? 0 : 128));
  // The marker includes the padded samples: with n = 2048 and 500 delivered, the last 1548 samples
  // are silence and the marker sits at the end of the whole block.
  endMarker_ = inputRead_;
  notice.inputEnded = true;
  return notice;
}

uint32_t WaveFiles::ReadDirect(std::span<uint8_t> capture, uint32_t n, bool record16) {
  const int sampleBytes = SampleBytes(inputFormat_);
  const std::size_t frameBytes = inputFormat_.blockAlign;
  uint32_t delivered = 0;
  // Loops because one refill may hold fewer frames than requested; each frame gives only its first
  // channel's sample, taken from the frame's start.
  while (delivered < n) {
    const auto take =
        static_cast<uint32_t>(std::min<std::size_t>(n - delivered, BufferedInputFrames()));
    // No whole frame left means the data is exhausted; the caller pads the rest.
    if (take == 0) break;
    const uint8_t* frame = inputBuffer_.data() + inputBegin_;
    for (uint32_t i = 0; i < take; ++i, frame += frameBytes)
      PutCaptureSample(capture.data(), delivered + i, FileSampleTo16(frame, sampleBytes), record16);
    inputBegin_ += take * frameBytes;
    delivered += take;
  }
  return delivered;
}

uint32_t WaveFiles::ReadConverted(std::span<uint8_t> capture, uint32_t n, bool record16,
                                  WaveFileNotice& notice) {
  const int sampleBytes = SampleBytes(inputFormat_);
  const std::size_t frameBytes = inputFormat_.blockAlign;
  uint32_t delivered = 0;
  while (delivered < n) {
    const auto want =
        static_cast<uint32_t>(std::min<std::size_t>(n - delivered, convertOut_.size()));
    // Feeds at most kConvertFrames file frames per push until enough output is queued; an empty
    // read marks the input drained, and Finish then lets the converter release its remaining
    // samples.
    while (converter_->Queued() < want && !inputDrained_) {
      const std::size_t take = std::min(kConvertFrames, BufferedInputFrames());
      const uint8_t* frame = inputBuffer_.data() + inputBegin_;
      for (std::size_t i = 0; i < take; ++i, frame += frameBytes)
        convertIn_[i] = FileSampleTo16(frame, sampleBytes);
      inputBegin_ += take * frameBytes;
      inputDrained_ = take == 0;
      const bool converted = inputDrained_ ? converter_->Finish()
                                           : converter_->Push(std::span(convertIn_).first(take));
      if (!converted) {
        notice = Fail(ErrorKind::kInputFile, kSetUpInputMessage, 0);
        return delivered;
      }
    }
    // Never takes more than is queued, so after draining the last call may deliver fewer than
    // requested and the loop ends on 0.
    const auto got = static_cast<uint32_t>(std::min<std::size_t>(want, converter_->Queued()));
    if (got == 0) break;
    (void)converter_->Take(std::span(convertOut_).first(got));
    for (uint32_t i = 0; i < got; ++i) {
      // Converter output is float; it is rounded and clamped to the int16 range so overshoot near
      // full scale cannot wrap.
      const auto sample =
          static_cast<int16_t>(std::clamp(std::lround(convertOut_[i]), -32768L, 32767L));
      PutCaptureSample(capture.data(), delivered + i, sample, record16);
    }
    delivered += got;
  }
  return delivered;
}

WaveFileNotice WaveFiles::CreateOutput(uint32_t sampleRate) {
  WaveFileNotice notice;
  // O_CREAT without O_TRUNC: an existing file is opened as it is and emptied only after the lock
  // succeeds.
  if (!OpenLocked(output_, outputPath_, O_RDWR | O_CREAT, ErrorKind::kOutputFile,
                  kCreateOutputMessage, kSetUpOutputMessage, notice))
    return notice;

  outputRate_ = sampleRate;
  // The header first declares 0 data bytes, so the file is a valid empty WAVE file until the first
  // flush.
  const WaveHeader header = MonoWaveHeader(sampleRate, 0);
  // Truncate only once the lock is ours, so a file another process holds stays intact.
  if (::ftruncate(output_.Get(), 0) != 0 ||
      !WriteAt(output_.Get(), header.data(), header.size(), 0)) {
    const int writeError = errno;
    (void)output_.Close();
    return Fail(ErrorKind::kOutputFile, kCreateOutputMessage, writeError);
  }
  outputDataBytes_ = 0;
  outputPending_ = 0;
  // The record limit counts the header as well, one byte short of it.
  bytesWritten_ = kWaveHeaderBytes - 1;
  return notice;
}

bool WaveFiles::WriteSizes() {
  // Rewrites the whole header at offset 0 with the current data size; the RIFF and data sizes both
  // follow from it.
  const WaveHeader header = MonoWaveHeader(outputRate_, outputDataBytes_);
  return WriteAt(output_.Get(), header.data(), header.size(), 0);
}

bool WaveFiles::AppendSamples(std::span<const int16_t> samples) {
  // Beyond the format's size limit samples are dropped rather than wrapping the sizes.
  samples = samples.first(
      std::min<std::size_t>(samples.size(), (kMaxWaveDataBytes - outputDataBytes_) / 2));
  while (!samples.empty()) {
    // Room is counted in whole samples; the buffer size is even, so a full buffer is exactly
    // outputBuffer_.size() and triggers the flush.
    const std::size_t room = (outputBuffer_.size() - outputPending_) / 2;
    const auto piece = samples.first(std::min(room, samples.size()));
    uint8_t* out = outputBuffer_.data() + outputPending_;
    for (std::size_t i = 0; i < piece.size(); ++i)
      PutLe16(out + 2 * i, static_cast<uint16_t>(piece[i]));
    outputPending_ += 2 * piece.size();
    outputDataBytes_ += static_cast<uint32_t>(2 * piece.size());
    samples = samples.subspan(piece.size());
    if (outputPending_ == outputBuffer_.size() && !FlushOutput()) return false;
  }
  return true;
}

bool WaveFiles::FlushOutput() {
  if (outputPending_ == 0) return true;
  // outputDataBytes_ already includes the queued bytes, so the queued run starts that many bytes
  // before its end: with 200 bytes taken and 100 queued, they go to the header size plus 100.
  const uint64_t at = kWaveHeaderBytes + outputDataBytes_ - outputPending_;
  if (!WriteAt(output_.Get(), outputBuffer_.data(), outputPending_, at)) return false;
  outputPending_ = 0;
  // The sizes are updated after every flush, so a reader sees only sample bytes that are on disk.
  return WriteSizes();
}

WaveFileNotice WaveFiles::AppendOutput(std::span<const int16_t> block, bool record,
                                       BlockWriter writer, uint32_t sampleRate) {
  WaveFileNotice notice;
  const auto n = static_cast<uint32_t>(block.size());
  if (!record) {
    // Without recording, the block is only counted so that outputWritten_ still moves toward the
    // end marker.
    outputWritten_ += n;
  } else {
    if (!output_.IsOpen()) notice = CreateOutput(sampleRate);
    if (output_.IsOpen()) {
      // Only samples before the end marker are written: with a marker of 5000, 4096 written and a
      // block of 2048, k is 904 and the rest is dropped.
      const uint32_t k = outputWritten_ < endMarker_ ? std::min(n, endMarker_ - outputWritten_) : 0;
      outputWritten_ += k;
      if (!AppendSamples(block.first(k)))
        Merge(notice, Fail(ErrorKind::kOutputFile, kWriteOutputMessage, errno));
      if (writer == BlockWriter::kRecorder) {
        // Only the recorder's bytes count toward maxRecordBytes_; the limit or the format's size
        // ceiling stops the recording right away.
        bytesWritten_ += uint64_t{2} * k;
        if (bytesWritten_ >= maxRecordBytes_ || outputDataBytes_ == kMaxWaveDataBytes) {
          Merge(notice, StopRecording());
          return notice;
        }
      }
    }
  }
  // The DSP writer is only told it is done and keeps its file open; the recorder's end closes the
  // recording.
  if (outputWritten_ >= endMarker_) {
    if (writer == BlockWriter::kDsp) {
      notice.outputDone = true;
    } else {
      Merge(notice, StopRecording());
    }
  }
  return notice;
}

bool InTimeWindow(uint32_t now, uint32_t start, uint32_t stop) {
  // A stop of 0 means open-ended from start, and with both 0 every time passes; a start of 0 means
  // from midnight until stop, inclusive.
  if (stop == 0) return now >= start;
  if (start == 0) return now <= stop;
  if (start < stop) return start <= now && now < stop;
  // With start 2200 and stop 600, 2300 and 500 are inside and 1200 is outside.
  return now >= start || now < stop;  // across midnight
}

}  // namespace sonarch
