#include "tones/morse_statistics.h"

#include <algorithm>
#include <cmath>

namespace sonarch {

int MorseStatistics::ClassifyMark(long double d, bool& averaged) const {
  // The longest mark learned may be two elements run together, whose
  // midpoint with the shortest lies beyond a hand-sent dash: every dash would
  // then read as a dot, and the dash average would never grow. So until both
  // are averaged, a dash is taken to be no longer than three of the shortest
  // marks, as Morse keys it.
  const bool useAverages = !dot.Empty() && !dash.Empty();
  const long double dotRef = useAverages ? dot.Average() : markMin;
  const long double dashRef = useAverages ? dash.Average() : std::min(markMax, 3 * markMin);
  averaged = true;
  if (std::fabs(d - dotRef) < std::fabs(dashRef - d) && d < dashRef) return 0;
  if (std::fabs(d - dotRef) > std::fabs(dashRef - d) && d > dotRef) return 1;
  // Exactly halfway: decide by the averages but learn nothing. A comparison
  // with an empty average fails, which makes the mark a dash.
  averaged = false;
  const bool dotByAverages = !dot.Empty() && !dash.Empty() &&
                             std::fabs(d - dot.Average()) < std::fabs(dash.Average() - d) &&
                             d < dash.Average();
  return dotByAverages ? 0 : 1;
}

// A word of 10 dots, 4 dashes, 9 element gaps and 5 letter gaps is the
// reference word; the letter speed counts the letter gaps as characters.
long double MorseStatistics::WordSpeed(long double unitMs) const {
  const long double word =
      10 * dot.Average() + 4 * dash.Average() + 9 * elementGap.Average() + 5 * letterGap.Average();
  return std::trunc(60000 / (word * unitMs));
}

long double MorseStatistics::LetterSpeed(long double unitMs) const {
  const long double u = (dot.Average() + dash.Average()) / 4;
  const long double word =
      10 * dot.Average() + 4 * dash.Average() + 9 * elementGap.Average() + 19 * u;
  return std::trunc(60000 / (word * unitMs));
}

}  // namespace sonarch
