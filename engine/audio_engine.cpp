/*
 * Runs the audio engine's lifecycle and its device streams. InitEngine sizes the buffers, opens
 * the mixer and starts the processing thread, waits until that thread has set up its decoders,
 * then has StartStreams open capture (and playback, except in CW mode) and queue the buffer ring.
 * The capture device's completion callback wakes the thread, which runs ProcessStep under lock_
 * until no work is left. SetSuspend, StartStreams(kStop) and StartStreams(kResume) reset, close or
 * reopen the streams in place. ShutdownEngine stops and joins the thread, and the keying line
 * follows the playback buffer that MarkLastPlayback marked.
 */
#include "engine/audio_engine.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "engine/dsp/denormal_flush.h"
#include "engine/engine_events.h"

namespace sonarch {

namespace {
// The processing thread runs below the GUI thread so painting never waits on
// it; the buffer ring absorbs the scheduling delay.
constexpr int kProcessingNice = 10;
// If the new thread has not reached set_value within this time, InitEngine treats the start as
// failed and undoes it.
constexpr auto kThreadStartTimeout = std::chrono::milliseconds(500);
}  // namespace

AudioEngine::AudioEngine(WaveDevices& devices, MixerDevices& mixers, ClientSlots& clients,
                         EngineHost& host)
    : devices_(devices),
      clients_(clients),
      host_(host),
      mixer_(mixers, clients, mixerSettings_, error_) {
  // Each WaveBuffer points at its own fixed row of ring storage. The rows are members of the
  // engine, which cannot be copied, so these pointers stay valid for the engine's whole life.
  for (int i = 0; i < kRingSize; ++i) {
    capture_[i].data = captureData_[i];
    playback_[i].data = playbackData_[i];
  }
}

AudioEngine::~AudioEngine() {
  // The thread is stopped and joined here, before the members it uses are destroyed.
  ShutdownEngine();
}

bool AudioEngine::HasStreamClient() const {
  // Only these four clients need streams; with none of them present, StartStreams only applies
  // routing and SetSuspend only stores the state.
  return Has(Client::DspControl) || Has(Client::CwControl) || Has(Client::Recorder) ||
         Has(Client::WizardLevel);
}

RoutingState AudioEngine::Routing() const {
  // A snapshot of the current state; any nonzero fileInputMode counts as file input.
  return {params_.suspendState, params_.inputVolume, params_.fileInputMode != 0, keyerState_};
}

void AudioEngine::ApplyAudioRouting() {
  std::lock_guard lock(lock_);
  // lock_ is recursive, so callers that already hold it, such as StartStreams and SetSuspend, may
  // call this.
  mixer_.ApplyAudioRouting(Routing());
}

void AudioEngine::SetKeyerState(uint8_t state) {
  keyerState_ = state;
  ApplyAudioRouting();
}

std::string AudioEngine::ChooseWaveDevice() {
  const MixerDeviceInfo card = mixer_.ChooseDevice();
  // The PCM name is preferred; the card's plain name is used when it is empty.
  return card.pcmName.empty() ? card.name : card.pcmName;
}

std::string AudioEngine::SoundCard() {
  std::lock_guard lock(lock_);
  return ChooseWaveDevice();
}

uint32_t AudioEngine::ChainRate() const {
  // The CW chain always works at kCwSampleRate, whatever the card's rate; file input is opened at
  // this rate too.
  return Has(Client::CwControl) ? kCwSampleRate : settings_.sampleRate;
}

void AudioEngine::RecordError(ErrorKind kind, std::string_view text, const WaveStatus& status) {
  error_.Record(kind, text, static_cast<int32_t>(status.code), status.hostCode);
}

void AudioEngine::PostEngineError() {
  DropKey();
  host_.NotifyEngineError();
}

void AudioEngine::ApplyPlayedKey() {
  // exchange clears the flag, so each played marker applies the key at most once. The key goes on
  // only in transmit mode while not suspended.
  if (markerDone_.exchange(false) && keying_)
    keying_(params_.txMode != 0 && params_.suspendState == SuspendState::kRunning);
}

void AudioEngine::DropKey() {
  if (keying_) keying_(false);
}

void AudioEngine::SizeBuffers() {
  // Blocks of 2048 new samples when recording, analysing CW or levelling; else 1759.
  const bool wholeBlocks =
      Has(Client::Recorder) || Has(Client::CwControl) || Has(Client::WizardLevel);
  // Capture takes 2 bytes per sample at 16 bits and 1 byte at 8 bits; playback is always 16-bit.
  // For example, a recorder with 8-bit capture gets 2048 capture bytes and 4096 playback bytes,
  // which is exactly kRingBufferBytes.
  const std::size_t width = settings_.record16 ? 2 : 1;
  captureBytes_ = (wholeBlocks ? kBlockSize : kNewSamples) * width;
  playbackBytes_ = (wholeBlocks ? kBlockSize : kNewSamples) * 2;
}

bool AudioEngine::InitEngine() {
  // Another window may have joined with other needs (whole blocks for the
  // recorder, say): the streams reopen with the lengths it needs.
  if (Running()) {
    std::lock_guard lock(lock_);
    SizeBuffers();
    return StartStreams(StreamStart::kReopen);
  }
  {
    std::lock_guard lock(lock_);
    error_.Clear();
    stopRequested_ = false;
    outputStopped_ = false;
    SizeBuffers();
    params_.fileIoActive = params_.fileInputMode || params_.dspOutputToFile;
    completedCount_ = 0;
    params_.restarting = 0;
    results_.audioLevel = 0;
    device_ = ChooseWaveDevice();
    // The mixer is opened before the thread starts. A failure here returns before any thread
    // exists.
    if (!mixer_.OpenMixer(Routing())) return false;
  }

  std::promise<void> started;
  std::future<void> startedFuture = started.get_future();
  try {
    // started is captured by reference. This is valid because InitEngine either receives the
    // signal or joins the thread before started goes out of scope.
    thread_ = std::thread([this, &started] { ThreadMain(started); });
  } catch (const std::system_error&) {
    RecordError(ErrorKind::kThreadCreate, "Error creating audio processing thread!");
    std::lock_guard lock(lock_);
    // The mixer opened above is put back before the call reports failure.
    mixer_.RestoreMixer();
    return false;
  }
  if (startedFuture.wait_for(kThreadStartTimeout) != std::future_status::ready) {
    // The error must be recorded before StopThread. Its waiting loop only ends on a started
    // stream, a stop request or an error, so without the error the join would wait for ever.
    RecordError(ErrorKind::kThreadCreate, "Error creating audio processing thread!");
    StopThread();
    std::lock_guard lock(lock_);
    mixer_.RestoreMixer();
    return false;
  }
  return StartStreams(StreamStart::kReopen);
}

void AudioEngine::ThreadMain(std::promise<void>& started) {
  // gettid makes only this thread nicer, not the whole process.
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kProcessingNice);
  // A minute of digital silence would otherwise leave the adaptive filters
  // computing on denormals, many times slower.
  const ScopedDenormalFlush flushDenormals;
  // The decoders are fresh before the first block can reach them.
  InitDtmf();
  InitCtcss();
  // Signalled only after both decoders are initialised, so InitEngine's wait also covers their
  // setup.
  started.set_value();
  // ProcessStep must not run before a stream has started. The loop also ends on a stop request or
  // an error, so shutdown never blocks here.
  while (!captureStarted_ && !playbackStarted_ && !stopRequested_ && !error_.IsSet())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  {
    std::lock_guard lock(lock_);
    // The synth is set for the CW mode and the speaker is unmuted once, after a stream is running.
    mixer_.SetSynthState(Has(Client::CwControl));
    mixer_.SetSpeakerMute(false);
  }
  for (;;) {
    // The thread is woken by the capture callback and by StopThread. Each wake drains all pending
    // work, since ProcessStep repeats until it returns false.
    dataEvent_.Wait();
    std::lock_guard lock(lock_);
    // The check runs after the lock is taken, so a shutdown that set stopRequested_ ends the
    // thread at its next wake.
    if (stopRequested_ || error_.IsSet()) return;
    while (ProcessStep() && !stopRequested_ && !error_.IsSet()) {
    }
  }
}

