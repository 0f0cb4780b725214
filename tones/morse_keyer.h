#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include "tones/cw_side_effects.h"
#include "tones/morse_decoder.h"
#include "tones/morse_tables.h"
#include "tones/send_buffer.h"

namespace sonarch {

// The timer the keyer runs on: a periodic step of about 55 ms and one-shot
// intervals for marks and spaces. The owner calls PeriodicTick and
// IntervalExpired back.
class KeyerTimer {
 public:
  virtual ~KeyerTimer() = default;
  virtual void StartPeriodic() = 0;
  virtual void StopPeriodic() = 0;
  virtual void StartInterval(uint32_t ms) = 0;
  // The timer's clock in milliseconds, for the hand-key decoder.
  [[nodiscard]] virtual uint32_t NowMs() const = 0;
};

// Plays the send buffer as Morse: each element is a note on for a dot or a
// dash, then the gaps, timed by one-shot intervals that follow each other
// without a pause. The periodic step only starts a run of sending when
// characters wait and nothing plays.
class MorseKeyer {
 public:
  enum StepResult : uint8_t { kIdle = 0, kBusy = 1, kFinished = 2 };

  MorseKeyer(const MorseTables& tables, SendBuffer& buffer, MorseDecoder& decoder,
             CwSideEffects& effects, KeyerTimer& timer)
      : tables_(tables), buffer_(buffer), decoder_(decoder), effects_(effects), timer_(timer) {}

  // Speeds in words per minute (3..50 in the window); a zero speed leaves
  // the timing as it was.
  void SetTiming(uint8_t charSpeed, uint8_t wordSpeed);

  // false when the buffer is full (a character not in the table is ignored
  // and still counts as taken).
  [[nodiscard]] bool QueueCharacter(char c);
  // A macro: runs of spaces become one, a refused character drops the rest,
  // and a space follows.
  void QueueString(std::string_view text);
  void RemoveLastCharacter() { buffer_.RemoveLast(); }

  // The paddles, held or let go. When nothing typed waits, a held paddle
  // keys its element by hand: the sidetone sounds and the send side's
  // decoder reads it into the send buffer. Both held alternate dots and
  // dashes, and a paddle touched while an element plays is remembered for
  // the next.
  void SetPaddles(bool dot, bool dash);

  // Both decoders, the buffer, the character in progress and the timer
  // state start afresh: an interval still running is no longer waited for.
  void FullReset();

  // Starts the periodic step unless it runs; the step stops itself when
  // nothing is left to send.
  void EnsurePeriodic();
  // Timer callbacks.
  void PeriodicTick();
  void IntervalExpired();

  // Read by the processing thread: the receive decoder pauses while set.
  [[nodiscard]] bool Sending() const { return sending_.load(std::memory_order_relaxed); }

  [[nodiscard]] uint32_t DotMs() const { return dot_; }
  [[nodiscard]] uint32_t DashMs() const { return dash_; }
  [[nodiscard]] uint32_t ElementSpaceMs() const { return elementSpace_; }
  [[nodiscard]] uint32_t LetterSpaceMs() const { return letterSpace_; }

 private:
  // One interval of the element machine: waiting to start, or running.
  struct Slot {
    uint32_t ms = 0;  // 0 = nothing to do
    bool running = false;
  };

  [[nodiscard]] StepResult SendStep();
  // The next element of the character at the send position into the slots.
  void LoadNextElement();
  // A paddle's element into the slots; false when no paddle asks for one.
  [[nodiscard]] bool LoadPaddleElement();
  // Starts the slot's interval when it waits; true when the step is done.
  [[nodiscard]] bool RunSlot(Slot& slot, bool isMark);
  // The edges of a mark.
  void KeyDown();
  void KeyUp();
  void StartInterval(uint32_t ms);

  const MorseTables& tables_;
  SendBuffer& buffer_;
  MorseDecoder& decoder_;
  CwSideEffects& effects_;
  KeyerTimer& timer_;

  uint32_t dot_ = 0;
  uint32_t dash_ = 0;
  uint32_t elementSpace_ = 0;
  uint32_t letterSpace_ = 0;

  Slot mark_;
  Slot space_;
  Slot letter_;
  uint32_t code_ = 0;
  uint8_t index_ = 0;
  uint8_t nextElement_ = 0;  // 0 = character finished
  bool handKeyed_ = false;   // the element in the slots comes from a paddle
  bool dotHeld_ = false;
  bool dashHeld_ = false;
  bool dotMemory_ = false;  // touched since its last element
  bool dashMemory_ = false;
  uint8_t lastPaddleElement_ = 0;
  bool expired_ = true;  // no interval is running
  bool periodic_ = false;
  char lastQueued_ = '\0';
  std::atomic<bool> sending_{false};
};

}  // namespace sonarch
