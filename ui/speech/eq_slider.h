#pragma once

#include <QWidget>

namespace sonarch {

// One band of the transmit equaliser: a vertical track with a thumb. The
// value, 0.0 at the bottom and 1.0 at the top, is the thumb's place on the
// track in pixels, so every pixel the thumb moves is a step. The thumb
// moves by dragging, by a click on the track (it jumps there), with Up and
// Down (a pixel a press) and with Home (top) and End (bottom); each move
// tells `moved`.
class EqSlider final : public QWidget {
  Q_OBJECT

 public:
  explicit EqSlider(QWidget* parent = nullptr);

  [[nodiscard]] float Value() const;
  // Places the thumb nearest `value` (kept to 0..1) without telling `moved`.
  void SetValue(float value);

  [[nodiscard]] QSize sizeHint() const override;

 signals:
  void moved(float value);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The thumb's centre ranges over [Top(), Top() + Travel()].
  [[nodiscard]] int Top() const;
  [[nodiscard]] int Travel() const;
  [[nodiscard]] QRect Thumb() const;
  // Moves the thumb's centre to `y`, kept on the track, and tells the move.
  void MoveTo(int y);

  float value_ = 0.0F;
  int offset_ = 0;  // pixels of the thumb's centre below the top of its travel
};

}  // namespace sonarch
