#pragma once

#include <QWidget>

#include "ui/common/ui_context.h"

namespace sonarch {

// The windows of the Reference menu.
enum class ReferenceWindow {
  kQSignals,
  kQnSignals,
  kProsigns,
  kCwAbbreviations,
  kCallsignPrefixes,
  kRst,
  kMorseCode,
  kSchedule,
};

// Opens the window as a child window of `parent`, or brings it forward when
// it is open already. Returns nullptr when its table or text cannot be
// opened; the operator has been told why.
QWidget* OpenReferenceWindow(ReferenceWindow window, UiContext& context, QWidget* parent);

// Closes every reference window of `parent`, so each remembers its place.
void CloseReferenceWindows(QWidget& parent);

}  // namespace sonarch
