#pragma once

#include <QWidget>

#include "ui/common/ui_context.h"

namespace sonarch {

// Opens the signal display of a DisplayCode: 1 bar, 2 wave, 3 envelope
// (shape), 4 horizontal frequency, 5 vertical frequency, 6 power. The
// display is shown, holds WindowSlot::Display until it closes, and deletes
// itself when closed. Any other code opens nothing and returns null.
QWidget* OpenDisplay(int displayCode, UiContext& context, QWidget* parent);

}  // namespace sonarch
