#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sonarch {

// Frequencies read with two decimals and comma thousands separators. The
// displays' labels and tips show "1,234.56Hz" (and a drag carries that text);
// the DSP window's entries blank-fill the number to 11 characters before the
// unit: "     597.49Hz".
inline constexpr int kFrequencyTextWidth = 11;

std::string GroupedHz(double hz);
std::string FormatHz(double hz);
// "From 10.77Hz to 538.33Hz"
std::string HzRange(double loHz, double hiHz);
// A whole number without separators, "5512", for narrow labels.
std::string WholeHz(double hz);

// The value of a frequency text as typed or dropped: blanks, separators and
// a trailing "Hz" are ignored. Nothing when no number is left.
std::optional<double> ParseHz(std::string_view text);

}  // namespace sonarch
