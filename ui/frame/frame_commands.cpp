#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>

#include "ui/frame/main_frame.h"

namespace sonarch {

namespace {
constexpr uint16_t kRepairWarning = 1054;
}  // namespace

// File repair is for the vendor's instructions only: the operator confirms
// first, and the frame stays locked while the maintenance runs.
void MainFrame::RepairFiles() {
  if (context_.messages.Confirm(kRepairWarning) != Answer::kOk) return;
  setEnabled(false);
  NotAvailableYet(Command::FileRepair);
  setEnabled(true);
  UpdateIdlePanel();
}

void MainFrame::PrintSetup() {
  QPrinter printer;
  QPrintDialog dialog(&printer, this);
  dialog.exec();
}

// The clipboard commands act on the control that has the focus.
void MainFrame::Clipboard(const char* slot) {
  if (QWidget* focus = QApplication::focusWidget()) {
    QMetaObject::invokeMethod(focus, slot);
  }
}

}  // namespace sonarch
