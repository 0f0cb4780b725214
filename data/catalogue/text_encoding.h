#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sonarch {

// Text from files written elsewhere as the program keeps it, in UTF-8: text
// that is valid UTF-8 stays as it is; anything else is taken as Latin-1,
// which older schedule files and lists are written in.
std::string AsUtf8(std::string_view text);

// At most `bytes` bytes of UTF-8 text, never half a character.
std::string FitUtf8(std::string_view text, size_t bytes);

// Equal when only the case of the ASCII letters differs.
constexpr bool SameIgnoringCase(std::string_view a, std::string_view b) {
  const auto fold = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

// The number the whole of `text` spells, when it is finite. NaN and infinity
// parse, but no frequency, level or position is either.
std::optional<double> FiniteNumber(std::string_view text);

// The blanks lines and fields of text files are padded with.
inline constexpr std::string_view kBlanks = " \t\r\n\v\f";

// `text` without the `blanks` it begins and ends with.
constexpr std::string_view Trimmed(std::string_view text, std::string_view blanks = kBlanks) {
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace sonarch
