#pragma once

#include <QPrintPreviewDialog>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <string>

#include "data/bandplan/band_plan_file.h"
#include "ui/bandplan/band_plan_report.h"
#include "ui/common/ui_context.h"

namespace sonarch {

// The graphical band plan of the rows in "Graph.tmp": drawn in the window,
// and printed or saved as PDF from its print preview. The graph file goes
// when the window closes.
class BandGraphWindow final : public QWidget {
  Q_OBJECT

 public:
  BandGraphWindow(UiContext& context, std::filesystem::path graphFile, const BandPlanFilter& filter,
                  const std::string& planName, QWidget* parent);
  ~BandGraphWindow() override;

  [[nodiscard]] const BandPlanReport& report() const { return *report_; }

  // The print preview, open beside the window; it closes with it.
  QPrintPreviewDialog* PrintPreview();
  // Prints the report to a PDF file; false when it cannot be written.
  bool SavePdf(const QString& file);

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void AskAndSavePdf();
  void RemoveGraphFile();

  UiContext& context_;
  std::filesystem::path graphFile_;
  std::unique_ptr<BandPlanReport> report_;
  QPrinter printer_;
};

}  // namespace sonarch