void AudioEngine::StopThread() {
  if (!thread_.joinable()) return;
  dataEvent_.Set();
  thread_.join();
}

WaveStatus AudioEngine::OpenDevice(WaveDirection direction, const WaveFormat& format,
                                   const BufferQueue::DoneHandler& onDone,
                                   std::unique_ptr<WaveStream>& stream) {
  // A driver that is still letting go of the device often accepts a second try.
  WaveStatus status = devices_.Open(device_, direction, format, onDone, stream);
  if (!status.Ok()) status = devices_.Open(device_, direction, format, onDone, stream);
  return status;
}

bool AudioEngine::OpenCapture() {
  if (captureOpen_) {
    RecordError(ErrorKind::kCallOrder, "Input already open!");
    return false;
  }
  // File input replaces the capture device except for the wizard and recorder clients. No stream
  // opens, so captureStream_ stays null.
  if (params_.fileInputMode && !Has(Client::WizardLevel) && !Has(Client::Recorder)) {
    const WaveFileNotice notice = files_.OpenInputWave(ChainRate());
    Handle(notice);
    if (notice.errorRecorded) return false;
    captureOpen_ = true;
    return true;
  }
  WaveFormat format{DeviceRate(), static_cast<uint16_t>(settings_.record16 ? 16 : 8),
                    settings_.recordEvent ? CaptureNotify::kEvent : CaptureNotify::kCallback};
  auto onDone = [this](WaveBuffer&) {
    // After a stop request the callback no longer wakes the thread, whose last wake comes from
    // StopThread.
    if (!stopRequested_) dataEvent_.Set();
  };
  const WaveStatus status = OpenDevice(WaveDirection::kCapture, format, onDone, captureStream_);
  if (!status.Ok()) {
    RecordError(ErrorKind::kDeviceOpen, status.text, status);
    return false;
  }
  captureOpen_ = true;
  return true;
}

