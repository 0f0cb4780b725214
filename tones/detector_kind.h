#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace sonarch {

// Which detector of a kind runs: the block decision the program always had,
// or the one made to the telephone and squelch-tone standards.
enum class DetectorKind : uint8_t { kClassic, kStandard };

// The settings' and command line's names: "Classic" or "Standard", any case.
[[nodiscard]] inline std::optional<DetectorKind> ParseDetectorKind(std::string_view name) {
  const auto same = [name](std::string_view word) {
    if (name.size() != word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
      if ((name[i] | 0x20) != (word[i] | 0x20)) return false;
    }
    return true;
  };
  if (same("Classic")) return DetectorKind::kClassic;
  if (same("Standard")) return DetectorKind::kStandard;
  return std::nullopt;
}

}  // namespace sonarch
