#include "engine/engine_error.h"

#include <cstdio>

namespace sonarch {

namespace {
constexpr std::size_t kMaxErrorText = 200;
}

bool EngineError::Record(ErrorKind kind, std::string_view text, int32_t mmCode, int32_t winCode) {
  std::lock_guard lock(mutex_);
  if (state_.kind != ErrorKind::kNone) return false;
  state_.kind = kind;
  state_.text = std::string(text.substr(0, kMaxErrorText));
  state_.mmCode = mmCode;
  state_.winCode = winCode;
  set_.store(true, std::memory_order_release);
  return true;
}

EngineErrorState EngineError::Get() const {
  std::lock_guard lock(mutex_);
  return state_;
}

void EngineError::Clear() {
  std::lock_guard lock(mutex_);
  state_ = {};
  set_.store(false, std::memory_order_release);
}

std::string FormatErrorBox(const EngineErrorState& error) {
  std::string text;
  const auto code = static_cast<unsigned>(error.kind);
  if (error.kind == ErrorKind::kCallOrder)
    text += "INTERNAL ERROR!\n\nPlease report this error!!!\n";
  char number[48];
  std::snprintf(number, sizeof number, "%02u", code);
  text += "Veltrane Sonarch Error code # ";
  text += number;
  if (error.mmCode != 0) {
    std::snprintf(number, sizeof number, "%i", error.mmCode);
    text += "\nMulti-Media API Error code # ";
    text += number;
  }
  if (error.winCode != 0) {
    std::snprintf(number, sizeof number, "%i", error.winCode);
    text += "\nWindows API Error code # ";
    text += number;
  }
  text += "\n\nInternal (Software Developer) Error Description - '";
  text += error.text;
  text += "'\n\n";
  return text;
}

}  // namespace sonarch
