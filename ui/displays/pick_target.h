#pragma once

#include <QPoint>
#include <QWidget>

namespace sonarch {

class SignalDisplay;

// A transparent pick column or row over a display's painting. Its tip is the
// frequency it covers; a click picks that frequency and a drag carries it to
// the DSP window's frequency entries.
class PickTarget final : public QWidget {
 public:
  PickTarget(SignalDisplay& display, const QString& name);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  SignalDisplay& display_;
  QPoint pressedAt_;
};

}  // namespace sonarch
