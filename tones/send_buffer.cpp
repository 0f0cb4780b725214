#include "tones/send_buffer.h"

namespace sonarch {

bool SendBuffer::Append(char c) {
  if (Full()) return false;
  text_.Append(c);
  DropSent();
  return true;
}

void SendBuffer::AppendKeyed(std::string_view text) {
  if (text_.Size() >= kKeep && position_ <= kDrop) return;
  // Keyed text goes where sending stands, ahead of anything typed and not
  // yet sent, and counts as sent. So does the "_" that marks where keying
  // ended: sent, it would be Morse of its own.
  FixedText<310> unsent;
  unsent.Assign(text_.View().substr(position_));
  while (text_.Size() > position_) text_.PopBack();
  if (!text_.Empty() && text_.View().back() == '_') text_.PopBack();
  text_.Append(text);
  text_.Append('_');
  position_ = text_.Size();
  text_.Append(unsent.View());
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
