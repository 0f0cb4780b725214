#include "ui/dsp/dsp_window_rules.h"

#include "ui/common/frequency_text.h"

namespace sonarch {

std::optional<double> DroppedHz(const ReceiveSettings& settings, FrequencyField field,
                                std::string_view text) {
  const auto trimmed = text.substr(0, text.find_last_not_of(" \t") + 1);
  if (!trimmed.ends_with("Hz")) return std::nullopt;
  const std::optional<double> value = ParseHz(trimmed);
  if (!value || !IsWidthField(field)) return value;
  const BandSettings& band = settings.Band(*BandOf(field));
  if (!(*value > band.startHz)) return std::nullopt;
  return *value - band.startHz;
}

uint16_t InitialDisplayStartBin(float binWidth, int displaySpan) {
  const int start = static_cast<int>(2.0f / binWidth);
  const int half = displaySpan / 2;
  return static_cast<uint16_t>(half > start ? start / 2 : start - half);
}

}  // namespace sonarch
