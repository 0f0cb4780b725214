#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/audio/wave_device.h"

namespace sonarch {

// Notes on one MIDI channel: a synthesizer behind the ALSA sequencer, or the
// software sidetone. Calls may come from any one thread at a time.
class NoteOutput {
 public:
  virtual ~NoteOutput() = default;
  virtual void ProgramChange(uint8_t program) = 0;
  // note 0..127 (69 = 440 Hz), velocity 1..127.
  virtual void NoteOn(uint8_t note, uint8_t velocity) = 0;
  virtual void NoteOff(uint8_t note, uint8_t velocity) = 0;
  // Silences every note at once.
  virtual void Reset() = 0;
};

// The pitch of a MIDI note in equal temperament.
[[nodiscard]] double NoteFrequency(uint8_t note);

struct [[nodiscard]] OpenedNoteOutput {
  std::unique_ptr<NoteOutput> output;  // null when nothing could be opened
  WaveStatus status;                   // why the sidetone failed, when it did
};

// The first synthesizer port of the ALSA sequencer when trySequencer is set
// and one exists, else the software sidetone on `device` of `devices`.
OpenedNoteOutput OpenNoteOutput(bool trySequencer, WaveDevices& devices, std::string_view device);

}  // namespace sonarch
