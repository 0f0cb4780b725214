#include "station/push_to_talk.h"

namespace sonarch {

PushToTalk::PushToTalk(AudioEngine& engine, SerialPorts& ports, Clock clock)
    : engine_(engine), ports_(ports), clock_(std::move(clock)) {
  auto locked = engine_.Edit();
  engine_.SetKeyingLine([this](bool on) { Key(on); });
}

PushToTalk::~PushToTalk() {
  Close();
  auto locked = engine_.Edit();
  engine_.SetKeyingLine(nullptr);
}

PttOpen PushToTalk::Open(const std::string& device, std::string* error) {
  Close();
  if (device.empty()) return PttOpen::kNoInterface;
  OpenedLine opened = ports_.Open(device);
  if (!opened.line) {
    if (error != nullptr) *error = opened.error;
    return PttOpen::kCannotOpen;
  }
  bool transmitting = false;
  {
    auto locked = engine_.Edit();
    line_ = std::move(opened.line);
    transmitting = locked->txMode != 0;
  }
  stop_ = false;
  monitor_ = std::thread([this, transmitting] { Monitor(transmitting); });
  PttOff();
  return PttOpen::kOpened;
}

void PushToTalk::Close() {
  stop_ = true;
  if (monitor_.joinable()) monitor_.join();
  PttOff();
  auto locked = engine_.Edit();
  line_.reset();
}

bool PushToTalk::IsOpen() {
  auto locked = engine_.Edit();
  return line_ != nullptr;
}

void PushToTalk::PttOn() {
  Key(true);
}

void PushToTalk::PttOff() {
  Key(false);
}

// Runs on the window threads, the monitor and, with EngineLock already held,
// the processing thread.
void PushToTalk::Key(bool on) {
  auto locked = engine_.Edit();
  const bool rts = on && locked->allowTx != 0 && line_ != nullptr;
  if (line_ == nullptr || rts == rtsHigh_) return;
  // A refused raise leaves the line low; a refused drop is tried again next time.
  if (line_->SetRts(rts)) rtsHigh_ = rts;
  if (rtsHigh_) keyedAt_ = clock_();
}

void PushToTalk::SetTransmitMode(bool on) {
  engine_.SetTransmitMode(on);
}

bool PushToTalk::TimeUp() {
  const std::chrono::seconds limit = timeout_;
  auto locked = engine_.Edit();
  return rtsHigh_ && limit.count() > 0 && clock_() - keyedAt_ >= limit;
}

// A DSR or CTS change ends transmit mode, once, when the port was opened in
// transmit mode.
void PushToTalk::Monitor(bool transmitAtOpen) {
  SerialLine* line = nullptr;
  {
    auto locked = engine_.Edit();
    line = line_.get();  // stays until Close has joined this thread
  }
  bool reacted = !transmitAtOpen;
  while (!stop_) {
    const bool changed = line->WaitForChange(kMonitorSlice);
    if (stop_) break;
    if (changed && !reacted) {
      reacted = true;
      SetTransmitMode(false);
    }
    if (TimeUp()) {
      PttOff();
      SetTransmitMode(false);
      if (timedOut_) timedOut_();
    }
  }
}

}  // namespace sonarch
