#pragma once

#include <QWidget>
#include <string_view>

#include "data/startup/ini_file.h"
#include "data/startup/status.h"

namespace sonarch {

struct UiContext;

// The file in the data folder that keeps where each window was left.
inline constexpr std::string_view kWindowPositionsFile = "RADIO.INI";

// Where each window was left: "RADIO.INI" holds one section per window
// procedure ("Main", "DSPCtrlWindow", ...) with the keys XPos, YPos, Width,
// Height and Maximize, in pixels of the window's inner area.
class WindowPlacement {
 public:
  explicit WindowPlacement(const IniFile& file) : file_(file) {}

  // Moves and sizes `window` as it was stored; false (window untouched)
  // when the section holds no complete placement.
  bool Restore(QWidget& window, std::string_view procedure) const;
  // Stores the window's normal geometry and whether it is maximised.
  [[nodiscard]] Status Save(const QWidget& window, std::string_view procedure) const;

 private:
  const IniFile& file_;
};

// Shows `window` in front of the others and active; returns it.
QWidget* BringToFront(QWidget* window);
// Puts `window` where it was left under `procedure`, when that is known.
void RestorePlacement(const UiContext& context, QWidget& window, std::string_view procedure);
// Stores where `window` was left under `procedure`; a file that cannot be
// written is told to the operator.
void SavePlacement(UiContext& context, const QWidget& window, std::string_view procedure);

}  // namespace sonarch
