#pragma once

#include <QWidget>

#include "ui/common/ui_context.h"

namespace sonarch {

// The audio set-up wizard (procedure AudioWizard). It holds the engine's
// WizardCheck slot while open and tells the frame of its opening (1155) and
// closing (1156).
class AudioWizard : public QWidget {
  Q_OBJECT

 public:
  explicit AudioWizard(UiContext& context, QWidget* parent = nullptr);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  UiContext& context_;
};

}  // namespace sonarch
