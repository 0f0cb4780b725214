#pragma once

#include <string>

namespace sonarch {

// Frequency texts of the displays' labels and tips: two decimals with comma
// thousands separators, e.g. "1,234.56Hz". The tip text is what a drag to
// the DSP window's frequency entries carries.
class FrequencyText {
 public:
  // "1,234.56Hz"
  [[nodiscard]] static std::string Hz(double hz);
  // "From 10.77Hz to 538.33Hz"
  [[nodiscard]] static std::string Range(double loHz, double hiHz);
  // A whole number without separators, "5512", for the narrow labels.
  [[nodiscard]] static std::string Whole(double hz);

 private:
  [[nodiscard]] static std::string Grouped(double value);
};

}  // namespace sonarch
