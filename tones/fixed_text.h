#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace sonarch {

// A text in a fixed buffer of Capacity characters, for readouts written on
// the processing thread where nothing may allocate. Writes past the capacity
// are cut.
template <std::size_t Capacity>
class FixedText {
 public:
  void Clear() { length_ = 0; }
  void Assign(std::string_view text) {
    length_ = 0;
    Append(text);
  }
  void Append(std::string_view text) {
    const std::size_t n = std::min(text.size(), Capacity - length_);
    std::copy_n(text.begin(), n, chars_.begin() + static_cast<std::ptrdiff_t>(length_));
    length_ += n;
  }
  void Append(char c) { Append(std::string_view(&c, 1)); }
  // Drops the first n characters.
  void EraseFront(std::size_t n) {
    n = std::min(n, length_);
    std::copy(chars_.begin() + static_cast<std::ptrdiff_t>(n),
              chars_.begin() + static_cast<std::ptrdiff_t>(length_), chars_.begin());
    length_ -= n;
  }
  void PopBack() {
    if (length_ > 0) --length_;
  }
  [[nodiscard]] std::size_t Size() const { return length_; }
  [[nodiscard]] bool Empty() const { return length_ == 0; }
  [[nodiscard]] std::string_view View() const { return {chars_.data(), length_}; }
  [[nodiscard]] char operator[](std::size_t i) const { return chars_[i]; }

 private:
  std::array<char, Capacity> chars_{};
  std::size_t length_ = 0;
};

}  // namespace sonarch
