#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine_parameters.h"

namespace sonarch {

// What the audio set-up test looks at.
struct AudioSetup {
  bool fileInputMode = false;
  bool audioSetupDone = false;  // the wizard completed in this run
  uint16_t inputLevel = 0;      // InputLevel
  std::string mixer;            // Mixer
  std::string mixerLine;        // MixerLine
};

// AudioSetupValid: unless file input replaces the sound card, the wizard must
// have completed in this run with a level and a mixer line; the line must be
// one of the mixer's input lines; the sample rate must work. `inputLines`
// and `rateWorks` are only asked when the earlier tests pass.
[[nodiscard]] bool AudioSetupValid(const AudioSetup& setup,
                                   const std::function<std::vector<std::string>()>& inputLines,
                                   const std::function<bool()>& rateWorks);

// The playback tools (voice keyer, DTMF sender) fail the set-up test at once
// without a level or a mixer line.
[[nodiscard]] bool PlaybackSetupPresent(const AudioSetup& setup);

// What the three status-bar zones show.
struct StatusInputs {
  bool dspOpen = false;
  bool recorderOpen = false;
  uint8_t dspOutputToFile = 0;
  uint8_t recordOn = 0;
  SuspendState suspendState = SuspendState::kRunning;
  uint8_t dtmfDecodeOn = 0;
  uint8_t ctcssDecodeOn = 0;
  std::string_view dtmfLine;
  std::string_view ctcssText;
  bool dtmfStandard = false;  // the standard detectors are named; the classic ones are not
  bool ctcssStandard = false;
};

[[nodiscard]] std::array<std::string, 3> StatusZoneTexts(const StatusInputs& inputs);

// Ctrl+F2..Ctrl+F10 arrive as 625..633, F2..F10 as 113..121.
inline constexpr int kFirstFunctionKey = 113;
inline constexpr int kLastFunctionKey = 121;
inline constexpr int kCtrlKeyOffset = 512;

}  // namespace sonarch
