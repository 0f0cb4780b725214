#include "ui/displays/shift_strip.h"

namespace sonarch {

QToolButton* MakeDisplayButton(QWidget* parent, const QString& name, Qt::ArrowType arrow,
                               const QString& tip, bool repeat) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setArrowType(arrow);
  button->setToolTip(tip);
  button->setAutoRepeat(repeat);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

ShiftStrip ShiftStrip::Make(QWidget* parent) {
  ShiftStrip strip{};
  strip.freqs = new QLabel(parent);
  strip.freqs->setObjectName(QStringLiteral("FREQS"));
  strip.freqs->setFont(QFont(QStringLiteral("Courier New"), 9));
  strip.freqs->setAlignment(Qt::AlignCenter);
  QPalette palette = strip.freqs->palette();
  palette.setColor(QPalette::WindowText, Qt::white);
  strip.freqs->setPalette(palette);
  strip.left = MakeDisplayButton(parent, QStringLiteral("LEFT"), Qt::LeftArrow,
                                 QStringLiteral("Moves frequency range of display downward"), true);
  strip.right = MakeDisplayButton(parent, QStringLiteral("RIGHT"), Qt::RightArrow,
                                  QStringLiteral("Moves frequency range of display upward"), true);
  return strip;
}

void ShiftStrip::Place(int firstX, int top, int clientWidth, int clientHeight) const {
  const int height = std::max(1, clientHeight - top - 2);
  const int button = height + 4;
  left->setGeometry(firstX, top + 1, button, height);
  right->setGeometry(clientWidth - button - 2, top + 1, button, height);
  const int labelLeft = firstX + button + 2;
  freqs->setGeometry(labelLeft, top, std::max(1, clientWidth - button - 4 - labelLeft),
                     clientHeight - top);
}

}  // namespace sonarch
