#include "tones/morse_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sonarch {
namespace {

// The CW analysis takes blocks of kNewSamples at kCwSampleRate, whatever
// the card's or the file's rate, in four sub-blocks: one tick stands for a
// quarter of the block's new samples.
constexpr long double kTickMs = 1000.0L * kNewSamples / 4 / kCwSampleRate;
constexpr long double kMaxSpeed = 75;
constexpr uint8_t kNoiseTicksNeeded = 4;
constexpr uint8_t kUnclassifiedLimit = 16;
constexpr uint8_t kTrusted = 10;
constexpr long double kLetterGapTolerance = 1.25L;
// A silence this many letter gaps long ends a word.
constexpr long double kWordGapFactor = 1.5L;
constexpr uint8_t kLetterSeedSamples = 4;
constexpr uint8_t kLettersUnmeasuredLimit = 8;
// No hand stretches a mark to twice the longest one learned.
constexpr long double kMarkBeyondLongest = 2;
constexpr long double kElementGapBeyondDot = 2;

constexpr std::string_view kEscape("\x1b", 1);

bool SpeedUsable(long double wpm) {
  return wpm >= 1 && wpm <= kMaxSpeed;
}

template <std::size_t N>
void FormatSpeeds(FixedText<N>& text, long double word, long double letter) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "Word Speed = %02u - Letter Speed = %02u",
                static_cast<unsigned>(word), static_cast<unsigned>(letter));
  text.Assign(buffer);
}

}  // namespace

MorseDecoder::MorseDecoder(const MorseTables& tables, SendBuffer& sendBuffer,
                           CwSideEffects& effects)
    : tables_(tables),
      sendBuffer_(sendBuffer),
      effects_(effects),
      handKey_(tables, sendBuffer, effects) {}

void MorseDecoder::SetKeyerSpeeds(uint8_t wordSpeed, uint8_t charSpeed) {
  keyerWordSpeed_ = wordSpeed;
  keyerCharSpeed_ = charSpeed;
}

void MorseDecoder::Tick(std::span<const float, kCwProfileColumns> profile, uint16_t height,
                        bool sending) {
  const int w = (tuning_.noiseAverage + 2) / 2;
  tick_ += 1;
  if (height == 0) return;
  GapTimers(sending);

  // Columns outside the profile are never looked at, even with the centre
  // at an edge.
  constexpr int kLast = kCwProfileColumns - 1;
  int peak = std::clamp<int>(tuning_.centre, 0, kLast);
  if (tuning_.autoDrift) {
    const int centre = peak;
    for (int c = std::max(centre - w, 0); c <= std::min(centre + w - 1, kLast); ++c) {
      if (profile[static_cast<std::size_t>(c)] < profile[static_cast<std::size_t>(peak)]) peak = c;
    }
  }
  peak_ = static_cast<uint16_t>(peak);
  if (paused_ || sending) return;
  DetectEdges(profile, height, w);
}

