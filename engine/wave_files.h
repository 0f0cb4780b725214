#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "engine/block_geometry.h"
#include "engine/dsp/rate_converter.h"
#include "engine/engine_error.h"
#include "engine/unique_fd.h"
#include "engine/wave_file_format.h"

namespace sonarch {

inline constexpr uint32_t kNoEndMarker = 0xFFFFFFFFu;
inline constexpr uint64_t kDefaultMaxRecordBytes = 1'000'000'000;

// What the caller must do after an operation. Several can be set at once; act
// on each (errors first).
struct [[nodiscard]] WaveFileNotice {
  // An error went to EngineError (perhaps not the first): post kEventEngineError to the frame.
  bool errorRecorded = false;
  // ReadInputFrames ran out of data; endMarker() is now set, so read no more.
  bool inputEnded = false;
  // DSP writer: endMarker samples have been counted; once the playback buffer is
  // queued, set outputStopped (end-of-input handling follows when playback drains).
  bool outputDone = false;
  // The recording was stopped and its file closed: clear recordOn, post kEventRecordStopped
  // (parameter 0) to Recorder and kEventFileState to MainFrame.
  bool recordingStopped = false;
};

// Which block writer appends: they differ in the byte limit and in what
// reaching the end marker means.
enum class BlockWriter { kDsp, kRecorder };

// The engine's wave files: the processing input, and the processed output or
// the recording. The caller holds EngineLock around every call. After
// construction only the path copies of ResetDspFiles and StartRecording,
// OpenInputWave and the recording of an error allocate.
class WaveFiles {
 public:
  explicit WaveFiles(EngineError& error);

  // Caller afterwards: clear outputStopped, post kEventFileState to MainFrame.
  void ResetDspFiles(const std::filesystem::path& inputPath,
                     const std::filesystem::path& outputPath);
  // Caller afterwards: clear outputStopped, set recordOn, timed-window countdown
  // 0, resume if the engine is halted, post kEventLevel to Recorder and kEventFileState to
  // MainFrame.
  void StartRecording(const std::filesystem::path& recordPath);
  // The record mode's input count (2048 per captured block), which
  // StopRecordingAtInput takes as the end of the recording.
  void CountCapturedInput(uint32_t samples) { inputRead_ += samples; }
  // Ends the recording after the samples captured so far have been written;
  // at once when nothing has been written yet.
  WaveFileNotice StopRecordingAtInput();
  WaveFileNotice StopRecording();
  WaveFileNotice CloseWaveFiles();
  // Closes the processed output and leaves the input reading on: recording
  // stopped while a file is being processed.
  WaveFileNotice CloseOutput();

  // Opens and checks the input path set by ResetDspFiles. Its samples are
  // delivered at `rateHz`, the rate the engine processes at, resampled when
  // the file was recorded at another, so its pitch and timing stay true.
  WaveFileNotice OpenInputWave(uint32_t rateHz);
  // Writes n samples of the input's first channel into `capture` in the capture
  // format: 16-bit signed little-endian when record16, else 8-bit unsigned
  // around 128. At the end of the data the rest of the n is silence.
  // inputRead() and endMarker() count delivered samples, at the engine's rate.
  WaveFileNotice ReadInputFrames(std::span<uint8_t> capture, uint32_t n, bool record16);

  // Appends a converted output block when `record` is set (the DSP writer passes
  // dspOutputToFile, the record writer its block flag) and counts it either way.
  // sampleRate goes into the header when this block creates the file.
  WaveFileNotice AppendOutput(std::span<const int16_t> block, bool record, BlockWriter writer,
                              uint32_t sampleRate);

  // bytes is the recording window's limit, counted like bytesWritten().
  void SetMaxRecordBytes(uint64_t bytes) { maxRecordBytes_ = bytes; }

