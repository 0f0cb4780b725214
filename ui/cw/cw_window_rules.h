#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace sonarch {

// The Morse window's plain rules, apart from its widgets.

// Function keys F2 ... F10 carry the operator's macros.
inline constexpr int kFirstMacroKey = 2;
inline constexpr int kLastMacroKey = 10;
// A macro's setting holds up to 256 characters; its editor shows 62.
inline constexpr std::size_t kMacroEditLength = 62;
inline constexpr std::size_t kMacroLength = 256;

// "F10 Function Key Text".
[[nodiscard]] std::string MacroEditorTitle(int key);

// The widest centre column, and the width of its noise-factoring band a
// centre allows: a band reaching past either end of the 150 columns falls
// back to 1.
inline constexpr uint16_t kLastCentreColumn = 147;
struct NoiseBand {
  uint16_t centre;
  uint16_t noiseAverage;
};
[[nodiscard]] NoiseBand LimitNoiseBand(uint16_t centre, uint16_t noiseAverage);

// The CW display draws each profile column 4 pixels wide and the profile's
// values as pixel rows, so the pointer tunes to what is drawn under it.
inline constexpr int kPixelsPerColumn = 4;
struct PointerTuning {
  uint16_t centre;
  uint16_t threshold;
};
[[nodiscard]] PointerTuning TuningAtPointer(int x, int y, int height);

// Typing into the send text: a space directly after a space is not queued.
[[nodiscard]] bool QueuesTypedCharacter(char typed, char previous);

// The send text wraps after 61 characters.
inline constexpr int kSendColumns = 61;

}  // namespace sonarch
