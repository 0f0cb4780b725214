#include "ui/dsp/dsp_window_rules.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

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

uint16_t InitialDisplayStartBin(float binWidth) {
  return static_cast<uint16_t>(2.0f / binWidth);
}

namespace {

bool EndsWithWav(std::string_view name) {
  constexpr std::string_view kExtension = ".wav";
  if (name.size() < kExtension.size()) return false;
  return std::ranges::equal(name.substr(name.size() - kExtension.size()), kExtension,
                            [](char a, char b) { return std::tolower(a) == b; });
}

}  // namespace

std::string NormalWaveName(std::string_view name, std::string_view whenEmpty) {
  std::string result(name.size() == 4 && EndsWithWav(name) ? std::string_view{} : name);
  if (result.empty()) result = whenEmpty;
  if (result.empty()) return result;
  if (!EndsWithWav(result)) result += ".wav";
  std::error_code error;
  const std::filesystem::path full = std::filesystem::absolute(result, error);
  return error ? result : full.lexically_normal().string();
}

}  // namespace sonarch
