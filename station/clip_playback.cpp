#include "station/clip_playback.h"

namespace sonarch {

bool ClipPlayback::Start(std::vector<int16_t> samples, uint32_t rate, Ended ended) {
  return player_.Play(engine_.SoundCard(), std::move(samples), rate, std::move(ended)).Ok();
}

bool ClipPlayback::PlayData(std::span<const uint8_t> wav) {
  WaveFileData data = ReadWaveData(wav);
  if (!data.error.empty()) return false;
  filePlaying_ = false;
  return Start(std::move(data.samples), data.format.samplesPerSec, {});
}

void ClipPlayback::Stop() {
  player_.Stop();
  filePlaying_ = false;
}

bool ClipPlayback::OpenFile(const std::filesystem::path& file) {
  if (fileOpen_) return false;
  WaveFileData data = ReadWaveFile(file);
  if (!data.error.empty()) return false;
  fileSamples_ = std::move(data.samples);
  fileRate_ = data.format.samplesPerSec;
  // The end is told when the last samples are handed to the sound card, which
  // still holds up to its latency of them; stopping then would cut the end of
  // the clip off the air. A tail of silence plays that out first.
  fileSamples_.resize(fileSamples_.size() + fileRate_ * kFileTail.count() / 1000, 0);
  fileOpen_ = true;
  return true;
}

bool ClipPlayback::PlayFile(Ended ended) {
  if (!fileOpen_) return false;
  filePlaying_ = Start(fileSamples_, fileRate_, std::move(ended));
  return filePlaying_;
}

void ClipPlayback::StopFile() {
  if (filePlaying_) player_.Stop();
  filePlaying_ = false;
}

void ClipPlayback::CloseFile() {
  StopFile();
  fileOpen_ = false;
  fileSamples_.clear();
}

}  // namespace sonarch
