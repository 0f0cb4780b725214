#include "platform/audio/clip_player.h"

#include <algorithm>
#include <cstring>

namespace sonarch {

ClipPlayer::ClipPlayer(WaveDevices& devices) : devices_(devices) {
  for (std::size_t i = 0; i < kBufferCount; ++i) buffers_[i].data = data_[i];
}

WaveStatus ClipPlayer::Play(std::string_view device, std::vector<int16_t> samples,
                            uint32_t sampleRate, Ended ended) {
  std::lock_guard lock(mutex_);
  if (Ended replaced = Halt()) replaced();
  if (samples.empty()) return {WaveResult::kError, "The clip holds no sound"};
  samples_ = std::move(samples);
  next_ = 0;
  const WaveFormat format{sampleRate, 16, CaptureNotify::kCallback};
  WaveStatus status = devices_.Open(
      device, WaveDirection::kPlayback, format, [this](WaveBuffer& done) { Refill(done); },
      stream_);
  // Paused while the ring is queued, so the device thread never adds at the
  // same time as this one.
  if (status.Ok()) status = stream_->Stop();
  for (WaveBuffer& buffer : buffers_) {
    if (!status.Ok() || !Fill(buffer)) break;
    if (status = stream_->Add(buffer); status.Ok()) ++queued_;
  }
  ended_ = std::move(ended);
  playing_ = true;
  if (status.Ok()) status = stream_->Start();
  if (!status.Ok()) Halt();
  return status;
}

void ClipPlayer::Stop() {
  std::lock_guard lock(mutex_);
  Halt();
}

ClipPlayer::Ended ClipPlayer::Halt() {
  halting_ = true;
  if (stream_) {
    // Once the reset has returned the device thread has let go of the buffers.
    (void)stream_->Reset();
    stream_.reset();
  }
  for (WaveBuffer& buffer : buffers_) {
    buffer.done = false;
    buffer.queued = false;
  }
  queued_ = 0;
  halting_ = false;
  const bool wasPlaying = playing_.exchange(false);
  Ended ended = std::move(ended_);
  ended_ = nullptr;
  return wasPlaying ? ended : nullptr;
}

bool ClipPlayer::Fill(WaveBuffer& buffer) {
  const std::size_t frames = std::min(kBufferFrames, samples_.size() - next_);
  if (frames == 0) return false;
  std::memcpy(buffer.data.data(), samples_.data() + next_, 2 * frames);
  buffer.length = 2 * frames;
  next_ += frames;
  return true;
}

void ClipPlayer::Refill(WaveBuffer& buffer) {
  if (halting_) return;
  if (Fill(buffer) && stream_->Add(buffer).Ok()) return;
  if (--queued_ > 0) return;
  // The last buffer has played.
  playing_ = false;
  if (ended_) ended_();
}

}  // namespace sonarch
