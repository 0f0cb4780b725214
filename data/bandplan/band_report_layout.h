#pragma once

namespace sonarch {

// Where the printed band plan puts each part of a detail line, in
// thousandths of an inch from the line's left edge.
struct ReportLine {
  static constexpr double kBoxLeft = 100;    // the box at 0 %
  static constexpr double kBoxWidth = 6530;  // the box from 0 % to 100 %
  static constexpr double kOpModeLeft = 6708;
  static constexpr double kStartText = 116;  // the texts, from a box's left edge
  static constexpr double kDash = 800;
  static constexpr double kStopText = 1042;

  double boxLeft = 0;
  double boxWidth = 0;
  double startText = 0;
  double dash = 0;
  double stopText = 0;
  bool textsInside = false;  // drawn in white on the box, else in its colour beside it
};

// The line of a segment whose box spans [startPercent, stopPercent] of its
// band, given the printed width of its stop frequency. The texts go inside
// a box wide enough for them, otherwise right of it, or left of it when
// they would run past the band's right end.
[[nodiscard]] ReportLine LayOutReportLine(double startPercent, double stopPercent,
                                          double stopTextWidth);

}  // namespace sonarch
