#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "tones/fixed_text.h"

namespace sonarch {

// One row of the Morse code table: the text it stands for (up to 12
// characters) and its dots and dashes.
struct MorseEntry {
  std::string_view text;
  std::string_view pattern;
};

// A Morse character packs two bits per element, first element lowest:
// 1 = dot, 2 = dash, 0 = end of character.
[[nodiscard]] uint32_t ElementCode(std::string_view pattern);

// Both directions of the Morse code table, built once when the keyer starts.
class MorseTables {
 public:
  static constexpr std::size_t kMaxText = 12;
  static constexpr char kUnknown = 27;
  static constexpr std::size_t kMaxDecodedElements = 10;

  MorseTables() = default;
  // Later entries with the same code replace earlier ones; texts longer than
  // kMaxText are cut. Patterns of more than kMaxDecodedElements elements
  // are only sent, never looked up, which bounds the decode table.
  explicit MorseTables(std::span<const MorseEntry> entries);

  // The code to send for a character; 0 = not sendable.
  [[nodiscard]] uint32_t Encode(char c) const {
    const auto index = static_cast<unsigned char>(c);
    return index < encode_.size() ? encode_[index] : 0;
  }
  // The text of a received code; the single character 27 when unknown.
  [[nodiscard]] std::string_view Decode(uint32_t code) const;
  [[nodiscard]] bool Loaded() const { return !decode_.empty(); }

 private:
  // Indexed by character code 0..254; 255 has no entry.
  std::array<uint32_t, 255> encode_{};
  std::vector<FixedText<kMaxText>> decode_;
};

}  // namespace sonarch
