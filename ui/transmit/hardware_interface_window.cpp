#include "ui/transmit/hardware_interface_window.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "ui/common/control_tip.h"
#include "ui/common/help_window.h"
#include "ui/common/window_keys.h"
#include "ui/common/window_placement.h"
#include "ui/transmit/frame_transmit.h"

namespace sonarch {
HardwareInterfaceWindow::HardwareInterfaceWindow(UiContext& context, SerialPorts& opener,
                                                 std::vector<std::string> ports, QWidget* parent)
    : QDialog(parent),
      context_(context),
      opener_(opener),
      port_(new QComboBox),
      problem_(new QLabel) {
  setObjectName(QString::fromUtf8(kProcedure.data(), kProcedure.size()));
  setWindowTitle(tr("Hardware Interface Selection"));
  setAttribute(Qt::WA_DeleteOnClose);
  HelpWindow::SetTopic(*this, kHelpKeyword);
  context_.windows.Fill(WindowSlot::HardwareInterface, this);

  const std::string stored = StoredPttDevice(context_.settings);
  if (!stored.empty() && std::ranges::find(ports, stored) == ports.end()) ports.push_back(stored);
  port_->setObjectName("PORT");
  SetTip(*port_, tr("Serial port that keys the transmitter (RTS)"));
  port_->addItem(tr("None"), QString());
  for (const std::string& device : ports) {
    const QString path = QString::fromStdString(device);
    port_->addItem(path, path);
  }
  port_->setCurrentIndex(std::max(0, port_->findData(QString::fromStdString(stored))));
  port_->setSizeAdjustPolicy(QComboBox::AdjustToContents);

  auto* prompt = new QLabel(tr("&Serial Port"));
  prompt->setBuddy(port_);
  problem_->setObjectName("PROBLEM");
  problem_->setWordWrap(true);
  problem_->setStyleSheet(QStringLiteral("color: darkred"));
  problem_->hide();

  auto* ok = new QPushButton(tr("&OK"));
  ok->setObjectName("OK");
  SetTip(*ok, tr("Close window and save settings"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &HardwareInterfaceWindow::Save);
  auto* help = new QPushButton(tr("&Help"));
  help->setObjectName("HELP");
  SetTip(*help, tr("Help on the hardware interface"));
  connect(help, &QPushButton::clicked, this, [] { HelpWindow::ShowTopic(kHelpKeyword); });

  auto* layout = new QGridLayout(this);
  layout->addWidget(prompt, 0, 0);
  layout->addWidget(port_, 0, 1, 1, 2);
  layout->addWidget(problem_, 1, 0, 1, 3);
  layout->addWidget(ok, 2, 1);
  layout->addWidget(help, 2, 2);
  layout->setColumnStretch(1, 1);
  (void)WindowPlacement(IniFile(context_.dataFolder / kWindowPositionsFile))
      .Restore(*this, kProcedure);
}

HardwareInterfaceWindow::~HardwareInterfaceWindow() {
  if (context_.windows.Window(WindowSlot::HardwareInterface) == this)
    context_.windows.Clear(WindowSlot::HardwareInterface);
}

// None is stored as it is; a port only once it has opened, else the beep
// and the reason, and the choice stays open.
void HardwareInterfaceWindow::Save() {
  const std::string device = port_->currentData().toString().toStdString();
  if (!device.empty()) {
    if (const std::string why = TestOpenPort(opener_, device); !why.empty()) {
      QApplication::beep();
      problem_->setText(QString::fromStdString(why));
      problem_->show();
      adjustSize();
      port_->setFocus();
      return;
    }
  }
  if (context_.settings.Set("ComPort", device)) (void)context_.settings.Save();
  close();
}

bool HardwareInterfaceWindow::event(QEvent* event) {
  return TakeHelpShortcutOverride(*event) || QDialog::event(event);
}

void HardwareInterfaceWindow::keyPressEvent(QKeyEvent* event) {
  if (!TakeToolWindowKey(*event, kHelpKeyword, context_.windows)) QDialog::keyPressEvent(event);
}

void HardwareInterfaceWindow::closeEvent(QCloseEvent* event) {
  (void)WindowPlacement(IniFile(context_.dataFolder / kWindowPositionsFile))
      .Save(*this, kProcedure);
  context_.windows.Clear(WindowSlot::HardwareInterface);
  QDialog::closeEvent(event);
}

}  // namespace sonarch
