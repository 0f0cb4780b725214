#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

#include "data/upgrade/table_version_manager.h"

namespace sonarch {

// Shows a long file operation (a conversion, an import, a repair) step by
// step with its percentage; Cancel stops a conversion at its next record.
// It lives on the thread that runs the operation, so it lets the events
// through at every report.
class UpgradeProgressWindow final : public QWidget, public UpgradeProgress {
 public:
  UpgradeProgressWindow();

  void Begin(std::string_view title) override;
  void Step(std::string_view text) override;
  void Percent(int percent) override;
  [[nodiscard]] bool Cancelled() override;
  void End() override;

 private:
  QLabel* step_;
  QProgressBar* bar_;
  QPushButton* cancel_;
  bool cancelled_ = false;
};

}  // namespace sonarch
