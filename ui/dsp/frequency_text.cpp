#include "ui/dsp/frequency_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace sonarch {

std::string FormatHz(double hz) {
  const double hundredths = std::round(std::fabs(hz) * 100.0);
  const auto whole = static_cast<long long>(hundredths / 100.0);
  const auto cents = static_cast<int>(hundredths - static_cast<double>(whole) * 100.0);
  std::string digits = std::to_string(whole);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  char decimals[4];
  std::snprintf(decimals, sizeof decimals, ".%02d", cents);
  std::string text = (hz < 0 && hundredths > 0 ? "-" : "") + grouped + decimals;
  if (text.size() < kFrequencyTextWidth) text.insert(0, kFrequencyTextWidth - text.size(), ' ');
  return text + "Hz";
}

std::optional<double> ParseHz(std::string_view text) {
  std::string number;
  for (const char c : text) {
    if (c == ',' || c == ' ' || c == '\t') continue;
    number += c;
  }
  if (number.size() >= 2 &&
      (number.ends_with("Hz") || number.ends_with("hz") || number.ends_with("HZ")))
    number.resize(number.size() - 2);
  if (number.empty()) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
  return value;
}

}  // namespace sonarch
