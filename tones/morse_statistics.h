#pragma once

#include <cstdint>

#include "tones/timing_average.h"

namespace sonarch {

// What a Morse decoder has learned about one station's timing: the lengths of
// its elements and gaps, and the extremes seen while it was still learning.
// Times are in the decoder's unit (ticks or milliseconds); 0 extremes are unset.
struct MorseStatistics {
  TimingAverage dot;
  TimingAverage dash;
  TimingAverage elementGap;
  TimingAverage letterGap;
  long double markMin = 0;
  long double markMax = 0;
  long double spaceMin = 0;
  long double spaceMax = 0;

  // All four statistics have samples: the decoder is locked.
  [[nodiscard]] bool Locked() const {
    return !dot.Empty() && !dash.Empty() && !elementGap.Empty() && !letterGap.Empty();
  }
  // Elements are coded only once dots, dashes and element gaps are known.
  [[nodiscard]] bool ElementsKnown() const {
    return !dot.Empty() && !dash.Empty() && !elementGap.Empty();
  }
  void ClearAverages() {
    dot.Clear();
    dash.Clear();
    elementGap.Clear();
    letterGap.Clear();
  }

  // Marks are classified only once the shortest mark lies strictly between a
  // sixth and a half of the longest: a dot-to-dash ratio between 2 and 6.
  [[nodiscard]] bool MarkWindowOpen() const {
    return markMin > markMax / 6 && markMin < markMax / 2;
  }
  void LearnMark(long double d) {
    if (d < markMin || markMin == 0) markMin = d;
    if (d > markMax) markMax = d;
  }

  // Ten of each are averaged: the averages rest on more than the first
  // marks, which may have been cut up while the threshold settled.
  [[nodiscard]] bool MarksTrusted() const { return dot.Count() >= 10 && dash.Count() >= 10; }

  // 0 for a dot, 1 for a dash. Until a dot and a dash are averaged the
  // extremes are the references. Whether the mark joins an average is the
  // caller's.
  [[nodiscard]] int ClassifyMark(long double d, bool& averaged) const;

  // Words per minute from the averages; unit is the length of one time unit in ms.
  [[nodiscard]] long double WordSpeed(long double unitMs) const;
  [[nodiscard]] long double LetterSpeed(long double unitMs) const;
};

}  // namespace sonarch
