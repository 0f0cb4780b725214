/*
 * Paints the window's record, lock and microphone icons at run time. Each drawing is a lambda
 * passed to Painted, which draws it antialiased on a transparent 32-pixel pixmap and wraps the
 * result as an icon.
 */
#include "ui/dsp/dsp_icons.h"

#include <QPainter>
#include <QPixmap>

namespace sonarch {

namespace {

constexpr int kSize = 32;

template <typename Draw>
QIcon Painted(Draw draw) {
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  draw(painter);
  return QIcon(pixmap);
}

}  // namespace

QIcon RecordIcon() {
  return Painted([](QPainter& p) {
    p.setPen(QPen(Qt::darkRed, 2));
    p.setBrush(Qt::red);
    p.drawEllipse(QRectF(5, 5, 22, 22));
  });
}

QIcon LockIcon() {
  return Painted([](QPainter& p) {
    p.setPen(QPen(QColor(90, 70, 0), 3));
    p.setBrush(Qt::NoBrush);
    // Qt arc angles are in sixteenths of a degree: from 0 at three o'clock, 180 * 16 sweeps the
    // upper half, the shackle.
    p.drawArc(QRectF(9, 3, 14, 16), 0, 180 * 16);
    p.drawLine(QPointF(9, 11), QPointF(9, 15));
    p.drawLine(QPointF(23, 11), QPointF(23, 15));
    p.setPen(QPen(QColor(90, 70, 0), 1));
    p.setBrush(QColor(220, 180, 40));
    p.drawRoundedRect(QRectF(5, 14, 22, 15), 2, 2);
  });
}

QIcon MicrophoneIcon() {
  return Painted([](QPainter& p) {
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(QColor(160, 160, 170));
    p.drawRoundedRect(QRectF(11, 2, 10, 18), 5, 5);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::black, 2));
    // Starting at 180 degrees and sweeping a half turn draws the lower half, the cradle under the
    // capsule.
    p.drawArc(QRectF(7, 8, 18, 16), 180 * 16, 180 * 16);
    p.drawLine(QPointF(16, 24), QPointF(16, 29));
    p.drawLine(QPointF(10, 29), QPointF(22, 29));
  });
}

}  // namespace sonarch
