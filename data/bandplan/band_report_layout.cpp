#include "data/bandplan/band_report_layout.h"

namespace sonarch {

ReportLine LayOutReportLine(double startPercent, double stopPercent, double stopTextWidth) {
  using L = ReportLine;
  ReportLine line;
  line.boxLeft = L::kBoxLeft + startPercent * L::kBoxWidth / 100;
  line.boxWidth = (stopPercent - startPercent) * L::kBoxWidth / 100;
  line.textsInside = line.boxWidth > L::kStopText - L::kBoxLeft / 2 + stopTextWidth;
  if (line.textsInside) {
    line.startText = line.boxLeft + (L::kStartText - L::kBoxLeft);
  } else if (line.boxLeft + line.boxWidth + stopTextWidth + L::kStopText <
             L::kBoxLeft + L::kBoxWidth) {
    line.startText = line.boxLeft + line.boxWidth + L::kStartText;
  } else {
    line.startText = line.boxLeft - (L::kStopText - L::kBoxLeft) - stopTextWidth;
  }
  line.dash = line.startText + (L::kDash - L::kBoxLeft);
  line.stopText = line.startText + (L::kStopText - L::kBoxLeft);
  return line;
}

}  // namespace sonarch
