#include "tones/morse_tables.h"

#include <algorithm>

namespace sonarch {

uint32_t ElementCode(std::string_view pattern) {
  uint32_t code = 0;
  // Other characters keep their position empty; 16 elements fill 32 bits.
  const std::size_t n = std::min<std::size_t>(pattern.size(), 16);
  for (std::size_t i = 0; i < n; ++i) {
    if (pattern[i] == '.') code += 1u << (2 * i);
    if (pattern[i] == '-') code += 2u << (2 * i);
  }
  return code;
}

MorseTables::MorseTables(std::span<const MorseEntry> entries) {
  constexpr uint32_t kDecodeLimit = 1u << (2 * kMaxDecodedElements);
  uint32_t largest = 0;
  for (const MorseEntry& entry : entries) {
    const uint32_t code = ElementCode(entry.pattern);
    if (code < kDecodeLimit) largest = std::max(largest, code);
  }
  if (entries.empty()) return;
  decode_.resize(static_cast<std::size_t>(largest) + 1);
  for (auto& text : decode_) text.Assign(std::string_view(&kUnknown, 1));
  for (const MorseEntry& entry : entries) {
    const uint32_t code = ElementCode(entry.pattern);
    if (code < kDecodeLimit) decode_[code].Assign(entry.text.substr(0, kMaxText));
    if (entry.text.size() == 1) {
      const auto c = static_cast<unsigned char>(entry.text[0]);
      if (c < encode_.size()) encode_[c] = code;
    }
  }
}

std::string_view MorseTables::Decode(uint32_t code) const {
  if (code >= decode_.size()) return {&kUnknown, 1};
  return decode_[code].View();
}

}  // namespace sonarch
