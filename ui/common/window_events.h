#pragma once

namespace sonarch {

// Numbered events the windows post each other (the engine's own are in
// engine/engine_events.h). The numbers are the ones every window understands.
enum WindowEvent : int {
  kEventAlertKey = 15,  // a function key; parameter: key code 113..121 (F2..F10)
  kEventSized = 561,    // to a display: its layout must be worked out again
  kEventRestored = 562,
  kEventClipEnded = 953,   // to a voice-keyer window: its wave file has played out
  kEventPauseEnded = 954,  // to the voice-keyer sender: the pause between plays is over
  kEventMaximised = 563,
  kEventDspOpened = 1127,
  kEventDspClosed = 1128,
  kEventLogBookOpened = 1129,
  kEventLogBookClosed = 1130,
  kEventDisplayOpened = 1131,
  kEventDisplayClosed = 1132,
  kEventCwOpened = 1133,
  kEventCwClosed = 1134,
  kEventRedraw = 1137,  // to the displays: paint from the engine's results
  kEventRecorderOpened = 1144,
  kEventRecorderClosed = 1145,
  kEventSmaller = 1147,
  kEventLarger = 1148,
  kEventDisplayResized = 1149,
  kEventFrequencyPicked = 1150,
  kEventAudioSetupNeeded = 1152,
  kEventInputStarted = 1153,
  kEventWizardOpened = 1155,
  kEventWizardClosed = 1156,  // parameter 1: the set-up was completed
  kEventSwitchOrientation = 1160,
};

// The key code of F2 in an alert-key event; F3 ... F10 follow it.
inline constexpr int kFirstAlertKeyCode = 113;

}  // namespace sonarch
