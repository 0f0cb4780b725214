#pragma once

namespace sonarch {

// Numbered events that the engine posts to its clients. The numbers are the
// ones every window of the program understands.
enum EngineEvent : int {
  // To the DSP and speech windows: transmit mode on, and off.
  kEventTxOn = 1162,
  kEventTxOff = 1163,
  kEventEngineError = 1126,    // to the main frame: an engine error is recorded
  kEventLevel = 1135,          // parameter 0: new results; 1: overrun, streams suspended
  kEventFileState = 1136,      // wave file names or recording state changed
  kEventSendState = 1139,      // to the CW window: the keyer's send state (parameter)
  kEventLevelFound = 1142,     // the automatic input level was found
  kEventCheckOverrun = 1143,   // overrun while the wizard checks the set-up
  kEventRecordStopped = 1146,  // parameter 0: stopped; 1: halted by an overrun
  kEventInputDone = 1154,      // the input wave file is finished
  kEventDecoderChanged = 1161  // a decoder readout changed
};

}  // namespace sonarch