void MorseDecoder::DetectEdges(std::span<const float, kCwProfileColumns> profile, uint16_t height,
                               int w) {
  constexpr int kLast = kCwProfileColumns - 1;
  const int peak = peak_;
  float weakest = 0.0f;
  for (int c = std::max(peak - w - 1, 0); c <= std::min(peak + w + 1, kLast); ++c) {
    if (c != peak) weakest = std::max(weakest, profile[static_cast<std::size_t>(c)]);
  }
  noiseReference_ = static_cast<uint16_t>(std::min(weakest, 65535.0f));

  const float level = profile[static_cast<std::size_t>(peak)];
  const auto threshold = static_cast<float>(tuning_.threshold);
  const bool noiseKnown = noiseLevel_.Count() >= kNoiseTicksNeeded;
  if (level < threshold) {
    if (toneOffSince_ != 0 && dropoutCount_ < dropouts_.size()) {
      dropouts_[dropoutCount_++] = toneOffSince_;
    }
    toneOffSince_ = 0;
  }
  // The tone's level is that of every tick it holds, not of its first: a
  // tone rises over its first ticks, and its first tick alone put the
  // threshold so near the noise that a slow sender's long gaps filled with
  // false dots.
  if (detector_ == Detector::kTonePresent && level < threshold) signalLevel_.Add(level);
  if (detector_ == Detector::kToneAbsent && level < threshold && noiseKnown) {
    // A tone must hold for two ticks: a single tick below the threshold is
    // a noise spike, which would enter the timing as a dot and split the gap
    // around it. The edge keeps the time of its first tick.
    if (toneOnSince_ == 0) {
      toneOnSince_ = tick_;
      return;
    }
    markOn_ = toneOnSince_;
    if (skipFirstEdge_) {
      detector_ = Detector::kTonePresent;
    } else {
      detector_ = ToneOn(toneOnSince_);
    }
    toneOnSince_ = 0;
  } else if (detector_ == Detector::kTonePresent && level >= threshold && noiseKnown) {
    // Likewise a single tick of a fading tone does not end the mark and cut
    // a dash in two.
    if (toneOffSince_ == 0) {
      toneOffSince_ = tick_;
      return;
    }
    if (skipFirstEdge_) {
      // The mark is not timed, but the gap after it is a real one; timed from
      // the tone-off before it, it would hold the mark as well.
      skipFirstEdge_ = false;
      if (lastToneOff_ != 0) lastToneOff_ = toneOffSince_;
      detector_ = Detector::kToneAbsent;
    } else {
      detector_ = ToneOff(toneOffSince_);
    }
    if (detector_ == Detector::kToneAbsent) KeepEarlyMark(markOn_, toneOffSince_);
    toneOffSince_ = 0;
  } else if (level >= threshold) {
    toneOnSince_ = 0;
    noiseLevel_.Add(noiseReference_);
    if (signalLevel_.Count() >= kNoiseTicksNeeded && noiseKnown) {
      UpdateThreshold(height);
    } else if (signalLevel_.Empty() && noiseKnown && tuning_.autoLevel) {
      // No tone measured yet: the profile's top is the strongest recent
      // signal, so a tone lies between it and the noise.
      tuning_.threshold = static_cast<uint16_t>(noiseLevel_.Sum() / noiseLevel_.Count() / 2);
    }
  }
}

void MorseDecoder::UpdateThreshold(uint16_t height) {
  // The threshold goes halfway between the average noise and the average
  // tone level; averages that do not bracket it are no longer trusted.
  const auto noise = static_cast<long long>(noiseLevel_.Sum() / noiseLevel_.Count());
  const auto tone = static_cast<long long>(signalLevel_.Sum() / signalLevel_.Count());
  const long long threshold = tuning_.threshold;
  if (tone < noise && threshold < noise && tone < threshold) {
    // A tone far stronger than the display's full scale puts the midpoint at
    // or below zero, where no threshold can go: it goes to the top of the
    // scale, the nearest it can get. Clearing the averages instead would
    // block the edges for four ticks, longer than a gap at 25 words per
    // minute.
    const long long mid = std::max(noise - (noise - tone) / 2, 1LL);
    if (tone < mid && mid < noise && mid < height) {
      if (tuning_.autoLevel) tuning_.threshold = static_cast<uint16_t>(mid);
      return;
    }
  }
  noiseLevel_.Clear();
  signalLevel_.Clear();
}

MorseDecoder::Detector MorseDecoder::ToneOn(uint32_t at) {
  lastToneOn_ = at;
  dropoutCount_ = 0;
  // Before the first tone-off there is no gap, only the time since a reset;
  // taken as a gap it could fix the longest space below the letter gap
  // and keep the letter gap from ever being learned.
  if (lastToneOff_ != 0) {
    MeasureGap(static_cast<long double>(at - lastToneOff_));
    // From this mark on, the gap timers end every character.
    if (keepingMarks_ && !statistics_.letterGap.Empty()) ReplayEarlyMarks(at);
  }
  rcvChar_.Assign(kEscape);
  toneOn_ = true;
  return Detector::kTonePresent;
}

