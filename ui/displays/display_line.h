#pragma once

#include <QColor>
#include <QPainter>
#include <QWidget>

namespace sonarch {

// A line control of a display: a thin filled strip laid over the painting.
class DisplayLine final : public QWidget {
 public:
  DisplayLine(const QString& name, QColor colour, QWidget* parent)
      : QWidget(parent), colour_(colour) {
    setObjectName(name);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour_); }

 private:
  QColor colour_;
};

}  // namespace sonarch
