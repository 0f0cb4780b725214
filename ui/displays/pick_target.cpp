#include "ui/displays/pick_target.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>

#include "ui/displays/signal_display.h"

namespace sonarch {

PickTarget::PickTarget(SignalDisplay& display, const QString& name)
    : QWidget(&display), display_(display) {
  setObjectName(name);
  setCursor(Qt::PointingHandCursor);
}

void PickTarget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  pressedAt_ = event->position().toPoint();
  display_.Pick(toolTip());
}

void PickTarget::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton) || display_.PendingDropText().isEmpty()) return;
  if ((event->position().toPoint() - pressedAt_).manhattanLength() <
      QApplication::startDragDistance()) {
    return;
  }
  auto* drag = new QDrag(this);  // Qt owns the drag and deletes it when it ends
  drag->setMimeData(display_.MakeDropData().release());
  drag->exec(Qt::CopyAction);
}

}  // namespace sonarch