void MorseDecoder::MeasureGap(long double g) {
  MorseStatistics& s = statistics_;
  if (s.letterGap.Empty() && !(s.spaceMin > s.spaceMax / 6 && s.spaceMin < s.spaceMax / 2)) {
    if (g < s.spaceMin || s.spaceMin == 0) s.spaceMin = g;
    if (g > s.spaceMax) s.spaceMax = g;
  }
  const auto closerToElementGap = [&] {
    return !s.elementGap.Empty() && !s.letterGap.Empty() &&
           std::fabs(g - s.elementGap.Average()) < std::fabs(g - s.letterGap.Average());
  };

  const bool considered =
      s.elementGap.Count() < kTrusted || s.letterGap.Empty() || closerToElementGap();
  if (considered && s.spaceMin < 2 * g && s.spaceMax > g / 2) s.elementGap.Add(g);

  if (!gapPending_) return;
  gapPending_ = false;
  MeasureLetterGap(g, s.letterGap.Count() < kTrusted ||
                          (s.elementGap.Count() < kTrusted && closerToElementGap()));
}

void MorseDecoder::MeasureLetterGap(long double g, bool considered) {
  MorseStatistics& s = statistics_;
  if (!considered) return;
  // The first gap after a character may well have ended a word: a gap much
  // shorter, still far longer than an element gap, shows the average so far
  // was taken from word gaps, and it starts again.
  if (s.letterGap.Count() < kLetterSeedSamples && kWordGapFactor * g < s.letterGap.Average() &&
      g > 2 * s.spaceMin) {
    s.letterGap.Clear();
  }
  // The longest space learned is usually the first letter gap itself. A
  // steady keyer's letter gaps are all that long, and noise moves each edge
  // by a tick, so a gap may run a quarter past it. A gap long enough to end
  // a word is no letter gap: when the longest space learned is a word gap,
  // the word gaps stay out of the average once a letter gap is in it.
  const bool endsWord = !s.letterGap.Empty() && g >= kWordGapFactor * s.letterGap.Average();
  if (s.spaceMin < g && g < kLetterGapTolerance * s.spaceMax && !endsWord) {
    s.letterGap.Add(g);
    lettersUnmeasured_ = 0;
  } else if (s.letterGap.Empty() && ++lettersUnmeasured_ > kLettersUnmeasuredLimit) {
    // A noise spike inside the first letter gap splits it, and the longest
    // space learned is then too short for any letter gap to come: those
    // extremes would hold the decoder unlocked for good. Learn them again.
    s.spaceMin = 0;
    s.spaceMax = 0;
    lettersUnmeasured_ = 0;
  }
}

MorseDecoder::Detector MorseDecoder::ToneOff(uint32_t at) {
  MorseStatistics& s = statistics_;
  const auto d = static_cast<long double>(at - lastToneOn_);
  if (lastToneOff_ == 0) {
    lastToneOff_ = at;
    return Detector::kToneAbsent;
  }
  // A dropout far shorter than a dot is noise inside the mark.
  if (s.ElementsKnown() && d < s.dot.Average() / 16) return Detector::kTonePresent;
  rcvChar_.Clear();
  lastToneOff_ = at;
  toneOn_ = false;

  // Cut as soon as a dot and a dash are averaged: two elements run together
  // while the timing is still trusted to nobody would pass for a mark cut up
  // while settling, and the timing would be learned all over again.
  const uint32_t cuts = s.dot.Empty() || s.dash.Empty() ? 0 : BestCuts(at);
  uint32_t start = lastToneOn_;
  for (uint8_t i = 0; i < dropoutCount_; ++i) {
    if ((cuts & (1u << i)) == 0) continue;
    if (!EndMark(static_cast<long double>(dropouts_[i] - start))) return Detector::kToneAbsent;
    start = dropouts_[i] + 1;
  }
  dropoutCount_ = 0;
  (void)EndMark(static_cast<long double>(at - start));
  return Detector::kToneAbsent;
}

long double MorseDecoder::ElementMisfit(long double d) const {
  const long double dot = statistics_.dot.Average();
  const long double dash = statistics_.dash.Average();
  return std::min(std::fabs(d - dot) / dot, std::fabs(d - dash) / dash);
}

