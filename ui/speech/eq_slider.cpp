#include "ui/speech/eq_slider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <algorithm>
#include <cmath>

namespace sonarch {

namespace {

constexpr int kThumbHeight = 8;
constexpr int kMargin = 2;  // around the thumb, inside the focus rectangle

}  // namespace

EqSlider::EqSlider(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

QSize EqSlider::sizeHint() const {
  return {16, 60};
}

int EqSlider::Top() const {
  return kMargin + kThumbHeight / 2;
}

int EqSlider::Travel() const {
  return std::max(1, height() - 2 * kMargin - kThumbHeight);
}

float EqSlider::Value() const {
  return value_;
}

void EqSlider::SetValue(float value) {
  value_ = std::clamp(value, 0.0F, 1.0F);
  offset_ = static_cast<int>(std::lround((1.0F - value_) * static_cast<float>(Travel())));
  update();
}

void EqSlider::resizeEvent(QResizeEvent* event) {
  SetValue(value_);
  QWidget::resizeEvent(event);
}

QRect EqSlider::Thumb() const {
  const int centre = Top() + offset_;
  return {kMargin, centre - kThumbHeight / 2, width() - 2 * kMargin, kThumbHeight};
}

void EqSlider::MoveTo(int y) {
  offset_ = std::clamp(y - Top(), 0, Travel());
  value_ = 1.0F - static_cast<float>(offset_) / static_cast<float>(Travel());
  update();
  emit moved(value_);
}

void EqSlider::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The palette is read on every paint so a colour-scheme change is followed.
  const QPalette& colours = palette();
  const int middle = width() / 2;
  painter.setPen(QPen(colours.color(QPalette::Dark), 2));
  painter.drawLine(middle, Top(), middle, Top() + Travel());
  const QRect thumb = Thumb();
  painter.setPen(colours.color(QPalette::Shadow));
  painter.setBrush(colours.color(QPalette::Button));
  painter.drawRect(thumb.adjusted(0, 0, -1, -1));
  painter.setPen(colours.color(QPalette::Light));
  painter.drawLine(thumb.left() + 1, thumb.center().y(), thumb.right() - 1, thumb.center().y());
  if (!hasFocus()) return;
  QStyleOptionFocusRect focus;
  focus.initFrom(this);
  focus.rect = rect();
  focus.backgroundColor = colours.color(QPalette::Window);
  style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
}

void EqSlider::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  if (event->button() != Qt::LeftButton) return;
  const int y = event->position().toPoint().y();
  // A press on the thumb takes it as it is; anywhere else the thumb jumps there.
  if (!Thumb().contains(event->position().toPoint())) MoveTo(y);
}

void EqSlider::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) MoveTo(event->position().toPoint().y());
}

void EqSlider::keyPressEvent(QKeyEvent* event) {
  const int centre = Top() + offset_;
  switch (event->key()) {
    case Qt::Key_Up:
      MoveTo(centre - 1);
      break;
    case Qt::Key_Down:
      MoveTo(centre + 1);
      break;
    case Qt::Key_Home:
      MoveTo(Top());
      break;
    case Qt::Key_End:
      MoveTo(Top() + Travel());
      break;
    default:
      QWidget::keyPressEvent(event);
  }
}

}  // namespace sonarch