bool AudioEngine::OpenPlayback() {
  if (playbackOpen_) {
    RecordError(ErrorKind::kCallOrder, "Output already open!");
    PostEngineError();
    return false;
  }
  const WaveFormat format{DeviceRate(), 16, CaptureNotify::kEvent};
  auto onDone = [this](WaveBuffer& buffer) {
    WaveBuffer* marked = &buffer;
    // The CAS clears markerHeader_ only when the finished buffer is the marked one. The resulting
    // markerDone_ is then taken once by ApplyPlayedKey.
    if (!markerDone_ && markerHeader_.compare_exchange_strong(marked, nullptr)) markerDone_ = true;
  };
  const WaveStatus status = OpenDevice(WaveDirection::kPlayback, format, onDone, playbackStream_);
  if (!status.Ok()) {
    RecordError(ErrorKind::kDeviceOpen, status.text, status);
    PostEngineError();
    return false;
  }
  playbackOpen_ = true;
  return true;
}

bool AudioEngine::StartPlayback() {
  // On any call-order failure playback is closed, so playbackOpen_ is false again for the next
  // attempt.
  if (error_.IsSet() || playbackStarted_ || !captureOpen_ || !playbackOpen_) {
    RecordError(ErrorKind::kCallOrder, "Cannot start playback!");
    PostEngineError();
    ClosePlayback();
    return false;
  }
  playbackIndex_ = 0;
  playbackStarted_ = true;
  return true;
}

void AudioEngine::ResetBlockState() {
  std::lock_guard lock(lock_);
  receive_.Reset(settings_.sampleRate);
  transmit_.Reset(settings_.sampleRate);
  re_.fill(0);
  outBlock_.fill(0);
}