// At high speed an element gap is a few ticks, and when one of them reads as
// tone, two elements run together into one mark. Of the ways to cut the mark
// at its one-tick dropouts, the one whose worst-fitting piece fits a dot or a
// dash best is taken; the whole mark wins a tie.
uint32_t MorseDecoder::BestCuts(uint32_t at) const {
  uint32_t best = 0;
  long double bestMisfit = ElementMisfit(static_cast<long double>(at - lastToneOn_));
  for (uint32_t cuts = 1; cuts < (1u << dropoutCount_); ++cuts) {
    long double worst = 0;
    uint32_t start = lastToneOn_;
    for (uint8_t i = 0; i <= dropoutCount_; ++i) {
      if (i < dropoutCount_ && (cuts & (1u << i)) == 0) continue;
      const uint32_t end = i < dropoutCount_ ? dropouts_[i] : at;
      worst = std::max(worst, ElementMisfit(static_cast<long double>(end - start)));
      start = end + 1;
    }
    if (worst < bestMisfit) {
      bestMisfit = worst;
      best = cuts;
    }
  }
  return best;
}

bool MorseDecoder::EndMark(long double d) {
  MorseStatistics& s = statistics_;
  if (!s.MarkWindowOpen()) {
    s.LearnMark(d);
    if (++unclassified_ > kUnclassifiedLimit) Relock();
  } else if (!s.MarksTrusted() && d > kMarkBeyondLongest * s.markMax) {
    // The extremes came from pieces of marks cut up while the threshold was
    // still settling: every real mark would read as a dash, and the spaces
    // between those pieces are no better. Learn again.
    RelearnTiming();
    return false;
  } else {
    bool averaged = false;
    const int type = s.ClassifyMark(d, averaged);
    if (averaged) (type == 0 ? s.dot : s.dash).Add(d);
    character_.Classify(type, s.ElementsKnown());
    // A dot and the gap inside a character are one unit each. An element
    // gap averaged at twice the dot or more was learned from letter gaps,
    // because the shortest space came from the noise before the signal:
    // characters would run together for good.
    if (s.dot.Count() >= kTrusted && s.elementGap.Count() >= kTrusted &&
        s.elementGap.Average() > kElementGapBeyondDot * s.dot.Average()) {
      RelearnTiming();
      return false;
    }
  }
  if (character_.Next() && !s.letterGap.Empty()) {
    Relock();
    return false;
  }
  return true;
}

void MorseDecoder::GapTimers(bool sending) {
  if (inGapTimers_) return;
  inGapTimers_ = true;
  const MorseStatistics& s = statistics_;
  const bool stopped = paused_ || sending;
  const auto e = static_cast<long double>(tick_ - lastToneOff_);
  // A tone waiting for its second tick has already ended the gap.
  const bool silent = !toneOn_ && toneOnSince_ == 0;
  if (!s.elementGap.Empty() && silent && e >= 1.5L * s.elementGap.Average() &&
      character_.Code() != 0) {
    const uint32_t code = character_.End(!stopped);
    // Until a letter gap is known a character's end is a guess: drop it.
    if (!s.letterGap.Empty()) {
      if (!stopped) Emit(code);
      wordSpacePending_ = true;
    }
    gapPending_ = true;
  }
  // Only a silence makes a word space: a dash opening the next character also
  // keeps e growing until it ends.
  if (!s.letterGap.Empty() && wordSpacePending_ && silent &&
      e >= kWordGapFactor * s.letterGap.Average() && character_.Code() == 0) {
    wordSpacePending_ = false;
    if (!stopped) {
      Emit(0);
      RefreshStatus();
      if (shownReceive_ == kLocked) (void)ShowReceiveSpeed();
    }
  }
  inGapTimers_ = false;
}

void MorseDecoder::KeepEarlyMark(uint32_t on, uint32_t off) {
  if (!keepingMarks_) return;
  if (earlyCount_ == earlyMarks_.size()) {
    keepingMarks_ = false;  // too long unlocked for its start to matter
    return;
  }
  earlyMarks_[earlyCount_++] = {on, off};
}

void MorseDecoder::StartKeepingMarks() {
  earlyCount_ = 0;
  keepingMarks_ = true;
}

