#pragma once

namespace sonarch {

// What the Morse decoder and keyer make happen outside themselves: the
// sidetone, and telling the CW window and the audio routing that sending
// started or stopped.
class CwSideEffects {
 public:
  virtual ~CwSideEffects() = default;
  virtual void NoteOn() = 0;
  virtual void NoteOff() = 0;
  // The send state changed (sending, locked, locking).
  virtual void SendStateChanged() = 0;
};

}  // namespace sonarch
