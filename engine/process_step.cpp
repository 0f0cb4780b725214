// The processing step: one block per completed capture buffer, in the mode
// chosen by the registered clients.

#include <algorithm>
#include <chrono>
#include <span>

#include "engine/audio_engine.h"
#include "engine/dsp/denormal_flush.h"
#include "engine/dsp/overlapped_block.h"
#include "engine/engine_events.h"
#include "engine/pcm_samples.h"

namespace sonarch {

namespace {

// What the displays, the level bar and the tone decoders see of the block a
// chain has just processed; the chain measured its bin levels in place.
void Publish(const OverlappedBlock& block, EngineResults& results) {
  // The level bar shows an eighth of the block's peak: a peak of 800 reads as 100.
  results.inputSnapshot = block.Input();
  results.outputSnapshot = block.Output();
  results.audioLevel = block.Peak() / 8;
}

}  // namespace

// Counts every finished capture buffer for the overrun check, then scans the ring from
// captureIndex_ so buffers are taken in ring order. captureIndex_ stays on the buffer returned;
// GiveBack clears its done flag, so the next search moves past it. Returns null without a capture
// stream or once a stop is requested.
WaveBuffer* AudioEngine::FindCompletedCapture() {
  if (!captureStream_ || stopRequested_) return nullptr;
  completedCount_ = static_cast<int>(std::ranges::count_if(
      capture_, [](const WaveBuffer& b) { return b.done.load(std::memory_order_acquire); }));
  for (int n = 0; n < kRingSize; ++n) {
    const int i = (captureIndex_ + n) % kRingSize;
    if (capture_[i].done.load(std::memory_order_acquire)) {
      captureIndex_ = i;
      return &capture_[i];
    }
  }
  completedCount_ = 0;
  return nullptr;
}

// The done flag is cleared first so FindCompletedCapture stops returning this buffer. A file-fed
// engine or one without a capture stream keeps the buffer out of the stream. Each requeue asks for
// a full buffer, whatever length the last capture reported.
void AudioEngine::GiveBack(WaveBuffer& capture) {
  capture.done = false;
  if (params_.fileInputMode || !captureStream_) return;
  capture.length = captureBytes_;
  (void)captureStream_->Add(capture);
}

// 8-bit capture is unsigned around 128 and is scaled to the 16-bit range: 0 gives -32768, 128
// gives 0, 255 gives 32512.
void AudioEngine::ConvertCapture(const WaveBuffer& capture, float* target, int count) const {
  if (settings_.record16) {
    FromPcm16(capture.data, std::span(target, static_cast<std::size_t>(count)));
  } else {
    for (int i = 0; i < count; ++i) target[i] = static_cast<float>((capture.data[i] - 128) * 256);
  }
}

// The index moves before each test, so the search starts after the last buffer used and checks
// each ring slot once.
WaveBuffer* AudioEngine::NextFreePlayback() {
  for (int n = 0; n < kRingSize; ++n) {
    playbackIndex_ = (playbackIndex_ + 1) % kRingSize;
    if (!playback_[playbackIndex_].queued.load(std::memory_order_acquire))
      return &playback_[playbackIndex_];
  }
  return nullptr;  // every buffer is still playing: the block is dropped
}

// Overwrites the buffer's bytes with 16-bit samples and sets its length to count × 2. The returned
// view of those samples lets the same block go to the output file.
std::span<const int16_t> AudioEngine::ConvertPlayback(WaveBuffer& buffer, const float* samples,
                                                      int count) {
  const auto n = static_cast<std::size_t>(count);
  const std::span pcm(reinterpret_cast<int16_t*>(buffer.data.data()), n);
  ToPcm16(std::span(samples, n), pcm);
  buffer.length = pcm.size_bytes();
  return pcm;
}

void AudioEngine::QueuePlayback(WaveBuffer& buffer) {
  if (playbackStream_) (void)playbackStream_->Add(buffer);
}

uint32_t AudioEngine::Analyze(int length) {
  transforms_.AnalyzeNormalized(re_.data(), outBlock_.data(), length);
  return Transforms::MeasureBins(re_.data(), outBlock_.data(), length, results_.binLevel.data());
}

// Runs while the engine is running. A recorder also runs while suspended, but not once halted.
// Nothing runs while restarting. False means no block was handled. The first registered client in
// the order wizard level, CW, DSP, recorder picks the mode.
bool AudioEngine::ProcessStep() {
  const bool recorder = Has(Client::Recorder);
  if ((params_.suspendState != SuspendState::kRunning && !recorder) ||
      (recorder && params_.suspendState == SuspendState::kHalted) || params_.restarting)
    return false;
  WaveBuffer* capture = FindCompletedCapture();
  if (capture == nullptr) return false;
  // More finished buffers waiting than overrunThreshold_ means processing has fallen behind the
  // card.
  if (HasStreamClient() && !outputStopped_ && completedCount_ > overrunThreshold_) {
    Overrun();
    return false;
  }
  if (Has(Client::WizardLevel)) return ModeWizardLevel(*capture);
  if (Has(Client::CwControl)) return ModeCw(*capture);
  if (Has(Client::DspControl)) return ModeDsp(*capture);
  if (recorder) return ModeRecord(*capture);
  // No client processes audio (one is closing): the buffer goes back unread,
  // so the batch ends instead of finding the same buffer forever.
  GiveBack(*capture);
  return true;
}

// Suspends, then tells only the first registered client of this list. While transmitting, the DSP
// client's notice goes to the speech window. A recorder is also halted and its recording switched
// off.
void AudioEngine::Overrun() {
  SetSuspend(SuspendState::kSuspended);
  if (Has(Client::WizardCheck)) {
    clients_.Post(Client::WizardCheck, kEventCheckOverrun, 1);
  } else if (Has(Client::DspControl)) {
    clients_.Post(params_.txMode ? Client::SpeechControl : Client::DspControl, kEventLevel, 1);
  } else if (Has(Client::CwControl)) {
    clients_.Post(Client::CwControl, kEventLevel, 1);
  } else if (Has(Client::Recorder)) {
    params_.recordOn = 0;
    params_.suspendState = SuspendState::kHalted;
    clients_.Post(Client::Recorder, kEventRecordStopped, 1);
  }
}

bool AudioEngine::ModeWizardLevel(WaveBuffer& capture) {
  // With a CW window registered, the analysis and echo use the CW block length.
  const int length = Has(Client::CwControl) ? kCwBlockSize : kBlockSize;
  WaveBuffer* out = NextFreePlayback();
  const int available = static_cast<int>(capture.length / (settings_.record16 ? 2 : 1));
  outBlock_.fill(0);
  // At most kBlockSize samples are converted; the rest of outBlock_ stays zero.
  ConvertCapture(capture, outBlock_.data(), std::min(available, kBlockSize));
  std::ranges::copy(outBlock_, results_.inputSnapshot.begin());
  GiveBack(capture);
  re_.fill(0);
  results_.audioLevel = Analyze(length) / 8;
  // Plays the input back so the user hears the line being levelled; with no free buffer only the
  // echo is skipped.
  if (out != nullptr) {
    ConvertPlayback(*out, results_.inputSnapshot.data(), length);
    QueuePlayback(*out);
  }

  if (outputStopped_ || params_.suspendState != SuspendState::kRunning || params_.restarting)
    return true;
  // A level is posted each time the counted blocks reach a multiple of five.
  if ((goodBlocks_ + badBlocks_) % 5 == 0) clients_.Post(Client::WizardLevel, kEventLevel, 0);
  if (!autoLevelOn_) return true;

  // About a second of blocks: at 8000 Hz with 512-sample blocks, 8000/512 + 1 = 16.
  const int patience = static_cast<int>(settings_.sampleRate) / length + 1;
  int level = static_cast<int>(results_.audioLevel);
  // A level from 35 to 65 counts as good. A level of 110 or more adjusts at once; any other bad
  // level adjusts only after more than `patience` bad blocks.
  if (level >= 35 && level <= 65) {
    ++goodBlocks_;
  } else {
    ++badBlocks_;
    if (level >= 110 || badBlocks_ > patience) {
      goodBlocks_ = badBlocks_ = 0;
      int volume = params_.inputVolume;
      // The step grows with the error. Level 80 lowers the volume by 80, and 150 lowers it by 100
      // at most. Level 20 raises it by 80, and anything below 10 raises it by 90.
      if (level > 65) {
        volume -= std::min(level, 100);
      } else {
        volume += 100 - std::max(level, 10);
      }
      params_.inputVolume = static_cast<uint16_t>(std::clamp(volume, 0, 65534));
      mixer_.ApplyAudioRouting(Routing());
    }
  }
  // Levelling is done once `patience` blocks are counted and good blocks exceed a third of the
  // bad. For example, 5 good against 11 bad passes, since 11/3 = 3. The wizard client is then
  // cleared and output stops.
  if (goodBlocks_ + badBlocks_ >= patience && goodBlocks_ > badBlocks_ / 3 &&
      Has(Client::WizardLevel)) {
    outputStopped_ = true;
    clients_.Post(Client::WizardLevel, kEventLevelFound, 0);
    clients_.Clear(Client::WizardLevel);
    goodBlocks_ = badBlocks_ = 0;
  }
  return true;
}

void AudioEngine::ReadNewSamples(WaveBuffer& capture) {
  // Past the file's end marker, each block is silence: 0 for 16-bit, or 128 for 8-bit, which both
  // convert to 0.
  if (params_.fileIoActive && params_.fileInputMode) {
    if (files_.endMarker() != kNoEndMarker) {
      std::ranges::fill(capture.data, settings_.record16 ? uint8_t{0} : uint8_t{128});
    } else if (!outputStopped_) {
      Handle(files_.ReadInputFrames(capture.data, kNewSamples, settings_.record16 != 0));
    }
  }
  ConvertCapture(capture, captured_.data(), kNewSamples);
  GiveBack(capture);
}

bool AudioEngine::ModeCw(WaveBuffer& capture) {
  // A file is read at the analysis rate already, one block at a time. A
  // capture buffer holds a whole block at the card's rate, which the
  // converter brings to the analysis rate: it yields a block of new samples
  // most of the time, sometimes none or two.
  if (params_.fileIoActive && params_.fileInputMode) {
    ReadNewSamples(capture);
    AnalyseCw();
    return true;
  }
  // A device block is always a whole capture buffer. The converter may return none, one or two
  // analysis blocks for it, so the loop below analyses each one.
  const int count = static_cast<int>(captureBytes_ / (settings_.record16 ? 2 : 1));
  ConvertCapture(capture, deviceBlock_.data(), count);
  GiveBack(capture);
  // A missing converter, or one that refuses the block, is reported as an unsupported rate and
  // stops processing.
  if (!cwInput_ ||
      !cwInput_->Push(std::span(deviceBlock_).first(static_cast<std::size_t>(count)))) {
    RecordError(ErrorKind::kStreamStart, kUnsupportedRateMessage);
    PostEngineError();
    return false;
  }
  while (cwInput_->Take(captured_)) AnalyseCw();
  return true;
}

void AudioEngine::AnalyseCw() {
  cw_.Process(captured_, params_);
  // Each sub-block's profile goes to the CW receiver before the next is computed, because
  // results_.cwProfile is reused.
  for (int index = 0; index < CwAnalysisChain::kSubBlocks; ++index) {
    cw_.Profile(index, params_.displayStartBin, params_.cwProfileHeight, results_.cwProfile);
    if (cwReceiver_ != nullptr) cwReceiver_->Tick(results_.cwProfile, params_.cwProfileHeight);
  }
}

// On a change of direction, the automatic gain reached by the chain being left is carried to the
// chain taking over, so the level does not start from scratch.
void AudioEngine::FollowDirection(bool transmit) {
  if (transmit == transmitting_) return;
  if (transmit) {
    transmit_.AutomaticGain() = receive_.AutomaticGain();
  } else {
    receive_.AutomaticGain() = transmit_.AutomaticGain();
  }
  transmitting_ = transmit;
}

bool AudioEngine::ModeDsp(WaveBuffer& capture) {
  const bool transmit = params_.txMode != 0;
  // The played key is applied before the block is read and processed.
  ApplyPlayedKey();
  ReadNewSamples(capture);
  FollowDirection(transmit);
  if (transmit) {
    transmit_.Process(captured_, params_, processed_, results_.binLevel);
    Publish(transmit_.Block(), results_);
  } else {
    receive_.Process(captured_, params_, processed_, results_.binLevel);
    Publish(receive_.Block(), results_);
    // The receive chain's blocks overlap, so the tone decoders are told where the new samples
    // begin.
    DetectTones(kHistory);
  }
  WriteBlock();
  return true;
}

void AudioEngine::WriteBlock() {
  // Once output stops, or with no free playback buffer, the block is neither played nor written to
  // file.
  if (outputStopped_) return;
  WaveBuffer* out = NextFreePlayback();
  if (out == nullptr) return;
  const auto samples = ConvertPlayback(*out, processed_.data(), kNewSamples);
  WaveFileNotice notice;
  if (params_.fileIoActive)
    notice =
        files_.AppendOutput(samples, params_.dspOutputToFile != 0, BlockWriter::kDsp, DeviceRate());
  QueuePlayback(*out);
  Handle(notice);
  // When the file writer reports its output done, playback and writing stop for good.
  if (notice.outputDone) outputStopped_ = true;
}

bool AudioEngine::ModeRecord(WaveBuffer& capture) {
  // Once output has stopped, the capture buffer is not read and outBlock_ keeps its last block.
  if (!outputStopped_) {
    ConvertCapture(capture, outBlock_.data(), kBlockSize);
    files_.CountCapturedInput(kBlockSize);
    GiveBack(capture);
  }
  std::ranges::copy(outBlock_, results_.inputSnapshot.begin());
  re_.fill(0);
  const uint32_t peak = Analyze(kBlockSize);
  if (params_.squelchOn)
    recordSquelch_.SquelchMeasure(params_.squelchCut, peak, settings_.sampleRate);
  // Every fifth block, the level (peak / 2.5, so a peak of 250 shows as 100) is published and
  // posted.
  if (displayCountdown_ == 0) {
    results_.audioLevel = static_cast<uint32_t>(static_cast<float>(peak) / 2.5f);
    displayCountdown_ = 5;
    clients_.Post(Client::Recorder, kEventLevel, 0);
  }
  --displayCountdown_;
  if (timedRecOn_) {
    if (timedCountdown_ <= 0) {
      inTimeWindow_ = InTimeWindow(timeOfDay_, settings_.recordStartTime, settings_.recordStopTime);
      // The time window is rechecked every five seconds' worth of blocks.
      timedCountdown_ = static_cast<int>(settings_.sampleRate / kBlockSize) * 5;
    }
    --timedCountdown_;
  }
  DetectTones(0);  // the recorder's blocks do not overlap
  const bool accepted = RecordGateOpen();
  // A block the gate rejects is played, and passed to the writer, as silence.
  if (!accepted) results_.inputSnapshot.fill(0);
  WriteRecorderBlock(accepted && params_.recordOn);
  return true;
}

void AudioEngine::DetectTones(std::size_t firstNew) {
  const bool recorder = Has(Client::Recorder);
  if (params_.dtmfDecodeOn) {
    // The DTMF decoder gets a steady-clock time in centiseconds, cut to 32 bits.
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const auto centiseconds = std::chrono::duration_cast<std::chrono::milliseconds>(now) / 10;
    if (dtmf_.DetectDtmf(results_.inputSnapshot,
                         {recorder, static_cast<uint32_t>(centiseconds.count())}, firstNew))
      clients_.Post(Client::MainFrame, kEventDecoderChanged);
  }
  if (params_.ctcssDecodeOn && ctcss_.DetectCtcss(results_.binLevel, results_.inputSnapshot,
                                                  recorder, settings_.ctcssRecFrequency, firstNew))
    clients_.Post(Client::MainFrame, kEventDecoderChanged);
}

// Every enabled gate must pass: squelch open, DTMF gate open, the chosen CTCSS tone present, and
// the timed window if timed recording is on.
bool AudioEngine::RecordGateOpen() {
  if (params_.squelchOn && recordSquelch_.Closed()) return false;
  if (params_.dtmfDecodeOn && !dtmf_.GateOpen()) return false;
  if (params_.ctcssDecodeOn && !ctcss_.SelectedTonePresent()) return false;
  return !timedRecOn_ || inTimeWindow_;
}

void AudioEngine::WriteRecorderBlock(bool record) {
  if (outputStopped_) return;
  WaveBuffer* out = NextFreePlayback();
  if (out == nullptr) return;
  const auto samples = ConvertPlayback(*out, results_.inputSnapshot.data(), kBlockSize);
  // Unlike WriteBlock, every block reaches the writer; `record` decides whether it is kept.
  const WaveFileNotice notice =
      files_.AppendOutput(samples, record, BlockWriter::kRecorder, DeviceRate());
  QueuePlayback(*out);
  Handle(notice);
}

void AudioEngine::PumpFileInput() {
  const auto queuedPlayback = [this] {
    return std::ranges::count_if(playback_, [](const WaveBuffer& b) { return b.queued.load(); });
  };
  std::unique_lock lock(lock_);
  // Finishes only after the last played block has drained. The lock is released first because
  // FinishInputFile takes lock_ itself.
  if (outputStopped_ && captureStarted_ && files_.InputOpen() && queuedPlayback() == 0) {
    lock.unlock();
    FinishInputFile();
    return;
  }
  if (outputStopped_ || !captureStarted_) return;
  // Keeps at most prequeueCount_ playback buffers queued, pacing file input to playback.
  if (queuedPlayback() >= prequeueCount_) return;
  const ScopedDenormalFlush flushDenormals;
  // The next capture buffer in the ring serves as scratch space for the file's frames.
  captureIndex_ = (captureIndex_ + 1) % kRingSize;
  WaveBuffer& capture = capture_[captureIndex_];
  if (Has(Client::CwControl)) {
    ModeCw(capture);
  } else if (Has(Client::DspControl)) {
    ModeDsp(capture);
  }
  if (Has(Client::DspControl) || Has(Client::CwControl)) UpdateDisplays();
}

void AudioEngine::FinishInputFile() {
  {
    // Output stops and the files close under the lock, before the user is told.
    std::lock_guard lock(lock_);
    outputStopped_ = true;
    CloseWaveFiles();
    clients_.Post(Client::MainFrame, kEventInputDone, 0);
  }
  // Shown outside EngineLock so the windows can still change parameters meanwhile.
  host_.ShowInputFileDone();
  std::lock_guard lock(lock_);
  // The cleared blocks and a zero countdown make the next refresh show empty displays.
  re_.fill(0);
  outBlock_.fill(0);
  displayCountdown_ = 0;
  UpdateDisplays();
}

void AudioEngine::UpdateDisplays() {
  const bool suspended = params_.suspendState != SuspendState::kRunning;
  // A suspended or restarting engine clears its results when a refresh is due. A suspended live
  // engine otherwise leaves the displays alone, while file input keeps counting down.
  if ((suspended || params_.restarting) && displayCountdown_ == 0) {
    results_.Clear();
  } else if (suspended && !params_.fileInputMode) {
    return;
  }
  if (displayCountdown_ > 0) {
    --displayCountdown_;
    return;
  }
  host_.RefreshDisplay(settings_.displayWindow);
  // With speed 8 the countdown is 3, so every fourth call refreshes; the CW display refreshes
  // every second call.
  displayCountdown_ = settings_.displayWindow == kCwDisplay ? 1 : 11 - settings_.displaySpeed;
}

}  // namespace sonarch
