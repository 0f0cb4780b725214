#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sonarch {

// The voice keyer's plain rules: which key sends which clip, and the texts
// and values its windows show and store.

// F2..F10 arrive as key codes 113..121.
inline constexpr int kFirstDvkKeyCode = 113;
inline constexpr int kLastDvkKeyCode = 121;
inline constexpr int kFirstDvkKey = 2;
inline constexpr int kLastDvkKey = 10;

// The function key's number (2..10) of a key code; none for any other code.
[[nodiscard]] std::optional<int> DvkKeyOfCode(int keyCode);
// "Sending Wave File assigned to F10 key".
[[nodiscard]] std::string DvkActionText(int key);
// "2 repetitions remaining...".
[[nodiscard]] std::string DvkRemainingText(int remaining);
// "F10 Key Digital Audio Wave File".
[[nodiscard]] std::string DvkEditorTitle(int key);

// The pause between plays, stored in seconds and edited as minutes 0..10
// and seconds 1..59.
struct DvkPause {
  int minutes = 0;
  int seconds = 1;
};
[[nodiscard]] DvkPause SplitDvkWait(uint16_t wait);
[[nodiscard]] uint16_t JoinDvkWait(const DvkPause& pause);

}  // namespace sonarch
