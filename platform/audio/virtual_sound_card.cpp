#include "platform/audio/virtual_sound_card.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

namespace sonarch {

namespace {
constexpr uint32_t kMinRate = 2000;
constexpr uint32_t kMaxRate = 48000;
constexpr auto kClockPeriod = std::chrono::milliseconds(10);
}  // namespace

class VirtualSoundCard::Stream final : public WaveStream {
 public:
  Stream(VirtualSoundCard& card, WaveDirection direction, const WaveFormat& format,
         BufferQueue::DoneHandler onDone)
      : card_(card), direction_(direction), format_(format) {
    queue_.SetDoneHandler(std::move(onDone));
    running_ = direction == WaveDirection::kPlayback;
  }
  ~Stream() override {
    std::lock_guard lock(card_.mutex_);
    std::erase(card_.streams_, this);
  }

  WaveStatus Start() override {
    if (WaveStatus gone = Unplugged(); !gone.Ok()) return gone;
    return SetRunning(true);
  }
  WaveStatus Stop() override { return SetRunning(false); }
  WaveStatus Reset() override {
    std::lock_guard lock(card_.mutex_);
    if (direction_ == WaveDirection::kCapture) running_ = false;
    queue_.ReturnAll();
    return UnpluggedLocked();
  }

  // Called with the card's lock held. Capture records `samples`; playback
  // plays as many samples as `samples` holds.
  void Move(std::span<int16_t> samples, std::vector<uint8_t>& bytes, std::vector<int16_t>* played) {
    if (!running_) return;
    const std::size_t width = format_.BytesPerSample();
    bytes.resize(samples.size() * width);
    if (direction_ == WaveDirection::kCapture) {
      for (std::size_t i = 0; i < samples.size(); ++i) {
        if (width == 2) {
          std::memcpy(&bytes[2 * i], &samples[i], 2);
        } else {
          bytes[i] = static_cast<uint8_t>((samples[i] >> 8) + 128);
        }
      }
      queue_.Fill(bytes.data(), bytes.size());
      return;
    }
    const std::size_t produced = queue_.Drain(bytes.data(), bytes.size());
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(produced), bytes.end(), uint8_t{0});
    if (played == nullptr) return;
    for (std::size_t i = 0; i < samples.size(); ++i) {
      int16_t sample = 0;
      std::memcpy(&sample, &bytes[2 * i], 2);
      played->push_back(sample);
    }
  }

  [[nodiscard]] WaveDirection Direction() const { return direction_; }
  [[nodiscard]] uint32_t Rate() const { return format_.sampleRate; }

 private:
  WaveStatus Unplugged() {
    std::lock_guard lock(card_.mutex_);
    return UnpluggedLocked();
  }
  WaveStatus UnpluggedLocked() const {
    if (!card_.unplugged_[static_cast<int>(direction_)]) return {};
    return {WaveResult::kError, "No such device", -ENODEV};
  }
  WaveStatus SetRunning(bool running) {
    std::lock_guard lock(card_.mutex_);
    running_ = running;
    return {};
  }

  VirtualSoundCard& card_;
  WaveDirection direction_;
  WaveFormat format_;
  bool running_;
};

VirtualSoundCard::VirtualSoundCard(Pacing pacing)
    : source_(std::make_unique<SilenceSource>()), pacing_(pacing) {
  if (pacing_ == Pacing::kRealTime) {
    collect_ = false;
    clock_ = std::thread([this] { ClockLoop(); });
  }
}

VirtualSoundCard::~VirtualSoundCard() {
  if (clock_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      stopClock_ = true;
    }
    wake_.notify_all();
    clock_.join();
  }
}

std::vector<std::string> VirtualSoundCard::DeviceNames() const {
  return {std::string(kName)};
}

WaveStatus VirtualSoundCard::Open(std::string_view device, WaveDirection direction,
                                  const WaveFormat& format, BufferQueue::DoneHandler onDone,
                                  std::unique_ptr<WaveStream>& stream) {
  if (!device.empty() && device != kName)
    return {WaveResult::kBadDevice, "The virtual sound card has no device of that name"};
  const bool widthOk = format.bitsPerSample == 16 ||
                       (format.bitsPerSample == 8 && direction == WaveDirection::kCapture);
  std::lock_guard lock(mutex_);
  if (!widthOk || format.sampleRate < kMinRate || format.sampleRate > kMaxRate ||
      (accepts_ && !accepts_(direction, format)))
    return {WaveResult::kBadFormat, "The device does not support the requested format"};
  for (const Stream* open : streams_)
    if (open->Direction() == direction) return {WaveResult::kAllocated, "The device is busy"};
  auto opened = std::make_unique<Stream>(*this, direction, format, std::move(onDone));
  streams_.push_back(opened.get());
  stream = std::move(opened);
  return {};
}

void VirtualSoundCard::SetSource(std::unique_ptr<SignalSource> source) {
  std::lock_guard lock(mutex_);
  source_ = std::move(source);
}

void VirtualSoundCard::SetFormatFilter(
    std::function<bool(WaveDirection, const WaveFormat&)> accepts) {
  std::lock_guard lock(mutex_);
  accepts_ = std::move(accepts);
}

void VirtualSoundCard::SetUnplugged(WaveDirection direction, bool unplugged) {
  std::lock_guard lock(mutex_);
  unplugged_[static_cast<int>(direction)] = unplugged;
}

void VirtualSoundCard::SetInputGain(std::shared_ptr<const std::atomic<float>> gain) {
  std::lock_guard lock(mutex_);
  inputGain_ = std::move(gain);
}

void VirtualSoundCard::SetCollectPlayback(bool collect) {
  std::lock_guard lock(mutex_);
  collect_ = collect;
}

void VirtualSoundCard::Step(std::size_t frames) {
  std::lock_guard lock(mutex_);
  StepLocked(frames);
}

void VirtualSoundCard::StepLocked(std::size_t frames) {
  scratch_.resize(frames);
  source_->Read(scratch_);
  if (inputGain_ != nullptr) {
    const float gain = inputGain_->load();
    for (int16_t& sample : scratch_) {
      sample = static_cast<int16_t>(std::clamp(sample * gain, -32768.0f, 32767.0f));
    }
  }
  for (Stream* stream : streams_) {
    const bool capture = stream->Direction() == WaveDirection::kCapture;
    stream->Move(scratch_, bytes_, collect_ && !capture ? &played_ : nullptr);
  }
}

std::vector<int16_t> VirtualSoundCard::TakePlayback() {
  std::lock_guard lock(mutex_);
  return std::exchange(played_, {});
}

int VirtualSoundCard::OpenStreamCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(streams_.size());
}

void VirtualSoundCard::ClockLoop() {
  using Clock = std::chrono::steady_clock;
  std::unique_lock lock(mutex_);
  auto last = Clock::now();
  double owed = 0.0;  // frames due but not yet moved
  while (!wake_.wait_for(lock, kClockPeriod, [this] { return stopClock_; })) {
    const auto now = Clock::now();
    const double seconds = std::chrono::duration<double>(now - last).count();
    last = now;
    const uint32_t rate = streams_.empty() ? 0 : streams_.front()->Rate();
    owed += seconds * rate;
    const auto frames = static_cast<std::size_t>(owed);
    owed -= static_cast<double>(frames);
    if (frames > 0) StepLocked(frames);
  }
}

}  // namespace sonarch
