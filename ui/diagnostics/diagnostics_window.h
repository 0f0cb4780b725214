#pragma once

#include <QDialog>
#include <functional>
#include <string_view>

#include "maintenance/computer_report.h"
#include "ui/common/ui_context.h"

class QPlainTextEdit;
class QPushButton;

namespace sonarch {

// "Diagnostics Info": the computer report, the self-test script beside it,
// the upgrade log and the recovery records, the support message, the update
// check and the desktop's own system information. The report lives only
// while the window is open.
class DiagnosticsWindow final : public QDialog {
  Q_OBJECT

 public:
  static constexpr const char* kHelpKeyword = "~Diagnostics Info";
  static constexpr std::string_view kProcedure = "Diagnostics";

  // `checkForUpdate` runs the interactive update check.
  DiagnosticsWindow(UiContext& context, std::function<void()> checkForUpdate,
                    QWidget* parent = nullptr);

  // What the report takes from the windows: the screen `near` is on, the
  // pointer, the program and the folders in use.
  [[nodiscard]] static ReportInputs ReportInputsFor(const UiContext& context, const QWidget* near);
  // The desktop's system information program, or empty when none is installed.
  [[nodiscard]] static QString SystemInformationProgram();

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QPushButton* MakeButton(const char* name, const QString& text, const QString& tip);
  // Writes the self-test script and the report, shows the report and
  // enables the file buttons by what is there.
  void Refresh();
  void OpenFile(std::string_view name);
  void StartSystemInformation();

  UiContext& context_;
  std::function<void()> checkForUpdate_;
  QPlainTextEdit* report_;
  QPushButton* upgradeLog_ = nullptr;
  QPushButton* autoRepair_ = nullptr;
  QPushButton* advanced_ = nullptr;
};

// The title of the main window `frame` belongs to, which names the program in
// support messages.
[[nodiscard]] QString MainWindowTitle(const QWidget* frame);

// Opens the diagnostics window over `frame`, or brings the open one forward.
DiagnosticsWindow* OpenDiagnosticsWindow(UiContext& context, std::function<void()> checkForUpdate,
                                         QWidget* frame);

}  // namespace sonarch