bool AudioEngine::StartCapture() {
  const bool fileInput =
      params_.fileInputMode && !Has(Client::WizardLevel) && !Has(Client::Recorder);
  // In file input mode the device checks are skipped, since no capture stream exists.
  if (!params_.fileInputMode &&
      (error_.IsSet() || captureStarted_ || !captureOpen_ || !captureStream_)) {
    RecordError(ErrorKind::kCallOrder, "Cannot start record!");
    PostEngineError();
    return false;
  }
  const bool cw = Has(Client::CwControl);
  if (cw) {
    cw_.Reset();
    cwInput_.reset();
    if (!fileInput) {
      // Converts the card's rate to the CW analysis rate. If the converter reports it cannot be
      // made, the start fails with the unsupported-rate message.
      cwInput_ = std::make_unique<RateConverter>(settings_.sampleRate, kCwSampleRate, kBlockSize,
                                                 kNewSamples);
      if (!cwInput_->Ok()) {
        RecordError(ErrorKind::kStreamStart, kUnsupportedRateMessage);
        PostEngineError();
        return false;
      }
    }
  } else {
    ResetBlockState();
  }
  captureIndex_ = 0;
  // Both values are worked out again on each start, from the current rate and buffer time.
  prequeueCount_ = sonarch::PrequeueCount(settings_.sampleRate, settings_.bufferTime);
  overrunThreshold_ = sonarch::OverrunThreshold(prequeueCount_);
  if (fileInput) {
    captureStarted_ = true;
    return true;
  }
  // Every ring buffer is zeroed and queued for capture. The first prequeueCount_ playback buffers
  // go out as silence alongside them, but only when playback has started and the mode is not CW.
  // With a count of 3, playback_[0] to playback_[2] are queued.
  for (int i = 0; i < kRingSize; ++i) {
    WaveBuffer& buffer = capture_[i];
    std::ranges::fill(captureData_[i], uint8_t{0});
    buffer.length = captureBytes_;
    buffer.done = false;
    WaveStatus status = captureStream_->Add(buffer);
    if (status.Ok() && playbackStarted_ && i < prequeueCount_ && !cw) {
      std::ranges::fill(playbackData_[i], uint8_t{0});
      playback_[i].length = playbackBytes_;
      status = playbackStream_->Add(playback_[i]);
    }
    if (!status.Ok()) {
      RecordError(ErrorKind::kStreamStart, status.text, status);
      PostEngineError();
      return false;
    }
  }
  captureIndex_ = 0;
  playbackIndex_ = 0;
  // If the capture start fails, the capture stream is closed so captureOpen_ is false again.
  if (WaveStatus status = captureStream_->Start(); !status.Ok()) {
    CloseCapture();
    RecordError(ErrorKind::kStreamStart, status.text, status);
    PostEngineError();
    return false;
  }
  captureStarted_ = true;
  return true;
}

namespace {

// Resets and closes a stream; its buffers come back neither done nor queued.
WaveStatus CloseStream(std::unique_ptr<WaveStream>& stream,
                       std::array<WaveBuffer, kRingSize>& buffers) {
  WaveStatus status;
  if (stream) {
    status = stream->Reset();
    stream.reset();
  }
  // The flags are cleared even when there was no stream to reset.
  for (WaveBuffer& buffer : buffers) {
    buffer.done = false;
    buffer.queued = false;
  }
  return status;
}

}  // namespace

void AudioEngine::CloseCapture() {
  if (WaveStatus closed = CloseStream(captureStream_, capture_); !closed.Ok()) {
    RecordError(ErrorKind::kCaptureClose, closed.text, closed);
  }
  // The flags are cleared even when the close reported an error.
  captureOpen_ = false;
  captureStarted_ = false;
}

void AudioEngine::ClosePlayback() {
  if (WaveStatus closed = CloseStream(playbackStream_, playback_); !closed.Ok()) {
    RecordError(ErrorKind::kPlaybackClose, closed.text, closed);
  }
  playbackOpen_ = false;
  playbackStarted_ = false;
}

bool AudioEngine::StartStreams(StreamStart start) {
  // The devices open and close under EngineLock: the processing step must not
  // run on a ring that is being rebuilt.
  std::lock_guard lock(lock_);
  // When no stream client is present or a stop is under way, only the routing is refreshed.
  if (!HasStreamClient() || stopRequested_) {
    ApplyAudioRouting();
    return false;
  }
  if (start == StreamStart::kStop) {
    // restarting marks that this stop is in force; kResume reopens the streams only while it is
    // set.
    params_.restarting = 1;
    CloseCapture();
    ClosePlayback();
    ApplyAudioRouting();
    displayCountdown_ = 0;
    UpdateDisplays();
    return true;
  }
  if (start == StreamStart::kResume) {
    ApplyAudioRouting();
    // kResume without an earlier kStop refreshes the routing and nothing else.
    if (!params_.restarting) return false;
  }
  outputStopped_ = true;
  CloseCapture();
  ClosePlayback();
  displayCountdown_ = 0;
  completedCount_ = 0;
  params_.restarting = 0;
  outputStopped_ = false;
  bool ok = false;
  if (Has(Client::CwControl)) {
    // The CW mode opens capture only; playback stays closed.
    ok = OpenCapture() && StartCapture();
  } else {
    // The order matters. StartPlayback needs capture to be open, and StartCapture queues the
    // silent prequeue only if playback has already started.
    ok = OpenCapture() && OpenPlayback() && StartPlayback() && StartCapture();
  }
  if (!ok) {
    mixer_.RestoreMixer();
    return false;
  }
  // A suspension that was requested earlier is applied again to the fresh streams.
  if (params_.suspendState != SuspendState::kRunning) SetSuspend(params_.suspendState);
  return true;
}

