/*
 * Formats frequencies as two-decimal text with comma groups, padded or unpadded, and reads such
 * text back into a number.
 */
#include "ui/common/frequency_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace sonarch {

namespace {

// The number with two decimals (rounded half away from zero) and separators.
std::string Grouped(double hz) {
  const long long hundredths = std::llround(hz * 100.0);
  const long long whole = std::llabs(hundredths) / 100;
  const long long cents = std::llabs(hundredths) % 100;
  const std::string digits = std::to_string(whole);
  // The sign comes from the rounded value, so -0.004 rounds to 0 hundredths and shows "0.00"
  // without a minus.
  std::string grouped = hundredths < 0 ? "-" : "";
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before each digit that starts a group of three counted from the right:
    // 1234567.891 gives hundredths 123456789, whole 1234567, cents 89, so "1,234,567.89".
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  char decimals[4];
  std::snprintf(decimals, sizeof decimals, ".%02lld", cents);
  return grouped + decimals;
}

}  // namespace

std::string GroupedHz(double hz) {
  return Grouped(hz) + "Hz";
}

std::string FormatHz(double hz) {
  std::string text = Grouped(hz);
  // Text already 11 characters or longer is left as it is, not cut.
  if (text.size() < kFrequencyTextWidth) text.insert(0, kFrequencyTextWidth - text.size(), ' ');
  return text + "Hz";
}

std::string HzRange(double loHz, double hiHz) {
  return "From " + GroupedHz(loHz) + " to " + GroupedHz(hiHz);
}

std::string WholeHz(double hz) {
  return std::to_string(std::llround(hz));
}

std::optional<double> ParseHz(std::string_view text) {
  std::string number;
  for (const char c : text) {
    if (c == ',' || c == ' ' || c == '\t') continue;
    number += c;
  }
  // Only these three spellings are stripped, once, at the end: "1,234.5 Hz" leaves "1234.5".
  if (number.size() >= 2 &&
      (number.ends_with("Hz") || number.ends_with("hz") || number.ends_with("HZ")))
    number.resize(number.size() - 2);
  if (number.empty()) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  // Text that from_chars cannot read to its end, such as "12abc" or a leading plus sign, gives
  // nothing.
  if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
  return value;
}

}  // namespace sonarch
