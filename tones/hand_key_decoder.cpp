#include "tones/hand_key_decoder.h"

namespace sonarch {

void HandKeyDecoder::Reset() {
  statistics_ = {};
  lastDown_ = 0;
  lastUp_ = 0;
  keyDown_ = false;
  code_ = 0;
  position_ = 0;
  overLong_ = 0;
  overflowed_ = false;
  unclassified_ = 0;
  wordSpacePending_ = false;
  gapPending_ = false;
  elements_.fill('\0');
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
  if (lastUp_ != 0) MeasureGap(static_cast<long double>(lastDown_ - lastUp_));
  MeasureMark(static_cast<long double>(nowMs - lastDown_));
  lastUp_ = nowMs;
}

void HandKeyDecoder::MeasureGap(long double g) {
  MorseStatistics& s = statistics_;
  // The shortest gap is the element gap; it is learned until letters are known.
  if (s.letterGap.Empty() && (s.spaceMin == 0 || g < 2 * s.spaceMin)) s.spaceMin = g;
  if (g > s.spaceMin / 2 && g < 2 * s.spaceMin) s.elementGap.Add(g);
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
    elements_[position_] = type == 0 ? '.' : '-';
    if (s.ElementsKnown()) code_ += 1u << (2 * position_ + static_cast<uint32_t>(type));
  }
  position_ += 1;
  if (position_ <= kMaxElements) return;
  overflowed_ = true;
  if (++overLong_ > 3) {
    overLong_ = 0;
    if (!s.letterGap.Empty()) s = {};
  }
  position_ = 0;
  elements_.fill('\0');
}

bool HandKeyDecoder::GapTimers(uint32_t nowMs) {
  const MorseStatistics& s = statistics_;
  if (keyDown_ || lastUp_ == 0) return false;
  const auto e = static_cast<long double>(nowMs - lastUp_);
  if (!s.elementGap.Empty() && e >= 2 * s.elementGap.Average() && code_ != 0) {
    elements_.fill('\0');
    if (!s.letterGap.Empty()) {
      Emit(code_);
      wordSpacePending_ = true;
    }
    code_ = 0;
    position_ = 0;
    gapPending_ = true;
    if (!overflowed_) overLong_ = 0;
    overflowed_ = false;
  }
  if (!s.letterGap.Empty() && wordSpacePending_ && e >= s.letterGap.Average() && code_ == 0) {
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