void AudioEngine::QueueSilence(int count) {
  for (int i = 0; i < count; ++i) {
    // The index moves forward before each fill. Starting from 0 with a count of 3, buffers 1, 2
    // and 3 are queued and the index ends at 3.
    playbackIndex_ = (playbackIndex_ + 1) % kRingSize;
    WaveBuffer& buffer = playback_[playbackIndex_];
    std::ranges::fill(playbackData_[playbackIndex_], uint8_t{0});
    buffer.length = playbackBytes_;
    (void)playbackStream_->Add(buffer);
  }
}

void AudioEngine::SetSuspend(SuspendState state) {
  std::lock_guard lock(lock_);
  // With no streams to act on, the state is only stored, so a later StartStreams can apply it.
  if (!HasStreamClient() || !captureStream_ || stopRequested_) {
    params_.suspendState = state;
    return;
  }
  if (state != SuspendState::kRunning) {
    params_.suspendState = state;
    DropKey();  // no audio goes out while suspended
    // Resetting both streams returns all of their queued buffers.
    captureStream_->Reset();
    if (playbackStream_) playbackStream_->Reset();
  } else {
    captureStream_->Reset();
    if (playbackStream_) playbackStream_->Reset();
    if (!Has(Client::CwControl)) ResetBlockState();
    params_.lmsReset = 1;
    params_.adaptiveReset = 1;
    WaveStatus resumed;
    for (WaveBuffer& buffer : capture_) {
      buffer.length = captureBytes_;
      // After the first failure no more buffers are added, and that first failure is kept for the
      // report.
      if (resumed.Ok()) resumed = captureStream_->Add(buffer);
    }
    // The counters start again from zero because every buffer was queued afresh.
    captureIndex_ = playbackIndex_ = completedCount_ = 0;
    params_.suspendState = SuspendState::kRunning;
    if (playbackStream_ && resumed.Ok()) {
      (void)playbackStream_->Stop();  // a stop that fails leaves it playing, as wanted
      // Silence is queued before playback starts again, which restores the prequeue latency;
      // capture starts last.
      QueueSilence(prequeueCount_);
      resumed = playbackStream_->Start();
    }
    if (resumed.Ok()) resumed = captureStream_->Start();
    // The processing would otherwise wait for audio that never comes.
    if (!resumed.Ok()) {
      RecordError(ErrorKind::kStreamStart, resumed.text, resumed);
      PostEngineError();
    }
  }
  displayCountdown_ = 0;
  UpdateDisplays();
  ApplyAudioRouting();
}

bool AudioEngine::RestartForWizard() {
  {
    std::lock_guard lock(lock_);
    goodBlocks_ = badBlocks_ = 0;
    results_.audioLevel = 0;
    // A zero input volume is replaced so the wizard has a signal to measure.
    if (params_.inputVolume == 0) params_.inputVolume = 16384;
    mixer_.RestoreMixer();
  }
  // If the engine is not running, a full InitEngine is needed instead of a resume.
  if (stopRequested_) return InitEngine();
  {
    std::lock_guard lock(lock_);
    if (!mixer_.OpenMixer(Routing())) return false;
  }
  return StartStreams(StreamStart::kResume);
}

void AudioEngine::ShutdownEngine() {
  // An engine that never ran may still hold an error from a failed start
  // (a client's note output, say) that the operator has not seen.
  if (!stopRequested_) {
    // The flags are set before the lock is taken, so capture callbacks stop waking the thread
    // while the streams close.
    outputStopped_ = true;
    stopRequested_ = true;
    {
      std::lock_guard lock(lock_);
      params_.recordOn = 0;
      CloseWaveFiles();
      results_.audioLevel = 0;
      mixer_.RestoreMixer();
      CloseCapture();
      ClosePlayback();
      DropKey();
    }
    // The thread is joined outside lock_, because the thread takes lock_ for each batch and would
    // otherwise deadlock against the join.
    StopThread();
  }
  // Shown even when the engine was already stopped; the error is then cleared so it is shown only
  // once.
  if (error_.IsSet()) host_.ShowEngineError(FormatErrorBox(error_.Get()));
  error_.Clear();
}

