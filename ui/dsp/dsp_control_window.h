#pragma once

#include <QWidget>

#include "ui/common/ui_context.h"

namespace sonarch {

// The DSP control window (procedure DSPCtrlWindow). It holds the engine's
// DspControl slot while open and tells the frame of its opening (1127) and
// closing (1128); closing it stops the engine.
class DspControlWindow : public QWidget {
  Q_OBJECT

 public:
  explicit DspControlWindow(UiContext& context, QWidget* parent = nullptr);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  UiContext& context_;
};

}  // namespace sonarch
