#include "ui/diagnostics/diagnostics_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QFontDatabase>
#include <QGridLayout>
#include <QInputDevice>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>

#include "data/startup/startup_sequence.h"
#include "data/upgrade/recovery_records.h"
#include "data/upgrade/upgrade_log.h"
#include "maintenance/self_test_script.h"
#include "ui/common/control_tip.h"
#include "ui/common/dialog_units.h"
#include "ui/common/help_window.h"
#include "ui/common/qt_text.h"
#include "ui/common/window_keys.h"
#include "ui/diagnostics/support_message.h"

namespace sonarch {
namespace {

// System information programs of the common desktops, the first installed
// one wins.
constexpr const char* kSystemInformation[] = {"hardinfo", "kinfocenter", "lshw-gtk"};

bool HasContent(const std::filesystem::path& file) {
  std::error_code error;
  return std::filesystem::is_regular_file(file, error) &&
         std::filesystem::file_size(file, error) > 0;
}

// The tool ships beside the program; a build keeps it in its own folder,
// and otherwise the shell finds it on the PATH when the script runs.
std::filesystem::path LockProbeProgram() {
  const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/LockProbe32");
  if (QFile::exists(beside)) return beside.toStdString();
  const QString found = QStandardPaths::findExecutable(QStringLiteral("LockProbe32"));
  return (found.isEmpty() ? QStringLiteral("LockProbe32") : found).toStdString();
}

}  // namespace

QString MainWindowTitle(const QWidget* frame) {
  return frame != nullptr ? frame->window()->windowTitle() : Text(StartupSequence::kProductName);
}

DiagnosticsWindow::DiagnosticsWindow(UiContext& context, std::function<void()> checkForUpdate,
                                     QWidget* parent)
    : QDialog(parent),
      context_(context),
      checkForUpdate_(std::move(checkForUpdate)),
      report_(new QPlainTextEdit) {
  setObjectName(Text(kProcedure));
  setWindowTitle(tr("Diagnostics Info"));
  setAttribute(Qt::WA_DeleteOnClose);
  HelpWindow::SetTopic(*this, kHelpKeyword);

  report_->setObjectName("COMPINFO");
  report_->setReadOnly(true);
  report_->setLineWrapMode(QPlainTextEdit::NoWrap);
  report_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  SetTip(*report_, tr("Information about this computer (CompInfo.txt)"));

  upgradeLog_ = MakeButton("UPGRADELOG", tr("&Upgrade.Log"),
                           tr("Open the log of the data file upgrades and repairs"));
  connect(upgradeLog_, &QPushButton::clicked, this, [this] { OpenFile(UpgradeLog::kFileName); });
  autoRepair_ = MakeButton("AUTOREPAIR", tr("&AutoRepair.INI"),
                           tr("Open the records kept for repairing data files"));
  connect(autoRepair_, &QPushButton::clicked, this,
          [this] { OpenFile(RecoveryRecords::kFileName); });
  QPushButton* email = MakeButton("EMAIL", tr("&Email Author"),
                                  tr("Send this diagnostic information to the program's author"));
  connect(email, &QPushButton::clicked, this,
          [this] { SupportMessage::Send(context_, MainWindowTitle(parentWidget()), true); });
  QPushButton* update = MakeButton("WEBUPDATES", tr("&Web Updates ?"),
                                   tr("Check the internet for a software update"));
  connect(update, &QPushButton::clicked, this, [this] {
    if (checkForUpdate_) checkForUpdate_();
    Refresh();
  });
  advanced_ = MakeButton("ADVANCED", tr("&Advanced"), {});
  connect(advanced_, &QPushButton::clicked, this, &DiagnosticsWindow::StartSystemInformation);
  QPushButton* done = MakeButton("DONE", tr("&Done"), tr("Close this window"));
  done->setDefault(true);
  connect(done, &QPushButton::clicked, this, &QDialog::close);

  const QString program = SystemInformationProgram();
  advanced_->setEnabled(!program.isEmpty());
  SetTip(*advanced_, program.isEmpty()
                         ? tr("No system information program (hardinfo, kinfocenter or "
                              "lshw-gtk) is installed")
                         : tr("Show this computer's system information (%1)").arg(program));

  auto* layout = new QGridLayout(this);
  layout->addWidget(report_, 0, 0, 1, 6);
  int column = 0;
  for (QPushButton* button : {upgradeLog_, autoRepair_, email, update, advanced_, done})
    layout->addWidget(button, 1, column++);
  resize(DialogUnits(font()).Size(421, 283));
  Refresh();
}

QPushButton* DiagnosticsWindow::MakeButton(const char* name, const QString& text,
                                           const QString& tip) {
  auto* button = new QPushButton(text);
  button->setObjectName(QString::fromUtf8(name));
  button->setAutoDefault(false);
  if (!tip.isEmpty()) SetTip(*button, tip);
  return button;
}

ReportInputs DiagnosticsWindow::ReportInputsFor(const UiContext& context, const QWidget* near) {
  const QScreen* screen = near != nullptr && near->screen() != nullptr
                              ? near->screen()
                              : QGuiApplication::primaryScreen();
  ReportInputs inputs;
  if (screen != nullptr) {
    const QSize size = screen->size() * screen->devicePixelRatio();
    inputs.screenResolution = QStringLiteral("%1 x %2, %3 bits per pixel")
                                  .arg(size.width())
                                  .arg(size.height())
                                  .arg(screen->depth())
                                  .toStdString();
  }
  inputs.mousePresent = false;
  for (const QInputDevice* device : QInputDevice::devices()) {
    inputs.mousePresent |= device->type() == QInputDevice::DeviceType::Mouse ||
                           device->type() == QInputDevice::DeviceType::TouchPad;
  }
  inputs.generatingProgram = std::string(StartupSequence::kProductName) + " " +
                             std::string(StartupSequence::kProductVersion);
  inputs.directories = {
      context.dataFolder, QCoreApplication::applicationDirPath().toStdString(),
      QStandardPaths::writableLocation(QStandardPaths::TempLocation).toStdString()};
  for (const std::filesystem::path& folder : TableFolders(context.dataFolder, context.settings)) {
    if (std::ranges::find(inputs.directories, folder) == inputs.directories.end())
      inputs.directories.push_back(folder);
  }
  return inputs;
}

QString DiagnosticsWindow::SystemInformationProgram() {
  for (const char* program : kSystemInformation) {
    if (!QStandardPaths::findExecutable(QString::fromUtf8(program)).isEmpty())
      return QString::fromUtf8(program);
  }
  return {};
}

void DiagnosticsWindow::Refresh() {
  const std::filesystem::path& folder = context_.dataFolder;
  const std::filesystem::path report = folder / ComputerReport::kFileName;
  std::error_code error;
  std::filesystem::remove(report, error);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (!SelfTestScript::Write(folder, LockProbeProgram(), TableFolders(folder, context_.settings))) {
    context_.messages.Log("The self-test script could not be written to " + folder.string());
  }
  const ReportInputs inputs = ReportInputsFor(context_, this);
  if (!ComputerReport::Write(report, inputs)) {
    context_.messages.Log("The computer report could not be written to " + report.string());
  }
  QApplication::restoreOverrideCursor();
  QFile file(QString::fromStdString(report.string()));
  report_->setPlainText(file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll())
                                                       : QString());
  upgradeLog_->setEnabled(HasContent(folder / UpgradeLog::kFileName));
  autoRepair_->setEnabled(HasContent(folder / RecoveryRecords::kFileName));
}

