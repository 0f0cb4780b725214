#pragma once

#include <cstdint>
#include <string_view>

#include "tones/cw_side_effects.h"
#include "tones/fixed_text.h"
#include "tones/morse_character.h"
#include "tones/morse_statistics.h"
#include "tones/morse_tables.h"
#include "tones/send_buffer.h"

namespace sonarch {

// Decodes elements keyed by hand on the send side, timed in milliseconds,
// and shows what was keyed in the send buffer.
class HandKeyDecoder {
 public:
  HandKeyDecoder(const MorseTables& tables, SendBuffer& sendBuffer, CwSideEffects& effects)
      : tables_(tables), sendBuffer_(sendBuffer), effects_(effects) {}

  void HandKeyDown(uint32_t nowMs);
  void HandKeyUp(uint32_t nowMs);
  // Ends characters and words after their gaps; true when a word space was
  // emitted (the caller refreshes the status).
  [[nodiscard]] bool GapTimers(uint32_t nowMs);
  // The key is down, or a character or word space waits for its gap.
  [[nodiscard]] bool Pending() const {
    return keyDown_ || character_.Code() != 0 || wordSpacePending_;
  }

  // The send "ReLock" button: forget the learned timing.
  void Relock() { statistics_ = {}; }
  // Everything back to the state of a fresh decoder.
  void Reset();

  [[nodiscard]] const MorseStatistics& Statistics() const { return statistics_; }
  [[nodiscard]] std::string_view ElementString() const { return character_.Elements(); }
  // Character 27 while the key is down, empty otherwise.
  [[nodiscard]] std::string_view KeyChar() const { return keyChar_.View(); }
  void ClearKeyChar() { keyChar_.Clear(); }

 private:
  void MeasureGap(long double g);
  void MeasureMark(long double d);
  void Emit(uint32_t code);

  const MorseTables& tables_;
  SendBuffer& sendBuffer_;
  CwSideEffects& effects_;

  MorseStatistics statistics_;
  uint32_t lastDown_ = 0;
  uint32_t lastUp_ = 0;
  bool keyDown_ = false;
  MorseCharacter<8> character_;
  uint8_t unclassified_ = 0;
  bool wordSpacePending_ = false;
  bool gapPending_ = false;
  FixedText<1> keyChar_;
};

}  // namespace sonarch
