// The engine's wave files: the DSP window's input and output, the
// recording, and what their notices ask of the engine.

#include "engine/audio_engine.h"
#include "engine/engine_events.h"

namespace sonarch {

void AudioEngine::Handle(const WaveFileNotice& notice) {
  if (notice.errorRecorded) PostEngineError();
  if (notice.recordingStopped) {
    params_.recordOn = 0;
    clients_.Post(Client::Recorder, kEventRecordStopped, 0);
    clients_.Post(Client::MainFrame, kEventFileState);
  }
}

void AudioEngine::CloseWaveFiles() {
  Handle(files_.CloseWaveFiles());
}

void AudioEngine::ResetDspFiles() {
  {
    std::lock_guard lock(lock_);
    files_.ResetDspFiles(settings_.dspWaveInputFile, settings_.dspWaveOutputFile);
    outputStopped_ = false;
  }
  clients_.Post(Client::MainFrame, kEventFileState);
}

void AudioEngine::StartRecording() {
  {
    std::lock_guard lock(lock_);
    files_.StartRecording(settings_.recordWaveOutputFile);
    outputStopped_ = false;
    params_.recordOn = 1;
    timedCountdown_ = 0;
    if (params_.suspendState == SuspendState::kHalted) SetSuspend(SuspendState::kRunning);
  }
  clients_.Post(Client::Recorder, kEventLevel, 0);
  clients_.Post(Client::MainFrame, kEventFileState);
}

void AudioEngine::SetRecordTimes(uint32_t start, uint32_t stop) {
  std::lock_guard lock(lock_);
  settings_.recordStartTime = start;
  settings_.recordStopTime = stop;
  timedCountdown_ = 0;
}

void AudioEngine::SetMaxRecordBytes(uint64_t bytes) {
  std::lock_guard lock(lock_);
  files_.SetMaxRecordBytes(bytes);
}

void AudioEngine::StopRecordingAtInput() {
  std::lock_guard lock(lock_);
  Handle(files_.StopRecordingAtInput());
}

void AudioEngine::StopRecording() {
  std::lock_guard lock(lock_);
  Handle(files_.StopRecording());
}

void AudioEngine::CloseDspOutput() {
  {
    std::lock_guard lock(lock_);
    Handle(files_.CloseOutput());
  }
  clients_.Post(Client::MainFrame, kEventFileState);
}

}  // namespace sonarch