void DiagnosticsWindow::OpenFile(std::string_view name) {
  QDesktopServices::openUrl(
      QUrl::fromLocalFile(QString::fromStdString((context_.dataFolder / name).string())));
}

void DiagnosticsWindow::StartSystemInformation() {
  const QString program = SystemInformationProgram();
  if (!program.isEmpty() && QProcess::startDetached(program, {})) close();
}

bool DiagnosticsWindow::event(QEvent* event) {
  return TakeHelpShortcutOverride(*event) || QDialog::event(event);
}

void DiagnosticsWindow::keyPressEvent(QKeyEvent* event) {
  if (!TakeToolWindowKey(*event, kHelpKeyword, context_.windows)) QDialog::keyPressEvent(event);
}

void DiagnosticsWindow::closeEvent(QCloseEvent* event) {
  std::error_code error;
  std::filesystem::remove(context_.dataFolder / ComputerReport::kFileName, error);
  QDialog::closeEvent(event);
}

DiagnosticsWindow* OpenDiagnosticsWindow(UiContext& context, std::function<void()> checkForUpdate,
                                         QWidget* frame) {
  auto* open = frame->findChild<DiagnosticsWindow*>(QString(), Qt::FindDirectChildrenOnly);
  if (open == nullptr) open = new DiagnosticsWindow(context, std::move(checkForUpdate), frame);
  open->show();
  open->raise();
  open->activateWindow();
  return open;
}

}  // namespace sonarch
