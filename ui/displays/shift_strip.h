#pragma once

#include <QLabel>
#include <QToolButton>
#include <QWidget>

namespace sonarch {

// The strip below the bar and vertical frequency displays: the range label
// "From ...Hz to ...Hz" between the two shift arrows. Holding an arrow
// repeats the shift.
struct ShiftStrip {
  QLabel* freqs;
  QToolButton* left;
  QToolButton* right;

  static ShiftStrip Make(QWidget* parent);
  // Lays the strip out in the row from `top` to the client bottom, the
  // label between the arrows, starting at `firstX`.
  void Place(int firstX, int top, int clientWidth, int clientHeight) const;
};

// A small button of a display: an arrow or a one-character text.
QToolButton* MakeDisplayButton(QWidget* parent, const QString& name, Qt::ArrowType arrow,
                               const QString& tip, bool repeat);

}  // namespace sonarch
