#include "station/cw_station.h"

#include <cerrno>
#include <utility>

#include "engine/engine_events.h"

namespace sonarch {

CwStation::CwStation(AudioEngine& engine, ClientSlots& clients, TimerService& timer,
                     WaveDevices& sidetoneDevices, bool trySequencer, uint8_t note)
    : engine_(engine),
      clients_(clients),
      timer_(timer),
      sidetoneDevices_(sidetoneDevices),
      trySequencer_(trySequencer),
      note_(note) {}

CwStation::~CwStation() {
  KeyerStop();
}

bool CwStation::KeyerStart(std::span<const MorseEntry> code, const CwSpeeds& speeds) {
  engine_.Error().Clear();
  OpenedNoteOutput opened = OpenNoteOutput(trySequencer_, sidetoneDevices_, {});
  if (!opened.output) {
    engine_.Error().Record(ErrorKind::kMidi, kNoMidiText, static_cast<int32_t>(opened.status.code),
                           opened.status.hostCode);
    return false;
  }
  {
    auto locked = engine_.Edit();
    notes_ = std::move(opened.output);
    started_ = true;
    // Also empties the send buffer and the received text.
    keyer_.FullReset();
    tables_ = MorseTables(code);
  }
  // No joystick, no paddles: the keyer still sends what is typed.
  if (!paddleDevice_.empty()) {
    static_cast<void>(paddles_.Open(paddleDevice_, [this](uint32_t held) { OnPaddles(held); }));
  }
  engine_.SetCwReceiver(this);
  const bool running = engine_.InitEngine();
  auto locked = engine_.Edit();
  locked->displayStartBin = 0;
  // The engine's start leaves the shared predictor as the notch has it; the
  // CW pre-filter takes its own slower step on its first block.
  locked->adaptiveReset = 1;
  ApplySpeeds(speeds);
  if (running) keyer_.EnsurePeriodic();
  return running;
}

void CwStation::KeyerStop() {
  // Outside EngineLock: a paddle change in progress may be waiting for it.
  paddles_.Close();
  TimerService::Id periodic = 0;
  TimerService::Id interval = 0;
  {
    auto locked = engine_.Edit();
    // A start that failed before the engine ran goes on to the shutdown,
    // which shows the error it recorded.
    if (std::exchange(started_, false)) {
      keyer_.FullReset();
      periodic = std::exchange(periodicId_, 0);
      interval = std::exchange(intervalId_, 0);
      ++periodicGeneration_;
      ++intervalGeneration_;
    }
  }
  // Outside EngineLock: a callback in progress may be waiting for it.
  timer_.Cancel(periodic);
  timer_.Cancel(interval);
  if (notes_) notes_->Reset();
  notes_.reset();
  engine_.SetCwReceiver(nullptr);
  engine_.ShutdownEngine();
}

void CwStation::SetTiming(const CwSpeeds& speeds) {
  auto locked = engine_.Edit();
  ApplySpeeds(speeds);
}

void CwStation::ApplySpeeds(const CwSpeeds& speeds) {
  keyer_.SetTiming(speeds.charSpeed, speeds.wordSpeed);
  rightHanded_ = speeds.rightHanded;
}

void CwStation::OnPaddles(uint32_t buttons) {
  // Buttons 3 and 4; a left-handed operator's paddles are the other way round.
  constexpr uint32_t kButton3 = 1u << 2;
  constexpr uint32_t kButton4 = 1u << 3;
  const bool button3 = (buttons & kButton3) != 0;
  const bool button4 = (buttons & kButton4) != 0;
  auto locked = engine_.Edit();
  if (!started_) return;
  if (rightHanded_) {
    keyer_.SetPaddles(button3, button4);
  } else {
    keyer_.SetPaddles(button4, button3);
  }
}

bool CwStation::QueueCharacter(char c) {
  auto locked = engine_.Edit();
  return keyer_.QueueCharacter(c);
}

void CwStation::QueueString(std::string_view text) {
  auto locked = engine_.Edit();
  keyer_.QueueString(text);
}

void CwStation::RemoveLastCharacter() {
  auto locked = engine_.Edit();
  keyer_.RemoveLastCharacter();
}

void CwStation::ClearSendBuffer() {
  auto locked = engine_.Edit();
  sendBuffer_.Clear();
}

void CwStation::FullReset() {
  auto locked = engine_.Edit();
  keyer_.FullReset();
}

CwStation::SendView CwStation::SendText() {
  auto locked = engine_.Edit();
  return {std::string(sendBuffer_.Text()), sendBuffer_.Position()};
}

bool CwStation::Busy() {
  auto locked = engine_.Edit();
  return keyer_.Sending() || sendBuffer_.Pending();
}

void CwStation::Tick(std::span<const float, kCwProfileColumns> profile, uint16_t height) {
  decoder_.Tick(profile, height, keyer_.Sending());
}

void CwStation::NoteOn() {
  if (!notes_) return;
  notes_->ProgramChange(kProgram);
  notes_->NoteOn(note_, kVelocity);
}

void CwStation::NoteOff() {
  if (notes_) notes_->NoteOff(note_, kVelocity);
}

void CwStation::SendStateChanged() {
  const MorseDecoder::State state = decoder_.SendState();
  clients_.Post(Client::CwControl, kEventSendState, state);
  engine_.SetKeyerState(state);
}

// The keyer asks for timers only from the window's calls and from the timer
// callbacks, all under EngineLock; the cancels below come from the callbacks,
// on the timer's own thread, so they never wait.
void CwStation::StartPeriodic() {
  if (!started_ || periodicId_ != 0) return;
  const uint32_t generation = ++periodicGeneration_;
  periodicId_ = timer_.StartPeriodic(kStepPeriod, [this, generation] { OnPeriodic(generation); });
  if (periodicId_ == 0 && engine_.Error().Record(ErrorKind::kTimer, kNoTimerText, 0, errno)) {
    clients_.Post(Client::MainFrame, kEventEngineError, 0);
  }
}

void CwStation::StopPeriodic() {
  ++periodicGeneration_;
  timer_.Cancel(std::exchange(periodicId_, 0));
}

void CwStation::StartInterval(uint32_t ms) {
  if (!started_) return;
  timer_.Cancel(intervalId_);
  const uint32_t generation = ++intervalGeneration_;
  intervalId_ = timer_.StartOnce(std::chrono::milliseconds(ms),
                                 [this, generation] { OnInterval(generation); });
}

uint32_t CwStation::NowMs() const {
  return static_cast<uint32_t>(timer_.Now().count());
}

void CwStation::OnPeriodic(uint32_t generation) {
  auto locked = engine_.Edit();
  if (generation == periodicGeneration_) keyer_.PeriodicTick();
}

void CwStation::OnInterval(uint32_t generation) {
  auto locked = engine_.Edit();
  if (generation != intervalGeneration_) return;
  intervalId_ = 0;
  keyer_.IntervalExpired();
}

}  // namespace sonarch
