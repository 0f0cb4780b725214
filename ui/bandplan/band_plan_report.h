#pragma once

#include <QFont>
#include <QPainter>
#include <QPrinter>
#include <QString>
#include <vector>

#include "data/bandplan/band_graph.h"
#include "data/bandplan/band_report_layout.h"

namespace sonarch {

// The printed band plan, drawn in thousandths of an inch: a title, then for
// each band a header line with its name and a detail line per segment, the
// segment's box placed across the band and its frequencies beside or in it.
class BandPlanReport {
 public:
  static constexpr double kWidth = 8700;  // from the left rule to the right rule
  static constexpr double kTitleHeight = 450;
  static constexpr double kHeaderHeight = 330;
  static constexpr double kDetailHeight = 230;

  BandPlanReport(std::vector<GraphRow> rows, QString title);

  [[nodiscard]] const std::vector<GraphRow>& rows() const { return rows_; }
  // The place of row `row`'s box and texts on its line.
  [[nodiscard]] ReportLine LineOf(size_t row) const;

  // Splits the report into pages of `pageHeight` (no limit: one page).
  void Paginate(double pageHeight);
  [[nodiscard]] int PageCount() const { return static_cast<int>(pages_.size()); }
  [[nodiscard]] double PageHeight(int page) const;
  // Draws `page` with its top left corner at the painter's origin, one unit
  // being a thousandth of an inch.
  void PaintPage(QPainter& painter, int page) const;
  // Every page on `printer`, scaled down where the page is narrower.
  void Print(QPrinter& printer);

  [[nodiscard]] static QFont Font(bool bold = false);
  [[nodiscard]] static QColor ColourOf(int boxColor);

 private:
  struct Item {
    double top;
    bool header;
    size_t row;
  };
  void PaintHeader(QPainter& painter, double top, const QString& band) const;
  void PaintDetail(QPainter& painter, double top, size_t row) const;

  std::vector<GraphRow> rows_;
  QString title_;
  std::vector<std::vector<Item>> pages_;
};

}  // namespace sonarch
