#include "ui/displays/frequency_text.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace sonarch {

std::string FrequencyText::Grouped(double value) {
  // Rounded half away from zero to hundredths, as the displays have always shown.
  const int64_t hundredths = std::llround(value * 100.0);
  const int64_t whole = std::llabs(hundredths) / 100;
  const int64_t cents = std::llabs(hundredths) % 100;
  std::string digits = std::to_string(whole);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return (hundredths < 0 ? "-" : "") + grouped + '.' + (cents < 10 ? "0" : "") +
         std::to_string(cents);
}

std::string FrequencyText::Hz(double hz) {
  return Grouped(hz) + "Hz";
}

std::string FrequencyText::Range(double loHz, double hiHz) {
  return "From " + Hz(loHz) + " to " + Hz(hiHz);
}

std::string FrequencyText::Whole(double hz) {
  return std::to_string(std::llround(hz));
}

}  // namespace sonarch
