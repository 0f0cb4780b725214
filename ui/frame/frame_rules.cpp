/*
 * Provides decision functions for the audio set-up tests and the status-bar texts. They work on
 * plain values and callbacks and touch no window or engine.
 */
#include "ui/frame/frame_rules.h"

#include <algorithm>

namespace sonarch {

bool AudioSetupValid(const AudioSetup& setup,
                     const std::function<std::vector<std::string>()>& inputLines,
                     const std::function<bool()>& rateWorks) {
  // In file-input mode the wizard, level and mixer checks are skipped, but the mixer line must
  // still be one of the mixer's input lines.
  if (!setup.fileInputMode && (!setup.audioSetupDone || setup.inputLevel == 0 ||
                               setup.mixer.empty() || setup.mixerLine.empty())) {
    return false;
  }
  const std::vector<std::string> lines = inputLines();
  if (std::find(lines.begin(), lines.end(), setup.mixerLine) == lines.end()) return false;
  return rateWorks();
}

bool PlaybackSetupPresent(const AudioSetup& setup) {
  return setup.inputLevel != 0 && !setup.mixer.empty() && !setup.mixerLine.empty();
}

std::array<std::string, 3> StatusZoneTexts(const StatusInputs& in) {
  std::array<std::string, 3> zones;
  if ((in.dspOpen && in.dspOutputToFile != 0 && in.suspendState == SuspendState::kRunning) ||
      (in.recorderOpen && in.recordOn != 0 && in.suspendState != SuspendState::kHalted)) {
    zones[0] = "Recording...";
  }
  if (in.dtmfDecodeOn != 0) {
    std::string_view digits = in.dtmfLine;
    while (!digits.empty() && digits.back() == ' ') digits.remove_suffix(1);
    zones[1] = (in.dtmfStandard ? "DTMF (Standard) " : "DTMF ") + std::string(digits);
  }
  if (in.ctcssDecodeOn != 0)
    zones[2] = (in.ctcssStandard ? "CTCSS (Standard) " : "CTCSS ") + std::string(in.ctcssText);
  return zones;
}

}  // namespace sonarch
