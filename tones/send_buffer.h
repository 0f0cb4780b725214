#pragma once

#include <cstddef>
#include <string_view>

#include "tones/fixed_text.h"

namespace sonarch {

// The text queued for sending and how far it has been sent. The buffer keeps
// at most 247 characters: once it grows past that the oldest 62 go, which is
// only allowed when they have been sent.
class SendBuffer {
 public:
  static constexpr std::size_t kKeep = 247;
  static constexpr std::size_t kDrop = 62;

  // Adds one character to send; false when the buffer is full.
  [[nodiscard]] bool Append(char c);
  // Adds text keyed by hand where sending stands: it is shown but not sent
  // again. A "_", not sent either, marks where hand-keyed text ends.
  void AppendKeyed(std::string_view text);
  // Backspace: only while something besides the character in progress is unsent.
  void RemoveLast();
  void Clear();

  // One more character would need the oldest 62, but they are not all sent.
  [[nodiscard]] bool Full() const { return text_.Size() + 1 > kKeep && position_ <= kDrop; }
  [[nodiscard]] bool Pending() const { return position_ < text_.Size(); }
  [[nodiscard]] char Current() const { return text_[position_]; }
  void Advance() { ++position_; }
  [[nodiscard]] std::size_t Position() const { return position_; }
  [[nodiscard]] std::string_view Text() const { return text_.View(); }

 private:
  void DropSent();

  FixedText<310> text_;
  std::size_t position_ = 0;
};

}  // namespace sonarch
