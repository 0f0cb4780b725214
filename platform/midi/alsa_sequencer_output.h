#pragma once

#include <memory>

#include "platform/midi/note_output.h"

struct _snd_seq;

namespace sonarch {

// Notes sent through the ALSA sequencer to a synthesizer port, on channel 1.
class AlsaSequencerOutput final : public NoteOutput {
 public:
  // null when there is no sequencer or it has no synthesizer port.
  [[nodiscard]] static std::unique_ptr<AlsaSequencerOutput> OpenFirstSynth();
  // Only OpenFirstSynth makes one.
  class Key {
    friend class AlsaSequencerOutput;
    Key() = default;
  };
  AlsaSequencerOutput(Key, _snd_seq* seq, int port) : seq_(seq), port_(port) {}
  ~AlsaSequencerOutput() override;
  AlsaSequencerOutput(const AlsaSequencerOutput&) = delete;
  AlsaSequencerOutput& operator=(const AlsaSequencerOutput&) = delete;

  void ProgramChange(uint8_t program) override;
  void NoteOn(uint8_t note, uint8_t velocity) override;
  void NoteOff(uint8_t note, uint8_t velocity) override;
  void Reset() override;

 private:
  _snd_seq* seq_;
  int port_;
};

}  // namespace sonarch
