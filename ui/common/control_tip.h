#pragma once

#include <QProgressBar>
#include <QProgressDialog>
#include <QString>
#include <QWidget>

namespace sonarch {

// A control's tip doubles as its accessible name, so a screen reader says
// what the mouse pointer would show.
inline void SetTip(QWidget& control, const QString& tip) {
  control.setToolTip(tip);
  control.setAccessibleName(tip);
}

// A progress window's bar has no name of its own: it gets `name`, usually
// what the window says it is doing, and keeps the window's range.
inline void NameProgressBar(QProgressDialog& progress, const QString& name) {
  const int low = progress.minimum();
  const int high = progress.maximum();
  auto* bar = new QProgressBar;
  bar->setAccessibleName(name);
  progress.setBar(bar);
  progress.setRange(low, high);
}

}  // namespace sonarch
