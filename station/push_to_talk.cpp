#include "station/push_to_talk.h"

namespace sonarch {

PushToTalk::PushToTalk(AudioEngine& engine, PttLines& lines, Clock clock)
    : engine_(engine), lines_(lines), clock_(std::move(clock)) {
  auto locked = engine_.Edit();
  engine_.SetKeyingLine([this](bool on) { Key(on); });
}

PushToTalk::~PushToTalk() {
  Close();
  auto locked = engine_.Edit();
  engine_.SetKeyingLine(nullptr);
}

PttOpen PushToTalk::Open(const PttChoice& choice, std::string* error) {
  Close();
  if (!Chosen(choice)) return PttOpen::kNoInterface;
  return Adopt(lines_.Open(choice), error);
}

PttOpen PushToTalk::Adopt(OpenedPtt opened, std::string* error) {
  Close();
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
  const bool key = on && locked->allowTx != 0 && line_ != nullptr;
  if (line_ == nullptr || key == keyed_) return;
  // A refused key leaves the line unkeyed; a refused drop is tried again next time.
  if (line_->SetPtt(key)) keyed_ = key;
  if (keyed_) keyedAt_ = clock_();
}

void PushToTalk::SetTransmitMode(bool on) {
  engine_.SetTransmitMode(on);
}

bool PushToTalk::TimeUp() {
  const std::chrono::seconds limit = timeout_;
  auto locked = engine_.Edit();
  return keyed_ && limit.count() > 0 && clock_() - keyedAt_ >= limit;
}

// The failed line is taken from the keying side first, so nothing keys it
// while it is let go.
void PushToTalk::LetGo(const std::string& why) {
  std::unique_ptr<PttLine> failed;
  {
    auto locked = engine_.Edit();
    failed = std::move(line_);
    keyed_ = false;
  }
  SetTransmitMode(false);
  failed.reset();
  if (lost_) lost_(why);
}

// A DSR or CTS change ends transmit mode, once, when the port was opened in
// transmit mode.
void PushToTalk::Monitor(bool transmitAtOpen) {
  PttLine* line = nullptr;
  {
    auto locked = engine_.Edit();
    line = line_.get();  // stays until Close has joined this thread, or LetGo
  }
  bool reacted = !transmitAtOpen;
  while (!stop_) {
    const LineNews news = line->Watch(kMonitorSlice);
    if (stop_) break;
    if (!news.lost.empty()) {
      LetGo(news.lost);
      return;
    }
    if (news.reading && reading_) reading_(*news.reading);
    if (news.modemChanged && !reacted) {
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
