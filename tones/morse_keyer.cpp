#include "tones/morse_keyer.h"

namespace sonarch {
namespace {

// Element pair i of a code; pairs past the 32 bits are empty.
uint8_t ElementAt(uint32_t code, uint8_t index) {
  return index < 16 ? static_cast<uint8_t>((code >> (2 * index)) & 3u) : 0;
}

}  // namespace

void MorseKeyer::SetTiming(uint8_t charSpeed, uint8_t wordSpeed) {
  if (charSpeed == 0 || wordSpeed == 0) return;
  // The standard word is 50 dots long: 1200 ms per dot at 1 word per minute.
  dot_ = 1200u / charSpeed;
  dash_ = 3 * dot_;
  elementSpace_ = dot_;
  letterSpace_ = 4 * (1200u / wordSpeed);
  decoder_.SetKeyerSpeeds(wordSpeed, charSpeed);
}

bool MorseKeyer::QueueCharacter(char c) {
  EnsurePeriodic();
  if (buffer_.Full()) return false;
  // A space has no elements but must still be queued: sent, it adds a
  // letter space, which turns the gap after the word into a word space.
  if (c >= 'a' && c <= 'z') {
    c = static_cast<char>(c - 'a' + 'A');
  } else if (c != ' ' && tables_.Encode(c) == 0) {
    return true;
  }
  static_cast<void>(buffer_.Append(c));
  decoder_.RefreshStatus();
  return true;
}

void MorseKeyer::QueueString(std::string_view text) {
  for (const char c : text) {
    if (c == ' ' && lastQueued_ == ' ') continue;
    if (!QueueCharacter(c)) return;
    lastQueued_ = c;
  }
  if (lastQueued_ != ' ' && QueueCharacter(' ')) lastQueued_ = ' ';
}

void MorseKeyer::SetPaddles(bool dot, bool dash) {
  dotMemory_ |= dot && !dotHeld_;
  dashMemory_ |= dash && !dashHeld_;
  dotHeld_ = dot;
  dashHeld_ = dash;
  if (!dot && !dash) return;
  EnsurePeriodic();
  // Idle: the element starts now, not on the next periodic step.
  static_cast<void>(SendStep());
}

void MorseKeyer::FullReset() {
  handKeyed_ = false;
  lastPaddleElement_ = 0;
  dotMemory_ = false;
  dashMemory_ = false;
  mark_ = {};
  space_ = {};
  letter_ = {};
  code_ = 0;
  index_ = 0;
  nextElement_ = 0;
  // The owner has stopped or will restart the timers: nothing is running.
  expired_ = true;
  periodic_ = false;
  sending_ = false;
  decoder_.FullReset();
}

void MorseKeyer::EnsurePeriodic() {
  if (periodic_) return;
  periodic_ = true;
  timer_.StartPeriodic();
}

void MorseKeyer::PeriodicTick() {
  decoder_.HandKeyTimers(timer_.NowMs());
  if (!expired_) return;
  // The hand-key decoder's gap timers run on this step until its character
  // and word are out.
  if (SendStep() == kFinished && !decoder_.HandKeyPending()) {
    periodic_ = false;
    timer_.StopPeriodic();
  }
}

void MorseKeyer::IntervalExpired() {
  if (expired_) return;
  expired_ = true;
  static_cast<void>(SendStep());
}

void MorseKeyer::StartInterval(uint32_t ms) {
  expired_ = false;
  timer_.StartInterval(ms);
}

bool MorseKeyer::RunSlot(Slot& slot, bool isMark) {
  if (slot.ms == 0) return false;
  if (!slot.running) {
    if (isMark) KeyDown();
    StartInterval(slot.ms);
    slot.running = true;
    return true;
  }
  if (isMark) KeyUp();
  slot = {};
  return false;
}

// A paddle's element goes to the send side's decoder, which sounds the note
// itself.
void MorseKeyer::KeyDown() {
  if (handKeyed_) {
    decoder_.HandKeyDown(timer_.NowMs());
  } else {
    effects_.NoteOn();
  }
}

void MorseKeyer::KeyUp() {
  if (handKeyed_) {
    decoder_.HandKeyUp(timer_.NowMs());
  } else {
    effects_.NoteOff();
  }
}

MorseKeyer::StepResult MorseKeyer::SendStep() {
  if (!expired_) return kIdle;
  // Mark, space and letter space of one element run back to back, and the
  // next element starts the moment they end: the gaps are exactly what the
  // speeds set. Waiting for the next periodic step instead would stretch
  // every gap by up to 55 ms, which at 35 words per minute is more than a
  // dot and turns element gaps into letter gaps.
  for (;;) {
    if (RunSlot(mark_, true) || RunSlot(space_, false) || RunSlot(letter_, false)) {
      sending_ = true;
      return kBusy;
    }
    // Paddles key when no typed character is under way or waiting.
    if (nextElement_ == 0 && !buffer_.Pending() && LoadPaddleElement()) continue;
    if (!buffer_.Pending()) {
      nextElement_ = 0;
      lastPaddleElement_ = 0;  // a squeeze from rest starts with a dot
      if (sending_.exchange(false)) decoder_.RefreshStatus();
      return kFinished;
    }
    if (!sending_) {
      decoder_.RefreshStatus();
      sending_ = true;
    }
    LoadNextElement();
  }
}

bool MorseKeyer::LoadPaddleElement() {
  const bool dot = dotHeld_ || dotMemory_;
  const bool dash = dashHeld_ || dashMemory_;
  if (!dot && !dash) return false;
  const uint8_t element = dot && dash ? (lastPaddleElement_ == 1 ? 2 : 1) : dot ? 1 : 2;
  (element == 1 ? dotMemory_ : dashMemory_) = false;
  lastPaddleElement_ = element;
  handKeyed_ = true;
  mark_ = {.ms = element == 1 ? dot_ : dash_};
  space_ = {.ms = elementSpace_};
  letter_ = {};
  return true;
}

void MorseKeyer::LoadNextElement() {
  // Typed text goes first; a paddle touched meanwhile is not kept for later.
  handKeyed_ = false;
  dotMemory_ = false;
  dashMemory_ = false;
  if (nextElement_ == 0) {
    code_ = tables_.Encode(buffer_.Current());
    index_ = 0;
  }
  const uint8_t element = ElementAt(code_, index_);
  const uint32_t ms = element == 1 ? dot_ : element == 2 ? dash_ : 0;
  index_ += 1;
  nextElement_ = ElementAt(code_, index_);
  mark_ = {.ms = ms};
  space_ = {.ms = ms != 0 && nextElement_ != 0 ? elementSpace_ : 0};
  letter_ = {};
  if (nextElement_ == 0) {
    buffer_.Advance();
    if (!buffer_.Pending()) decoder_.RefreshStatus();
    letter_ = {.ms = letterSpace_};
  }
}

}  // namespace sonarch
