#pragma once

#include <array>
#include <string_view>

namespace sonarch {

// The telephone keypad's tones: a digit is one tone of each group, its
// character at row (low group) * 4 + column (high group).
inline constexpr std::array<float, 4> kDtmfLowGroup = {697.0f, 770.0f, 852.0f, 941.0f};
inline constexpr std::array<float, 4> kDtmfHighGroup = {1209.0f, 1336.0f, 1477.0f, 1633.0f};
inline constexpr std::string_view kDtmfDigits = "123A456B789C*0#D";

}  // namespace sonarch
