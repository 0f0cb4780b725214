#pragma once

#include <QString>
#include <QWidget>

namespace sonarch {

// A control's tip doubles as its accessible name, so a screen reader says
// what the mouse pointer would show.
inline void SetTip(QWidget& control, const QString& tip) {
  control.setToolTip(tip);
  control.setAccessibleName(tip);
}

}  // namespace sonarch
