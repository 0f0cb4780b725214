#pragma once

#include <QTimer>
#include <functional>

#include "engine/audio_engine.h"

namespace sonarch {

// The frame's idle callback, every 10 ms while an audio window runs the
// engine: the recording window's clock of the day, else the input file in
// file-input mode, else the display pacing whenever a capture buffer has
// completed since the last call.
class IdleCallback final : public QObject {
 public:
  IdleCallback(AudioEngine& engine, const ClientSlots& clients, QObject* parent = nullptr);

  void Start();
  void Stop() { timer_.stop(); }
  [[nodiscard]] bool Running() const { return timer_.isActive(); }

  // Runs on every call that finds a new block processed in live running.
  void SetBlockHandler(std::function<void()> handler) { blockHandler_ = std::move(handler); }

  // One call of the callback.
  void Tick();

  // Hundredths of a second since midnight plus one, the unit of the timed
  // recording settings.
  static uint32_t TimeOfDayNow();

 private:
  AudioEngine& engine_;
  const ClientSlots& clients_;
  QTimer timer_;
  int lastCaptureIndex_ = -1;
  std::function<void()> blockHandler_;
};

}  // namespace sonarch
