#pragma once

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace sonarch {

// Window layouts are given in dialog units: a quarter of the font's average
// character width across, an eighth of its height down. One helper converts
// them so every window scales with its font.
class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);

  [[nodiscard]] int X(int units) const;
  [[nodiscard]] int Y(int units) const;
  [[nodiscard]] QPoint Point(int x, int y) const { return {X(x), Y(y)}; }
  [[nodiscard]] QSize Size(int width, int height) const { return {X(width), Y(height)}; }
  [[nodiscard]] QRect Rect(int x, int y, int width, int height) const {
    return {Point(x, y), Size(width, height)};
  }

 private:
  double averageCharWidth_;
  double charHeight_;
};

}  // namespace sonarch
