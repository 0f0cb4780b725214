/*
 * Converts MIDI note numbers to equal-tempered pitch and picks a note output: the first ALSA
 * synthesizer when asked, else the software sidetone.
 */
#include "platform/midi/note_output.h"

#include <cmath>

#include "platform/midi/alsa_sequencer_output.h"
#include "platform/midi/sidetone.h"

namespace sonarch {

double NoteFrequency(uint8_t note) {
  // Note 69 gives 440 Hz and every 12 notes double it: note 81 gives 880 Hz, note 57 gives 220 Hz.
  return 440.0 * std::exp2((static_cast<double>(note) - 69.0) / 12.0);
}

OpenedNoteOutput OpenNoteOutput(bool trySequencer, WaveDevices& devices, std::string_view device) {
  if (trySequencer) {
    if (auto synth = AlsaSequencerOutput::OpenFirstSynth()) return {std::move(synth), {}};
  }
  auto sidetone = std::make_unique<Sidetone>();
  WaveStatus status = sidetone->Open(devices, device);
  if (!status.Ok()) return {nullptr, std::move(status)};
  return {std::move(sidetone), {}};
}

}  // namespace sonarch
