#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <functional>
#include <string_view>

#include "data/upgrade/file_maintenance.h"
#include "ui/common/ui_context.h"

namespace sonarch {

// Checks every table file through the upgrade under "Please be patient...",
// then opens the file maintenance window until the operator closes it; with
// "/Upgrade" or "/Upgrade=name" on the command line and every check passed,
// the window stays closed. `openDiagnostics` opens the diagnostics window.
void RunFileMaintenance(UiContext& context, UpgradeServices& services,
                        std::function<void()> openDiagnostics);

// "File Maintenance": the table files with their record counts and disk
// names; the operator tags some and runs an operation on each of them in
// list order, under a progress window that names the file, the action and
// how many files are left.
class FileMaintenanceWindow final : public QDialog {
  Q_OBJECT

 public:
  static constexpr std::string_view kHelpKeyword = "~File Maintenance";

  FileMaintenanceWindow(FileMaintenance& files, UiContext& context,
                        std::function<void()> openDiagnostics, QWidget* parent = nullptr);

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Fill();
  void ShowEntry(size_t index);
  void Toggle(QTreeWidgetItem* item);
  void Perform(MaintenanceAction action);
  void Diagnostics();
  void SetControlsEnabled(bool enabled);
  [[nodiscard]] QTreeWidgetItem* ItemOf(size_t index) const;

  FileMaintenance& files_;
  UiContext& context_;
  std::function<void()> openDiagnostics_;
  QTreeWidget* list_;
  QWidget* progress_;
  QLabel* currentFile_;
  QLabel* action_;
  QLabel* filesLeft_;
};

}  // namespace sonarch