  [[nodiscard]] const std::filesystem::path& inputPath() const { return inputPath_; }
  [[nodiscard]] const std::filesystem::path& outputPath() const { return outputPath_; }
  [[nodiscard]] bool InputOpen() const { return input_.IsOpen(); }
  [[nodiscard]] bool OutputOpen() const { return output_.IsOpen(); }
  [[nodiscard]] const WaveFileFormat& inputFormat() const { return inputFormat_; }
  // Frames in the file, at its own rate.
  [[nodiscard]] uint32_t inputFrames() const { return inputFrames_; }
  [[nodiscard]] uint32_t inputRead() const { return inputRead_; }
  [[nodiscard]] uint32_t outputWritten() const { return outputWritten_; }
  [[nodiscard]] uint32_t endMarker() const { return endMarker_; }
  [[nodiscard]] uint64_t bytesWritten() const { return bytesWritten_; }
  [[nodiscard]] uint64_t maxRecordBytes() const { return maxRecordBytes_; }

 private:
  void ResetCounters();
  WaveFileNotice Fail(ErrorKind kind, std::string_view text, int osError);
  // Opens `path` and takes the exclusive lock; on failure records `refused`
  // (or the set-up message when locking itself is unsupported).
  [[nodiscard]] bool OpenLocked(UniqueFd& file, const std::filesystem::path& path, int flags,
                                ErrorKind kind, std::string_view refused, std::string_view setUp,
                                WaveFileNotice& notice);
  WaveFileNotice CreateOutput(uint32_t sampleRate);
  // Queues the samples behind those already taken; a full buffer goes to the file.
  [[nodiscard]] bool AppendSamples(std::span<const int16_t> samples);
  // Writes the queued samples, then both sizes: the file on disk is always a
  // whole WAVE file of what has been written.
  [[nodiscard]] bool FlushOutput();
  [[nodiscard]] bool WriteSizes();
  // Whole input frames in the buffer, read ahead from the file when none is
  // left; 0 at the end of the data.
  std::size_t BufferedInputFrames();
  // The next n samples from the file as they are, in the capture format as
  // ReadInputFrames has them; the count delivered.
  [[nodiscard]] uint32_t ReadDirect(std::span<uint8_t> capture, uint32_t n, bool record16);
  // The same through the rate converter.
  [[nodiscard]] uint32_t ReadConverted(std::span<uint8_t> capture, uint32_t n, bool record16,
                                       WaveFileNotice& notice);

  EngineError& error_;
  std::filesystem::path inputPath_;
  std::filesystem::path outputPath_;

  UniqueFd input_;
  WaveFileFormat inputFormat_;
  uint32_t inputFrames_ = 0;
  uint32_t inputRead_ = 0;
  std::vector<uint8_t> inputBuffer_;  // frames read ahead from the file
  std::size_t inputBegin_ = 0;        // unread bytes are [inputBegin_, inputEnd_)
  std::size_t inputEnd_ = 0;
  uint64_t inputFilePos_ = 0;  // file offset of the byte after inputEnd_
  uint64_t inputDataEnd_ = 0;
  // From the file's rate to the engine's; null when they are the same.
  std::unique_ptr<RateConverter> converter_;
  bool inputDrained_ = false;  // every file frame has gone into the converter
  std::array<float, kBlockSize> convertIn_{};
  std::array<float, kBlockSize> convertOut_{};

  UniqueFd output_;
  uint32_t outputWritten_ = 0;
  uint32_t endMarker_ = kNoEndMarker;
  uint64_t bytesWritten_ = 0;
  uint64_t maxRecordBytes_ = kDefaultMaxRecordBytes;
  uint32_t outputRate_ = 0;
  uint32_t outputDataBytes_ = 0;  // sample bytes taken for the output file, queued ones included
  // The samples as little-endian bytes, written when full or when the file
  // closes; at most this much is lost if the program dies.
  std::vector<uint8_t> outputBuffer_;
  std::size_t outputPending_ = 0;  // sample bytes queued in outputBuffer_
};

// The timed-recording test. Times of day in one unit, 0 = not set; a start
// after the stop is a window across midnight.
[[nodiscard]] bool InTimeWindow(uint32_t now, uint32_t start, uint32_t stop);

}  // namespace sonarch
