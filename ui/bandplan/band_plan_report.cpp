#include "ui/bandplan/band_plan_report.h"

#include <QFontMetricsF>
#include <algorithm>
#include <limits>

#include "data/startup/command_line.h"

namespace sonarch {
namespace {

constexpr int kTextHeight = 110;     // about 8 points
constexpr double kThinnestBox = 12;  // a segment on one frequency still shows
constexpr int kOpModeCharacters = 30;

QString Frequency(double frequency) {
  return QString::number(frequency, 'f', 3);
}

// The baseline that centres text of the report's font in a line.
double Baseline(double top, double height) {
  const QFontMetricsF metrics(BandPlanReport::Font());
  return top + (height + metrics.ascent() - metrics.descent()) / 2;
}

}  // namespace

BandPlanReport::BandPlanReport(std::vector<GraphRow> rows, QString title)
    : rows_(std::move(rows)), title_(std::move(title)) {
  Paginate(std::numeric_limits<double>::infinity());
}

QFont BandPlanReport::Font(bool bold) {
  QFont font(QStringLiteral("Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(kTextHeight);
  font.setBold(bold);
  return font;
}

QColor BandPlanReport::ColourOf(int boxColor) {
  const Rgb rgb = BoxColour(boxColor);
  return {rgb.red, rgb.green, rgb.blue};
}

ReportLine BandPlanReport::LineOf(size_t row) const {
  const QFontMetricsF metrics(Font());
  const GraphRow& graphRow = rows_.at(row);
  return LayOutReportLine(graphRow.startPercent, graphRow.stopPercent,
                          metrics.horizontalAdvance(Frequency(graphRow.segment.stopFreq)));
}

void BandPlanReport::Paginate(double pageHeight) {
  pages_.assign(1, {});
  double top = kTitleHeight;
  for (size_t row = 0; row < rows_.size(); ++row) {
    const bool opensBand =
        row == 0 || !EqualsNoCase(rows_[row - 1].segment.band, rows_[row].segment.band);
    // A band's header stays on the page of its first line.
    const double needed = (opensBand ? kHeaderHeight : 0) + kDetailHeight;
    if (top + needed > pageHeight && !pages_.back().empty()) {
      pages_.emplace_back();
      top = kTitleHeight;
    }
    if (opensBand || pages_.back().empty()) {
      pages_.back().push_back({top, true, row});
      top += kHeaderHeight;
    }
    pages_.back().push_back({top, false, row});
    top += kDetailHeight;
  }
}

double BandPlanReport::PageHeight(int page) const {
  const std::vector<Item>& items = pages_.at(static_cast<size_t>(page));
  if (items.empty()) return kTitleHeight;
  return items.back().top + kDetailHeight;
}

void BandPlanReport::PaintPage(QPainter& painter, int page) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  QFont title = Font(true);
  title.setPixelSize(kTextHeight * 3 / 2);
  painter.setFont(title);
  painter.setPen(Qt::black);
  QString heading = title_;
  if (pages_.size() > 1) heading += QStringLiteral("  (%1/%2)").arg(page + 1).arg(pages_.size());
  painter.drawText(QRectF(0, 0, kWidth, kTitleHeight * 0.8), Qt::AlignLeft | Qt::AlignVCenter,
                   heading);
  for (const Item& item : pages_.at(static_cast<size_t>(page))) {
    if (item.header) {
      PaintHeader(painter, item.top, QString::fromStdString(rows_[item.row].segment.band));
    } else {
      PaintDetail(painter, item.top, item.row);
    }
  }
  painter.restore();
}

void BandPlanReport::PaintHeader(QPainter& painter, double top, const QString& band) const {
  painter.setPen(QPen(Qt::black, 0));
  painter.fillRect(QRectF(0, top + 40, kWidth, kHeaderHeight - 40), QColor(230, 230, 230));
  painter.drawRect(QRectF(0, top + 40, kWidth, kHeaderHeight - 40));
  painter.setFont(Font(true));
  painter.drawText(QPointF(ReportLine::kBoxLeft, Baseline(top + 40, kHeaderHeight - 40)), band);
}

void BandPlanReport::PaintDetail(QPainter& painter, double top, size_t row) const {
  const GraphRow& graphRow = rows_[row];
  const ReportLine line = LineOf(row);
  const QColor colour = ColourOf(graphRow.boxColor);
  painter.setPen(QPen(Qt::black, 0));
  painter.drawLine(QPointF(0, top), QPointF(0, top + kDetailHeight));
  painter.drawLine(QPointF(kWidth, top), QPointF(kWidth, top + kDetailHeight));
  painter.drawLine(QPointF(ReportLine::kOpModeLeft - 60, top),
                   QPointF(ReportLine::kOpModeLeft - 60, top + kDetailHeight));

  QRectF box(line.boxLeft, top + 25, line.boxWidth, kDetailHeight - 50);
  box = box.normalized();
  if (box.width() < kThinnestBox) box.setWidth(kThinnestBox);
  painter.fillRect(box, colour);
  painter.setPen(QPen(colour, 0));
  painter.drawRect(box);

  painter.setFont(Font());
  const double baseline = Baseline(top, kDetailHeight);
  painter.setPen(line.textsInside ? QColor(Qt::white) : colour);
  painter.drawText(QPointF(line.startText, baseline), Frequency(graphRow.segment.startFreq));
  painter.drawText(QPointF(line.dash, baseline), QStringLiteral("-"));
  painter.drawText(QPointF(line.stopText, baseline), Frequency(graphRow.segment.stopFreq));
  painter.setPen(Qt::black);
  painter.drawText(QPointF(ReportLine::kOpModeLeft, baseline),
                   QString::fromStdString(graphRow.segment.opMode).left(kOpModeCharacters));
}

void BandPlanReport::Print(QPrinter& printer) {
  const QRectF area = printer.pageRect(QPrinter::DevicePixel);
  const double perUnit = printer.resolution() / 1000.0;
  const double fit = std::min(1.0, area.width() / perUnit / (kWidth + 20));
  const double scale = perUnit * fit;
  Paginate(area.height() / scale);
  QPainter painter(&printer);
  for (int page = 0; page < PageCount(); ++page) {
    if (page > 0) printer.newPage();
    painter.save();
    painter.scale(scale, scale);
    painter.translate(10, 0);
    PaintPage(painter, page);
    painter.restore();
  }
  painter.end();
  Paginate(std::numeric_limits<double>::infinity());
}

}  // namespace sonarch
