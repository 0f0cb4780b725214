#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "tones/analysis_frame.h"
#include "tones/cw_side_effects.h"
#include "tones/fixed_text.h"
#include "tones/hand_key_decoder.h"
#include "tones/morse_character.h"
#include "tones/morse_statistics.h"
#include "tones/morse_tables.h"
#include "tones/send_buffer.h"

namespace sonarch {

// How the operator tuned the decoder on the CW display, per signal.
struct CwTuning {
  uint16_t centre = 15;       // profile column of the wanted signal, 0..147
  uint16_t threshold = 45;    // tone present below this profile value; moved by autoLevel
  uint16_t noiseAverage = 2;  // 1..7: search half-width (noiseAverage + 2) / 2
  bool autoDrift = true;      // follow the strongest column near the centre
  bool autoLevel = true;      // move the threshold between signal and noise
};

// A station's learned timing and received text, kept while the operator
// follows the other one.
struct SignalSlot {
  MorseStatistics statistics;
  FixedText<620> display;
};

// Turns the CW profile of each 512-sample sub-block into text. Everything it
// knows about speed it learns from the signal. Also runs the status of the
// send side, whose hand-keyed elements it decodes with a HandKeyDecoder.
class MorseDecoder {
 public:
  enum State : uint8_t { kLocking = 1, kLocked = 2, kPausedOrSending = 3, kUnshown = 255 };
  // The received text keeps at most kDisplayKeep characters; past that the
  // oldest kDisplayDrop go.
  static constexpr std::size_t kDisplayKeep = 247;
  static constexpr std::size_t kDisplayDrop = 62;

  MorseDecoder(const MorseTables& tables, SendBuffer& sendBuffer, CwSideEffects& effects);

  // One sub-block. profile: 150 columns, small = strong; height: the CW
  // display's height H (0 = not drawn yet: nothing happens); sending: the
  // keyer is playing characters.
  void Tick(std::span<const float, kCwProfileColumns> profile, uint16_t height, bool sending);

  void Relock();
  // The receive pane's Clear: the received text only.
  void ClearDisplay() { display_.Clear(); }
  void SoftReset();
  void FullReset();
  // Stores the live timing and text for the other signal and loads signal n (1 or 2).
  void SwitchSignal(int n);
  void TogglePause();
  void RefreshStatus();

  // Hand-keyed elements on the send side, millisecond clock.
  void HandKeyDown(uint32_t nowMs) { handKey_.HandKeyDown(nowMs); }
  void HandKeyUp(uint32_t nowMs) { handKey_.HandKeyUp(nowMs); }
  void HandKeyTimers(uint32_t nowMs);
  // A hand-keyed character or word is still to come out of its gap timers.
  [[nodiscard]] bool HandKeyPending() const { return handKey_.Pending(); }
  void HandKeyRelock();

  // The keyer's speeds, shown while sending.
  void SetKeyerSpeeds(uint8_t wordSpeed, uint8_t charSpeed);

  [[nodiscard]] CwTuning& Tuning() { return tuning_; }
  [[nodiscard]] uint16_t Peak() const { return peak_; }
  [[nodiscard]] uint16_t NoiseReference() const { return noiseReference_; }
  [[nodiscard]] const MorseStatistics& Statistics() const { return statistics_; }
  [[nodiscard]] State ReceiveState() const { return receiveState_; }
  [[nodiscard]] bool Paused() const { return paused_; }
  // The send state last shown (and reported through SendStateChanged).
  [[nodiscard]] State SendState() const { return shownSend_; }

  // Readouts of the CW window.
  [[nodiscard]] std::string_view ReceiveStateText() const { return rcvState_.View(); }
  [[nodiscard]] std::string_view ReceiveSpeedText() const { return rcvSpeed_.View(); }
  [[nodiscard]] std::string_view ReceiveChar() const { return rcvChar_.View(); }
  [[nodiscard]] std::string_view ElementString() const { return character_.Elements(); }
  [[nodiscard]] std::string_view Display() const { return display_.View(); }
  [[nodiscard]] std::string_view SendStateText() const { return sndState_.View(); }
  [[nodiscard]] std::string_view SendSpeedText() const { return sndSpeed_.View(); }
  [[nodiscard]] std::string_view SendChar() const { return handKey_.KeyChar(); }
  [[nodiscard]] std::string_view SendElementString() const { return handKey_.ElementString(); }