bool AudioEngine::TestSampleRate(uint32_t rate) {
  std::lock_guard lock(lock_);
  // Returns true without testing anything while a device is open, because the open device would
  // get in the way of the test.
  if (captureOpen_ || playbackOpen_) return true;
  error_.Clear();
  device_ = ChooseWaveDevice();
  WaveStatus failure;
  return DevicesAccept(rate, failure);
}

uint32_t AudioEngine::SearchSampleRate(uint32_t from, RateDirection direction) {
  std::lock_guard lock(lock_);
  if (captureOpen_ || playbackOpen_) return settings_.sampleRate;
  error_.Clear();
  device_ = ChooseWaveDevice();
  WaveStatus failure;
  // The counter is 64-bit and the direction is ±1. Going up from 50000, the start clamps to 48000,
  // which is tested once before 48001 ends the loop. Going down from 1000, the start clamps to
  // 2000, and 1999 ends the loop.
  for (int64_t rate = std::clamp(from, kMinSampleRate, kMaxSampleRate);
       rate >= kMinSampleRate && rate <= kMaxSampleRate; rate += static_cast<int8_t>(direction)) {
    if (DevicesAccept(static_cast<uint32_t>(rate), failure)) {
      settings_.sampleRate = static_cast<uint32_t>(rate);
      return settings_.sampleRate;
    }
  }
  RecordError(ErrorKind::kDeviceOpen,
              failure.code == WaveResult::kBadFormat ? kUnsupportedRateMessage
                                                     : std::string_view(failure.text),
              failure);
  return 0;
}

bool AudioEngine::DevicesAccept(uint32_t rate, WaveStatus& failure) {
  std::unique_ptr<WaveStream> playback;
  // Playback is tried first, at 16 bits. Capture then tries event 16, event 8, callback 16 and
  // callback 8, and the first that opens sets the settings. The test streams are local and close
  // on scope exit.
  failure = devices_.Open(device_, WaveDirection::kPlayback, {rate, 16, CaptureNotify::kCallback},
                          {}, playback);
  if (!failure.Ok()) return false;
  for (CaptureNotify notify : {CaptureNotify::kEvent, CaptureNotify::kCallback}) {
    for (uint16_t bits : {16, 8}) {
      std::unique_ptr<WaveStream> capture;
      failure = devices_.Open(device_, WaveDirection::kCapture, {rate, bits, notify}, {}, capture);
      if (failure.Ok()) {
        settings_.record16 = bits == 16;
        settings_.recordEvent = notify == CaptureNotify::kEvent;
        return true;
      }
    }
  }
  return false;
}

void AudioEngine::SetCwReceiver(CwReceiver* receiver) {
  std::lock_guard lock(lock_);
  cwReceiver_ = receiver;
}

void AudioEngine::InitDtmf() {
  {
    std::lock_guard lock(lock_);
    dtmf_.SetKind(settings_.dtmfDetector);
    // The detector is rebuilt at the current sample rate.
    dtmf_.InitDtmf(settings_.sampleRate);
    dtmf_.SetActivation(settings_.dtmfRecSequence, settings_.dtmfRecTime);
  }
  // Posted after the lock is released.
  clients_.Post(Client::MainFrame, kEventDecoderChanged);
}

void AudioEngine::InitCtcss() {
  {
    std::lock_guard lock(lock_);
    ctcss_.SetKind(settings_.ctcssDetector);
    ctcss_.InitCtcss(settings_.sampleRate);
  }
  clients_.Post(Client::MainFrame, kEventDecoderChanged);
}

void AudioEngine::MarkLastPlayback() {
  std::lock_guard lock(lock_);
  // The marker is set to the buffer at playbackIndex_, the one queued last, with any earlier
  // marker completion discarded.
  markerDone_ = false;
  markerHeader_ = &playback_[playbackIndex_];
}

void AudioEngine::SetTransmitMode(bool on) {
  {
    std::lock_guard lock(lock_);
    // A key change that has already played is applied before txMode changes, so it uses the mode
    // it was queued under.
    ApplyPlayedKey();
    params_.txMode = on ? 1 : 0;
    MarkLastPlayback();
  }
  // Posted outside lock_.
  for (Client client : {Client::DspControl, Client::SpeechControl})
    clients_.Post(client, on ? kEventTxOn : kEventTxOff);
}

}  // namespace sonarch
