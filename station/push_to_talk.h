#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/audio_engine.h"
#include "platform/rig/ptt_line.h"

namespace sonarch {

enum class PttOpen : uint8_t { kOpened, kNoInterface, kCannotOpen };

// Push-to-talk: the line that keys the transmitter (a serial port's RTS or
// DTR, a rig through Hamlib), kept in step with the engine's transmit mode.
// The engine keys it once the audio queued before a transmit-mode change has
// played; the voice keyer keys it for its clips. The line is keyed only while
// "Allow transmit" is on and it is open.
//
// Safety beyond the operator's switches: a key held longer than the
// transmit time-out is dropped and transmit mode ends; the engine drops the
// key when its audio stops or fails; a line that fails is let go, unkeyed,
// and transmit mode ends; closing, and destroying this, leave it unkeyed.
//
// The port and the key are guarded by EngineLock, so the processing step
// keys without any other lock. Open, Adopt and Close belong to the GUI thread.
class PushToTalk {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // How often the monitor looks at the lines and the time-out.
  static constexpr std::chrono::milliseconds kMonitorSlice{50};

  PushToTalk(AudioEngine& engine, PttLines& lines, Clock clock = std::chrono::steady_clock::now);
  ~PushToTalk();
  PushToTalk(const PushToTalk&) = delete;
  PushToTalk& operator=(const PushToTalk&) = delete;

  // Closes any open line, then opens the chosen one unkeyed and starts its
  // monitor. `error` receives the line's reason for a failure.
  PttOpen Open(const PttChoice& choice, std::string* error = nullptr);
  // As Open, for a line opened elsewhere (off the GUI thread): closes any
  // open line, then takes this one unkeyed.
  PttOpen Adopt(OpenedPtt opened, std::string* error = nullptr);
  // Ends the monitor, drops the key and lets the line go.
  void Close();
  [[nodiscard]] bool IsOpen();

  void PttOn();
  void PttOff();
  // Transmit mode; the key follows once the audio queued so far has played.
  void SetTransmitMode(bool on);

  // Longest time keyed; zero: no limit.
  void SetTimeout(std::chrono::seconds limit) { timeout_ = limit; }
  // Told, on the monitor's thread, when the time-out has dropped the key.
  void OnTimeout(std::function<void()> told) { timedOut_ = std::move(told); }
  // Told, on the monitor's thread, when the line failed and was let go.
  void OnLost(std::function<void(const std::string& why)> told) { lost_ = std::move(told); }
  // Told, on the monitor's thread, what the rig reports.
  void OnReading(std::function<void(const RigReading&)> told) { reading_ = std::move(told); }

 private:
  void Key(bool on);
  void Monitor(bool transmitAtOpen);
  [[nodiscard]] bool TimeUp();

  AudioEngine& engine_;
  void LetGo(const std::string& why);

  PttLines& lines_;
  Clock clock_;
  std::atomic<std::chrono::seconds> timeout_{std::chrono::seconds(600)};
  std::function<void()> timedOut_;
  std::function<void(const std::string&)> lost_;
  std::function<void(const RigReading&)> reading_;

  // Under EngineLock.
  std::unique_ptr<PttLine> line_;
  bool keyed_ = false;
  std::chrono::steady_clock::time_point keyedAt_;

  std::atomic<bool> stop_{false};
  std::thread monitor_;
};

}  // namespace sonarch
