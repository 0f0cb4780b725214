#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace sonarch {

// The character a decoder is receiving: its elements as text, its code, and
// how many characters in a row have run past MaxElements.
template <uint8_t MaxElements>
class MorseCharacter {
 public:
  // A classified element (0 dot, 1 dash) at the current position; it joins
  // the code only once the timing is known (`coded`).
  void Classify(int type, bool coded) {
    elements_[position_] = type == 0 ? '.' : '-';
    if (coded) code_ += 1u << (2 * position_ + static_cast<uint32_t>(type));
  }
  // On to the next element. True when this character is the fourth in a row
  // to run past the limit: the timing is lost.
  [[nodiscard]] bool Next() {
    if (++position_ <= MaxElements) return false;
    // The code keeps its bits: an over-long character decodes as unknown.
    overflowed_ = true;
    position_ = 0;
    elements_.fill('\0');
    if (++overLong_ <= kOverLongLimit) return false;
    overLong_ = 0;
    return true;
  }
  // The gap after the character ended it: its code, and a fresh start.
  // `clearElements` false leaves the element string shown.
  uint32_t End(bool clearElements) {
    if (clearElements) elements_.fill('\0');
    const uint32_t code = code_;
    code_ = 0;
    position_ = 0;
    // Only over-long characters in a row mean the timing is lost.
    if (!overflowed_) overLong_ = 0;
    overflowed_ = false;
    return code;
  }
  void Clear() { *this = {}; }

  [[nodiscard]] uint32_t Code() const { return code_; }
  [[nodiscard]] std::string_view Elements() const { return elements_.data(); }

 private:
  static constexpr uint8_t kOverLongLimit = 3;

  std::array<char, 17> elements_{};
  uint8_t position_ = 0;
  uint32_t code_ = 0;
  uint8_t overLong_ = 0;
  bool overflowed_ = false;
};

}  // namespace sonarch
