#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>

#include "platform/serial/serial_port_names.h"
#include "ui/diagnostics/diagnostics_window.h"
#include "ui/frame/main_frame.h"
#include "ui/maintenance/file_maintenance_window.h"
#include "ui/transmit/hardware_interface_window.h"
#include "ui/transmit/program_keys_window.h"

namespace sonarch {

namespace {
constexpr uint16_t kRepairWarning = 1054;
}  // namespace

// File repair is for the vendor's instructions only: the operator confirms
// first, and the frame stays locked while the maintenance runs. The other
// windows close first: a window that kept its table open would go on
// writing to a file that a refresh or repair has replaced.
void MainFrame::RepairFiles() {
  if (context_.messages.Confirm(kRepairWarning) != Answer::kOk) return;
  CloseOtherWindows();
  setEnabled(false);
  RunFileMaintenance(context_, options_.upgrade, [this] {
    // The frame is locked meanwhile, so the report opens over the
    // maintenance window, and deletes itself when closed.
    auto* report = new DiagnosticsWindow(
        context_, [this] { actions_[Command::WebUpdates]->trigger(); },
        QApplication::activeModalWidget());
    report->exec();
  });
  setEnabled(true);
  EnsurePresets();
  UpdateIdlePanel();
}

void MainFrame::PrintSetup() {
  QPrinter printer;
  QPrintDialog dialog(&printer, this);
  dialog.exec();
}

SerialPorts& MainFrame::Ports() {
  return options_.serialPorts != nullptr ? *options_.serialPorts : systemPorts_;
}

// Each of the two set-up windows opens once; asked again, it comes forward.
void MainFrame::OpenHardwareInterface() {
  if (QWidget* open = context_.windows.Window(WindowSlot::HardwareInterface)) {
    open->raise();
    open->activateWindow();
    return;
  }
  (new HardwareInterfaceWindow(context_, transmit_, ListSerialPorts(), this))->show();
}

void MainFrame::OpenProgramKeys() {
  if (QWidget* open = context_.windows.Window(WindowSlot::ProgramKeys)) {
    open->raise();
    open->activateWindow();
    return;
  }
  (new ProgramKeysWindow(context_, transmit_, this))->show();
}

// The clipboard commands act on the control that has the focus.
void MainFrame::Clipboard(const char* slot) {
  if (QWidget* focus = QApplication::focusWidget()) {
    QMetaObject::invokeMethod(focus, slot);
  }
}

}  // namespace sonarch
