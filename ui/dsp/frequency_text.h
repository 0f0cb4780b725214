#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sonarch {

// Frequencies on the DSP window read like "     597.49Hz": two decimals,
// comma thousands separators, blank-filled on the left to 11 characters,
// then the unit.
inline constexpr int kFrequencyTextWidth = 11;

std::string FormatHz(double hz);

// The value of a frequency text as typed or dropped: blanks, separators and
// a trailing "Hz" are ignored. Nothing when no number is left.
std::optional<double> ParseHz(std::string_view text);

}  // namespace sonarch
