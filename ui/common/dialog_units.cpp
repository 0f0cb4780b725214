#include "ui/common/dialog_units.h"

#include <QFontMetricsF>
#include <cmath>

namespace sonarch {

DialogUnits::DialogUnits(const QFont& font) {
  const QFontMetricsF metrics(font);
  // The average over the 52 letters, as dialog units have always been measured.
  const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  averageCharWidth_ = metrics.horizontalAdvance(letters) / letters.size();
  charHeight_ = metrics.height();
}

int DialogUnits::X(int units) const {
  return static_cast<int>(std::lround(units * averageCharWidth_ / 4.0));
}

int DialogUnits::Y(int units) const {
  return static_cast<int>(std::lround(units * charHeight_ / 8.0));
}

}  // namespace sonarch
