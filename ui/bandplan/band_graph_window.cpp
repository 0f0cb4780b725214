#include "ui/bandplan/band_graph_window.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "data/startup/command_line.h"
#include "ui/common/control_tip.h"
#include "ui/common/window_keys.h"

namespace sonarch {
namespace {

constexpr std::string_view kHelpKeyword = "~Band Plan Graph";

bool EqualsAll(const std::string& value) {
  return EqualsNoCase(value, kAllEntries);
}

// The report on screen: its one long page scaled to the width at hand.
class ReportCanvas final : public QWidget {
 public:
  explicit ReportCanvas(const BandPlanReport& report) : report_(report) {
    setObjectName("GRAPHCANVAS");
    setMinimumWidth(640);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
  }
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override {
    return static_cast<int>(report_.PageHeight(0) * Scale(width)) + 2 * kMargin;
  }
  [[nodiscard]] QSize sizeHint() const override { return {800, heightForWidth(800)}; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    setMinimumHeight(heightForWidth(width()));
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.translate(kMargin, kMargin);
    const double scale = Scale(width());
    painter.scale(scale, scale);
    report_.PaintPage(painter, 0);
  }

 private:
  static constexpr int kMargin = 8;
  static double Scale(int width) { return (width - 2.0 * kMargin) / (BandPlanReport::kWidth + 1); }
  const BandPlanReport& report_;
};

QPushButton* Button(const QString& text, const char* name, const QString& tip) {
  auto* button = new QPushButton(text);
  button->setObjectName(name);
  SetTip(*button, tip);
  return button;
}

}  // namespace

BandGraphWindow::BandGraphWindow(UiContext& context, std::filesystem::path graphFile,
                                 const BandPlanFilter& filter, const std::string& planName,
                                 QWidget* parent)
    : QWidget(parent, Qt::Window),
      context_(context),
      graphFile_(std::move(graphFile)),
      printer_(QPrinter::HighResolution) {
  setObjectName("BandPlanGraph");
  setAttribute(Qt::WA_DeleteOnClose);
  std::vector<GraphRow> rows;
  if (TableStatus read = ReadBandGraph(graphFile_, filter, context.messages, rows); !read) {
    (void)context.messages.Show(kProgramErrorMessage, {}, read.message);
  }
  QString title = tr("Band Plan - %1").arg(QString::fromStdString(planName));
  if (!EqualsAll(filter.band))
    title += QStringLiteral(" - %1").arg(QString::fromStdString(filter.band));
  if (!EqualsAll(filter.opMode))
    title += QStringLiteral(" - %1").arg(QString::fromStdString(filter.opMode));
  setWindowTitle(title);
  report_ = std::make_unique<BandPlanReport>(std::move(rows), title);
  printer_.setDocName(title);
  printer_.setPageOrientation(QPageLayout::Portrait);

  auto* scroll = new QScrollArea;
  scroll->setObjectName("GRAPHAREA");
  SetTip(*scroll, tr("The band plan: each segment is a box scaled to its band"));
  scroll->setWidgetResizable(true);
  scroll->setWidget(new ReportCanvas(*report_));

  QPushButton* preview =
      Button(tr("Print Pre&view..."), "PREVIEW", tr("See the printed pages, then print them"));
  QPushButton* pdf =
      Button(tr("Save as P&DF..."), "SAVEPDF", tr("Save the printed pages as a PDF file"));
  QPushButton* close = Button(tr("&Close"), "CLOSE", tr("Close the graph"));
  connect(preview, &QPushButton::clicked, this, &BandGraphWindow::PrintPreview);
  connect(pdf, &QPushButton::clicked, this, &BandGraphWindow::AskAndSavePdf);
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (QPushButton* button : {preview, pdf, close}) buttons->addWidget(button);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(scroll, 1);
  layout->addLayout(buttons);
  resize(860, 600);
}

BandGraphWindow::~BandGraphWindow() {
  RemoveGraphFile();
}

QPrintPreviewDialog* BandGraphWindow::PrintPreview() {
  auto* dialog = new QPrintPreviewDialog(&printer_, this);
  dialog->setObjectName("PrintPreview");
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QPrintPreviewDialog::paintRequested, this,
          [this](QPrinter* printer) { report_->Print(*printer); });
  dialog->open();
  return dialog;
}

bool BandGraphWindow::SavePdf(const QString& file) {
  QPrinter pdf(QPrinter::HighResolution);
  pdf.setOutputFormat(QPrinter::PdfFormat);
  pdf.setOutputFileName(file);
  pdf.setDocName(windowTitle());
  pdf.setPageLayout(printer_.pageLayout());
  report_->Print(pdf);
  return QFileInfo(file).size() > 0;
}

void BandGraphWindow::AskAndSavePdf() {
  QString file = QFileDialog::getSaveFileName(this, tr("Save the Band Plan as PDF"),
                                              QString::fromStdString(context_.dataFolder.string()),
                                              tr("PDF Files (*.pdf)"));
  if (file.isEmpty()) return;
  if (!file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) file += QStringLiteral(".pdf");
  if (!SavePdf(file))
    (void)context_.messages.Show(kProgramErrorMessage, {}, "Cannot write " + file.toStdString());
}

void BandGraphWindow::RemoveGraphFile() {
  if (graphFile_.empty()) return;
  (void)DataTable::RemoveFile(graphFile_.string());
  graphFile_.clear();
}

bool BandGraphWindow::event(QEvent* event) {
  return TakeHelpShortcutOverride(*event) || QWidget::event(event);
}

void BandGraphWindow::keyPressEvent(QKeyEvent* event) {
  if (!TakeToolWindowKey(*event, kHelpKeyword, context_.windows)) QWidget::keyPressEvent(event);
}

void BandGraphWindow::closeEvent(QCloseEvent* event) {
  RemoveGraphFile();
  QWidget::closeEvent(event);
}

}  // namespace sonarch
