#pragma once

namespace sonarch {

// The numbered events a signal display sends and receives.
enum DisplayEvent : int {
  kAlertKey = 15,             // to the DSP control window; parameter: the key code
  kDisplayOpened = 1131,      // to the frame
  kDisplayClosed = 1132,      // to the frame
  kDisplayRefresh = 1137,     // from the frame: paint the engine's latest results
  kDisplaySmaller = 1147,     // from the frame's size buttons
  kDisplayLarger = 1148,      //
  kDisplayResized = 1149,     // to the frame: the size buttons may be used again
  kFrequencyPicked = 1150,    // to the DSP control window: a frequency was picked
  kSwitchOrientation = 1160,  // to the frame: open the other frequency display
  kFrameRestored = 562,       // from the frame: place and size again
  kFrameMaximised = 563,      //
};

// The key code of F2 in an alert key event; F3 ... F10 follow it.
inline constexpr int kFirstAlertKeyCode = 113;

}  // namespace sonarch
