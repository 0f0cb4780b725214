/*
 * Turns marks keyed by hand and timed in milliseconds into characters in the send buffer.
 * HandKeyUp measures the gap before each mark and the mark itself, feeding the shared statistics
 * and the character being built. GapTimers, polled while the key is up, ends the character and
 * later emits a word space.
 */
#include "tones/hand_key_decoder.h"

namespace sonarch {

void HandKeyDecoder::Reset() {
  statistics_ = {};
  lastDown_ = 0;
  lastUp_ = 0;
  keyDown_ = false;
  character_.Clear();
  unclassified_ = 0;
  wordSpacePending_ = false;
  gapPending_ = false;
  keyChar_.Clear();
}

void HandKeyDecoder::HandKeyDown(uint32_t nowMs) {
  effects_.NoteOn();
  lastDown_ = nowMs;
  keyDown_ = true;
  keyChar_.Assign(std::string_view(&MorseTables::kUnknown, 1));
}

void HandKeyDecoder::HandKeyUp(uint32_t nowMs) {
  effects_.NoteOff();
  keyDown_ = false;
  keyChar_.Clear();
  // A zero lastUp_ means no mark has ended yet, so the first mark has no gap before it.
  if (lastUp_ != 0) MeasureGap(static_cast<long double>(lastDown_ - lastUp_));
  MeasureMark(static_cast<long double>(nowMs - lastDown_));
  lastUp_ = nowMs;
}

void HandKeyDecoder::MeasureGap(long double g) {
  MorseStatistics& s = statistics_;
  // The shortest gap is the element gap; it is learned until letters are known.
  if (s.letterGap.Empty() && (s.spaceMin == 0 || g < 2 * s.spaceMin)) s.spaceMin = g;
  // With spaceMin 60 ms, only gaps from 31 to 119 ms join the element gap average.
  if (g > s.spaceMin / 2 && g < 2 * s.spaceMin) s.elementGap.Add(g);
  // GapTimers sets this when a character ends, so the next gap is taken as a letter gap.
  if (gapPending_) {
    gapPending_ = false;
    s.letterGap.Add(g);
  }
}

void HandKeyDecoder::MeasureMark(long double d) {
  MorseStatistics& s = statistics_;
  if (!s.MarkWindowOpen()) {
    s.LearnMark(d);
    if (++unclassified_ > 16) {
      unclassified_ = 0;
      s = {};
    }
  } else {
    bool averaged = false;
    const int type = s.ClassifyMark(d, averaged);
    // Keyed by hand a mark that is not a dot is a dash, whatever its length.
    if (type == 0 && averaged) s.dot.Add(d);
    if (type == 1) s.dash.Add(d);
    character_.Classify(type, s.ElementsKnown());
  }
  // Four over-long characters in a row, once letters are known, reset all learned timing.
  if (character_.Next() && !s.letterGap.Empty()) s = {};
}

bool HandKeyDecoder::GapTimers(uint32_t nowMs) {
  const MorseStatistics& s = statistics_;
  if (keyDown_ || lastUp_ == 0) return false;
  const auto e = static_cast<long double>(nowMs - lastUp_);
  // With an element gap average of 80 ms, the character ends after 160 ms of silence.
  if (!s.elementGap.Empty() && e >= 2 * s.elementGap.Average() && character_.Code() != 0) {
    const uint32_t code = character_.End(true);
    // Before a letter gap is learned the character is dropped, yet gapPending_ still lets the next
    // gap seed it.
    if (!s.letterGap.Empty()) {
      Emit(code);
      wordSpacePending_ = true;
    }
    gapPending_ = true;
  }
  if (!s.letterGap.Empty() && wordSpacePending_ && e >= s.letterGap.Average() &&
      character_.Code() == 0) {
    wordSpacePending_ = false;
    Emit(0);
    return true;
  }
  return false;
}

void HandKeyDecoder::Emit(uint32_t code) {
  sendBuffer_.AppendKeyed(tables_.Decode(code));
}

}  // namespace sonarch
