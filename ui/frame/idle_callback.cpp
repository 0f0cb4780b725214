/*
 * Runs a 10 ms timer that drives the engine once started. Each tick sets the time of day while the
 * recorder is open, pumps file input in file-input mode, and otherwise updates the displays when
 * the capture index has moved and the engine is running.
 */
#include "ui/frame/idle_callback.h"

#include <QTime>

namespace sonarch {

IdleCallback::IdleCallback(AudioEngine& engine, const ClientSlots& clients, QObject* parent)
    : QObject(parent), engine_(engine), clients_(clients) {
  timer_.setInterval(10);
  connect(&timer_, &QTimer::timeout, this, &IdleCallback::Tick);
}

void IdleCallback::Start() {
  lastCaptureIndex_ = -1;
  timer_.start();
}

uint32_t IdleCallback::TimeOfDayNow() {
  // Hundredths of a second since midnight, plus one; for example, 00:00:01.000 gives 101.
  return static_cast<uint32_t>(QTime::currentTime().msecsSinceStartOfDay() / 10 + 1);
}

void IdleCallback::Tick() {
  if (clients_.IsFilled(Client::Recorder)) {
    engine_.SetTimeOfDay(TimeOfDayNow());
    return;
  }
  bool fileInput = false;
  {
    auto locked = engine_.Edit();
    fileInput = locked->fileInputMode != 0;
  }
  if (fileInput) {
    engine_.PumpFileInput();
    return;
  }
  auto locked = engine_.Edit();
  const int position = locked.CaptureIndex();
  if (position == lastCaptureIndex_) return;
  lastCaptureIndex_ = position;
  if (locked->suspendState != SuspendState::kRunning) return;
  locked.UpdateDisplays();
  if (blockHandler_) blockHandler_();
}

}  // namespace sonarch