// The characters heard before the first letter gap was learned, read with
// the averages learned since: a mark is a dot or a dash by its length, a gap
// of one and a half element gaps ends a character (as the gap timers have
// it), and a word gap is told from the kept gaps (the letter gap average is
// not yet to be trusted: its first sample is often a word gap). A mark that
// fits neither element within half of it was noise or a fragment, and the
// character holding it is dropped, as every character before the lock used
// to be.
void MorseDecoder::ReplayEarlyMarks(uint32_t nextOn) {
  const MorseStatistics& s = statistics_;
  keepingMarks_ = false;
  const long double dot = s.dot.Empty() ? s.markMin : s.dot.Average();
  const long double dash = s.dash.Empty() ? s.markMax : s.dash.Average();
  if (s.elementGap.Empty() || !(dot > 0 && dash > dot)) return;
  const long double unit = s.elementGap.Average();
  const auto markLength = [&](uint8_t i) {
    return static_cast<long double>(earlyMarks_[i].off - earlyMarks_[i].on);
  };
  const auto gapAfter = [&](uint8_t i) {
    const uint32_t next = i + 1 < earlyCount_ ? earlyMarks_[i + 1].on : nextOn;
    return static_cast<long double>(next - earlyMarks_[i].off);
  };
  // The kept marks themselves tell dots from dashes better than the first
  // few averaged: the split between the two, refined from the averages'
  // midpoint as two means are.
  long double split = (dot + dash) / 2;
  for (int round = 0; round < 4; ++round) {
    long double sums[2] = {0, 0};
    int counts[2] = {0, 0};
    for (uint8_t i = 0; i < earlyCount_; ++i) {
      const long double d = markLength(i);
      const int type = d < split ? 0 : 1;
      sums[type] += d;
      ++counts[type];
    }
    if (counts[0] == 0 || counts[1] == 0) break;
    split = (sums[0] / counts[0] + sums[1] / counts[1]) / 2;
  }
  constexpr long double kWordGapDots = 5;
  constexpr long double kMisfitLimit = 0.5L;
  // A word gap is seven units to a letter gap's three: a gap five thirds of
  // the shortest that ended a character ends a word, and at least five dots,
  // which holds where the sender stretches the gaps between characters.
  long double shortestEnd = 0;
  for (uint8_t i = 0; i < earlyCount_; ++i) {
    const long double gap = gapAfter(i);
    if (gap >= 1.5L * unit && (shortestEnd == 0 || gap < shortestEnd)) shortestEnd = gap;
  }
  const long double wordGap = std::max(kWordGapDots * dot, 5 * shortestEnd / 3);
  MorseCharacter<10> character;
  bool sound = true;
  bool emitted = false;
  for (uint8_t i = 0; i < earlyCount_; ++i) {
    const long double d = markLength(i);
    const long double misfit = std::min(std::fabs(d - dot) / dot, std::fabs(d - dash) / dash);
    sound = sound && misfit <= kMisfitLimit;
    character.Classify(d < split ? 0 : 1, true);
    sound = !character.Next() && sound;
    const long double gap = gapAfter(i);
    if (gap < 1.5L * unit) continue;
    const uint32_t code = character.End(true);
    if (sound && code != 0) {
      Emit(code);
      emitted = true;
    }
    sound = true;
    if (emitted && gap >= wordGap) Emit(0);
  }
  earlyCount_ = 0;
}

void MorseDecoder::Emit(uint32_t code) {
  display_.Append(tables_.Decode(code));
  if (display_.Size() > kDisplayKeep) display_.EraseFront(kDisplayDrop);
}

void MorseDecoder::ClearCharacter() {
  character_.Clear();
  dropoutCount_ = 0;
  toneOn_ = false;
  wordSpacePending_ = false;
  gapPending_ = false;
}

void MorseDecoder::Relock() {
  StartKeepingMarks();
  statistics_.ClearAverages();
  statistics_.markMin = 0;
  statistics_.markMax = 0;
  unclassified_ = 0;
  ClearCharacter();
  rcvState_.Clear();
  rcvSpeed_.Clear();
  rcvChar_.Clear();
  skipFirstEdge_ = true;
  ForceReceiveStatus();
}

void MorseDecoder::RelearnTiming() {
  Relock();
  statistics_.spaceMin = 0;
  statistics_.spaceMax = 0;
}

void MorseDecoder::RestartReceiving() {
  StartKeepingMarks();
  ClearCharacter();
  lastToneOn_ = 0;
  lastToneOff_ = 0;
  toneOnSince_ = 0;
  toneOffSince_ = 0;
  noiseLevel_.Clear();
  signalLevel_.Clear();
  detector_ = Detector::kToneAbsent;
  skipFirstEdge_ = true;
  rcvState_.Clear();
  rcvSpeed_.Clear();
  rcvChar_.Clear();
}

