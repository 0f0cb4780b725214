#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/dsp/chain_parameters.h"
#include "tones/detector_kind.h"

namespace sonarch {

// Whether the processing step runs. A suspended engine passes the line
// through unprocessed (the DSP window's Bypass); a halted one stopped after a
// recording overrun and waits for the recorder to start again.
enum class SuspendState : uint8_t { kRunning = 0, kSuspended = 1, kHalted = 2 };

// The signal displays by their DisplayWindow code, as stored in the settings
// file and posted with each redraw.
enum DisplayCode : uint8_t {
  kNoDisplay = 0,
  kBarDisplay = 1,
  kWaveDisplay = 2,
  kShapeDisplay = 3,
  kFrequencyDisplay = 4,
  kVerticalFrequencyDisplay = 5,
  kPowerDisplay = 6,
  kCwDisplay = 7,
};

// The parameter block the operator windows fill (each change in one section
// under EngineLock) and the processing step reads: the two chains' settings,
// and the engine's own. Flags are bytes, 0 = off.
struct EngineParameters : ReceiveParameters, TransmitParameters {
  uint8_t dtmfDecodeOn = 0;
  uint8_t ctcssDecodeOn = 0;
  uint8_t txMode = 0;  // the transmit chain runs instead of the receive chain
  uint8_t allowTx = 0;

  // Stream and file state.
  SuspendState suspendState = SuspendState::kRunning;
  uint8_t restarting = 0;
  uint8_t fileInputMode = 0;
  uint8_t dspOutputToFile = 0;
  uint8_t fileIoActive = 0;
  uint8_t recordOn = 0;
  uint16_t inputVolume = 0;  // mixer input level, 0..65535

  // Set by the displays: the first bin of the visual frequency selection, and
  // the CW display's drawing height, which scale the CW profile.
  uint16_t displayStartBin = 0;
  uint16_t cwProfileHeight = 150;
};

// The persistent settings the engine reads. The settings store fills them at
// start; the wizard and the frame change them.
struct EngineSettings {
  uint32_t sampleRate = 11024;                   // Hz, 2000..48000
  uint8_t record16 = 1;                          // capture width: 1 = 16-bit, 0 = 8-bit unsigned
  uint8_t recordEvent = 1;                       // capture notification the driver accepted
  float bufferTime = 1.5f;                       // seconds of silent playback queued ahead
  uint8_t displaySpeed = 6;                      // 1..10
  uint8_t displayWindow = 6;                     // DisplayCode, 0..7
  std::string dspWaveInputFile;                  // processed instead of the sound card
  std::string dspWaveOutputFile = "DSPOut.wav";  // the DSP window's recording
  std::string recordWaveOutputFile;              // the recording window's file
  uint32_t recordStartTime = 0;                  // timed recording window, time of day; 0 = not set
  uint32_t recordStopTime = 0;
  std::string dtmfRecSequence;     // DTMF digits that open the recording gate, at most 10
  float dtmfRecTime = 1.0f;        // minutes the gate stays open after them
  float ctcssRecFrequency = 0.0f;  // the CTCSS tone that opens the recording gate, Hz
  DetectorKind dtmfDetector = DetectorKind::kClassic;
  DetectorKind ctcssDetector = DetectorKind::kClassic;
};

}  // namespace sonarch
