#pragma once

#include <cstdint>
#include <string>

namespace sonarch {

// What the engine needs of the program around it: the frame window's boxes
// and display refresh. The desktop frame implements it; headless programs
// print, tests record.
class EngineHost {
 public:
  virtual ~EngineHost() = default;
  // The engine error box (title kErrorBoxTitle); returns when dismissed.
  virtual void ShowEngineError(const std::string& text) = 0;
  // "Input wave file completed!", titled "DSP Input File Done!".
  virtual void ShowInputFileDone() = 0;
  // An engine error was recorded: the frame closes the engine's client windows.
  virtual void NotifyEngineError() = 0;
  // Repaint the display selected by the DisplayWindow setting.
  virtual void RefreshDisplay(uint8_t displayWindow) = 0;
};

}  // namespace sonarch