 private:
  void GapTimers(bool sending);
  void DetectEdges(std::span<const float, kCwProfileColumns> profile, uint16_t height, int w);
  void UpdateThreshold(uint16_t height);
  enum class Detector : uint8_t { kToneAbsent = 1, kTonePresent = 2 };
  [[nodiscard]] Detector ToneOn(uint32_t at);
  [[nodiscard]] Detector ToneOff(uint32_t at);
  // How far a mark of d ticks lies from the nearer of a dot and a dash, as a
  // fraction of that element.
  [[nodiscard]] long double ElementMisfit(long double d) const;
  // The dropouts of the mark ending at `at` to cut it at, one bit each.
  [[nodiscard]] uint32_t BestCuts(uint32_t at) const;
  // One mark into the character; false when the timing is being learned
  // again instead.
  bool EndMark(long double d);
  void MeasureGap(long double g);
  // A gap that ended a character; `considered` by the trust rules.
  void MeasureLetterGap(long double g, bool considered);
  void Emit(uint32_t code);
  // Keeps a mark heard while the timing is still being learned.
  void KeepEarlyMark(uint32_t on, uint32_t off);
  // Once a letter gap is known, decodes the kept marks with what has been
  // learned; `nextOn` ends the gap after the last of them.
  void ReplayEarlyMarks(uint32_t nextOn);
  // Keeps the marks from now until the timing is known again.
  void StartKeepingMarks();
  void ClearCharacter();
  // Relock, and the space extremes are learned again too.
  void RelearnTiming();
  // The receive side as after a reset: no character, no timing, no levels.
  void RestartReceiving();
  // Rewrites the receive texts even when the state is the one shown.
  void ForceReceiveStatus();
  void UpdateReceiveStatus();
  void ShowReceiveState(State state);
  [[nodiscard]] bool ShowReceiveSpeed();
  void ShowSendState(State state);

  const MorseTables& tables_;
  SendBuffer& sendBuffer_;
  CwSideEffects& effects_;
  HandKeyDecoder handKey_;

  CwTuning tuning_;
  Detector detector_ = Detector::kToneAbsent;
  bool skipFirstEdge_ = true;
  uint16_t peak_ = 0;
  uint16_t noiseReference_ = 0;
  LevelAverage noiseLevel_;
  LevelAverage signalLevel_;
  uint32_t tick_ = 0;

  MorseStatistics statistics_;
  uint32_t lastToneOn_ = 0;
  uint32_t toneOnSince_ = 0;   // a tone's first tick, until its second confirms it
  uint32_t toneOffSince_ = 0;  // likewise the first tick without it
  uint32_t lastToneOff_ = 0;
  std::array<uint32_t, 6> dropouts_{};  // single ticks without the tone inside the mark
  uint8_t dropoutCount_ = 0;

  // The marks since the timing was last learned afresh. The rules that
  // learn it take no character until a dot, a dash and both gaps are
  // averaged, and the first marks after a reset are not timed at all; these
  // let the characters heard meanwhile be read once the timing is known.
  struct EarlyMark {
    uint32_t on;
    uint32_t off;
  };
  std::array<EarlyMark, 96> earlyMarks_{};
  uint8_t earlyCount_ = 0;
  bool keepingMarks_ = true;
  uint32_t markOn_ = 0;  // the tick the mark now sounding began

  MorseCharacter<10> character_;
  uint8_t unclassified_ = 0;
  uint8_t lettersUnmeasured_ = 0;  // character ends in a row no letter gap was taken from
  bool toneOn_ = false;
  bool wordSpacePending_ = false;
  bool gapPending_ = false;
  bool inGapTimers_ = false;

  State receiveState_ = kLocking;
  State shownReceive_ = kUnshown;
  State shownSend_ = kUnshown;
  bool paused_ = true;
  uint8_t keyerWordSpeed_ = 13;
  uint8_t keyerCharSpeed_ = 18;

  FixedText<16> rcvState_;
  FixedText<48> rcvSpeed_;
  FixedText<1> rcvChar_;
  FixedText<620> display_;
  FixedText<16> sndState_;
  FixedText<48> sndSpeed_;

  std::array<SignalSlot, 2> slots_{};
};

}  // namespace sonarch
