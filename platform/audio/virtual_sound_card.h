#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/audio/signal_source.h"
#include "platform/audio/wave_device.h"

namespace sonarch {

// A sound card in software: its input plays a SignalSource, its output is
// collected for inspection. It runs on a real-time clock (machines without
// sound hardware) or is stepped by the caller (tests, batch processing).
class VirtualSoundCard final : public WaveDevices {
 public:
  static constexpr std::string_view kName = "Virtual Sound Card";
  enum class Pacing { kRealTime, kStepped };

  explicit VirtualSoundCard(Pacing pacing);
  ~VirtualSoundCard() override;
  VirtualSoundCard(const VirtualSoundCard&) = delete;
  VirtualSoundCard& operator=(const VirtualSoundCard&) = delete;

  [[nodiscard]] std::vector<std::string> DeviceNames() const override;
  WaveStatus Open(std::string_view device, WaveDirection direction, const WaveFormat& format,
                  BufferQueue::DoneHandler onDone, std::unique_ptr<WaveStream>& stream) override;

  void SetSource(std::unique_ptr<SignalSource> source);
  // Formats the card refuses (the default accepts everything in 2000..48000 Hz).
  void SetFormatFilter(std::function<bool(WaveDirection, const WaveFormat&)> accepts);
  // The open and future streams of `direction` behave as on a card that was
  // unplugged: Start and Reset fail with the driver's "no device" error.
  void SetUnplugged(WaveDirection direction, bool unplugged);
  // The input is heard at this gain, as the card's mixer sets it (see
  // SimulatedMixer::CaptureGain); without one, as the source plays.
  void SetInputGain(std::shared_ptr<const std::atomic<float>> gain);
  // Keep the played samples for TakePlayback (off: they are discarded).
  void SetCollectPlayback(bool collect);

  // Moves `frames` frames through every running stream. Stepped pacing only.
  void Step(std::size_t frames);
  std::vector<int16_t> TakePlayback();
  [[nodiscard]] int OpenStreamCount() const;

 private:
  class Stream;
  void StepLocked(std::size_t frames);
  void ClockLoop();

  mutable std::mutex mutex_;
  std::unique_ptr<SignalSource> source_;
  std::shared_ptr<const std::atomic<float>> inputGain_;
  std::function<bool(WaveDirection, const WaveFormat&)> accepts_;
  std::vector<Stream*> streams_;
  std::vector<int16_t> played_;
  std::vector<int16_t> scratch_;
  std::vector<uint8_t> bytes_;
  bool collect_ = true;
  bool unplugged_[2] = {false, false};  // by WaveDirection

  Pacing pacing_;
  std::condition_variable wake_;
  bool stopClock_ = false;
  std::thread clock_;
};

}  // namespace sonarch