void MorseDecoder::SoftReset() {
  effects_.NoteOff();
  RestartReceiving();
  ForceReceiveStatus();
}

void MorseDecoder::FullReset() {
  effects_.NoteOff();
  statistics_ = {};
  unclassified_ = 0;
  lettersUnmeasured_ = 0;
  RestartReceiving();
  handKey_.Reset();
  display_.Clear();
  sendBuffer_.Clear();
  sndState_.Clear();
  sndSpeed_.Clear();
  shownReceive_ = kUnshown;
  shownSend_ = kUnshown;
  RefreshStatus();
}

void MorseDecoder::SwitchSignal(int n) {
  if (n != 1 && n != 2) return;
  paused_ = true;
  SoftReset();
  SignalSlot& stored = slots_[static_cast<std::size_t>(2 - n)];
  stored.statistics = statistics_;
  stored.display = display_;
  const SignalSlot& loaded = slots_[static_cast<std::size_t>(n - 1)];
  statistics_ = loaded.statistics;
  display_ = loaded.display;
}

void MorseDecoder::TogglePause() {
  paused_ = !paused_;
  SoftReset();
}

void MorseDecoder::HandKeyTimers(uint32_t nowMs) {
  if (handKey_.GapTimers(nowMs)) RefreshStatus();
}

void MorseDecoder::HandKeyRelock() {
  handKey_.Relock();
  RefreshStatus();
}

void MorseDecoder::ForceReceiveStatus() {
  shownReceive_ = kUnshown;
  UpdateReceiveStatus();
}

void MorseDecoder::UpdateReceiveStatus() {
  receiveState_ = paused_ ? kPausedOrSending : statistics_.Locked() ? kLocked : kLocking;
  if (receiveState_ != shownReceive_) ShowReceiveState(receiveState_);
}

void MorseDecoder::RefreshStatus() {
  UpdateReceiveStatus();

  const State send = sendBuffer_.Pending()            ? kPausedOrSending
                     : handKey_.Statistics().Locked() ? kLocked
                                                      : kLocking;
  if (send != shownSend_) ShowSendState(send);

  // Receiving stops exactly while the keyer sends.
  if (paused_ != (send == kPausedOrSending)) {
    paused_ = !paused_;
    SoftReset();
  }
}

// What the averages learned so far make of the speed. At lock they rest on
// the first few elements and gaps; refreshed at every word space, the readout
// comes to the sender's true speed as the averages settle.
bool MorseDecoder::ShowReceiveSpeed() {
  const long double word = statistics_.WordSpeed(kTickMs);
  const long double letter = statistics_.LetterSpeed(kTickMs);
  if (!SpeedUsable(word) || !SpeedUsable(letter)) return false;
  FormatSpeeds(rcvSpeed_, word, letter);
  return true;
}

void MorseDecoder::ShowReceiveState(State state) {
  shownReceive_ = state;
  switch (state) {
    case kLocked:
      if (!ShowReceiveSpeed()) {
        Relock();
        return;
      }
      rcvState_.Assign("Locked...    ");
      break;
    case kPausedOrSending:
      rcvState_.Assign("-Paused-    ");
      rcvSpeed_.Clear();
      rcvChar_.Clear();
      break;
    default:
      rcvState_.Assign("Locking...  ");
      rcvSpeed_.Clear();
      break;
  }
}

void MorseDecoder::ShowSendState(State state) {
  shownSend_ = state;
  effects_.SendStateChanged();
  switch (state) {
    case kLocked: {
      const long double word = handKey_.Statistics().WordSpeed(1);
      const long double letter = handKey_.Statistics().LetterSpeed(1);
      sndState_.Assign("Locked...   ");
      if (SpeedUsable(word) && SpeedUsable(letter)) {
        FormatSpeeds(sndSpeed_, word, letter);
      } else {
        sndSpeed_.Clear();
      }
      break;
    }
    case kPausedOrSending:
      sndState_.Assign("SENDING...");
      FormatSpeeds(sndSpeed_, keyerWordSpeed_, keyerCharSpeed_);
      handKey_.ClearKeyChar();
      break;
    default:
      sndState_.Assign("Locking...");
      sndSpeed_.Clear();
      break;
  }
}

}  // namespace sonarch
