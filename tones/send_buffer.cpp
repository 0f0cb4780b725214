#include "tones/send_buffer.h"

#include <algorithm>

namespace sonarch {

bool SendBuffer::Append(char c) {
  if (Full()) return false;
  text_.Append(c);
  DropSent();
  return true;
}

void SendBuffer::AppendKeyed(std::string_view text) {
  if (text_.Size() >= kKeep && position_ <= kDrop) return;
  position_ += text.size();
  if (!text_.Empty() && text_.View().back() == '_') text_.PopBack();
  text_.Append(text);
  text_.Append('_');
  position_ = std::min(position_, text_.Size());
  DropSent();
}

void SendBuffer::DropSent() {
  if (text_.Size() <= kKeep) return;
  text_.EraseFront(kDrop);
  position_ = position_ >= kDrop ? position_ - kDrop : 0;
}

void SendBuffer::RemoveLast() {
  if (text_.Size() >= position_ + 2) text_.PopBack();
}

void SendBuffer::Clear() {
  text_.Clear();
  position_ = 0;
}

}  // namespace sonarch
