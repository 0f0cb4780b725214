#include "ui/displays/bar_display.h"

#include <QPainter>

#include "ui/displays/display_colours.h"
#include "ui/displays/display_line.h"
#include "ui/displays/pick_target.h"

namespace sonarch {
namespace {

constexpr int kColumns = 150;
constexpr int kColumnHeight = 55;
constexpr int kLineY = 56;

}  // namespace

BarDisplay::BarDisplay(UiContext& context, QWidget* parent)
    : SignalDisplay(context, "BarDisplay", QStringLiteral("Bar Display (output on bottom)"), true,
                    parent),
      columns_(MakePickColumns(kColumns)),
      line_(new DisplayLine(QStringLiteral("LINE"), RuleColour(), this)),
      strip_(ShiftStrip::Make(this)) {
  connect(strip_.left, &QToolButton::clicked, this, [this] { ShiftStart(layout_.span, false); });
  connect(strip_.right, &QToolButton::clicked, this, [this] { ShiftStart(layout_.span, true); });
  Open();
}

void BarDisplay::LayoutControls() {
  const int lineY = Units().Y(kLineY);
  PlaceColumns(columns_, width(), Units().Y(kColumnHeight));
  line_->setGeometry(0, lineY, width(), 1);
  strip_.Place(Units().X(2), lineY + 1, width(), height());
}

void BarDisplay::Relayout() {
  layout_ = BarLayout::For(width(), line_->y() - 2);
}

void BarDisplay::Paint(const DisplaySnapshot& snapshot, QImage& image) {
  const int start = ShownStart();
  QPainter painter(&image);
  painter.fillRect(image.rect(), BackgroundColour());
  const QColor trace = TraceColour();
  // Output bars stop below the double line, whatever their level.
  const int outputLimit = layout_.separatorY - 2;
  int x = 1;
  for (int a = 0; a < layout_.span; ++a, x += layout_.pitch) {
    const int bin = start + a;
    if (bin >= kBins) break;
    const int inputTop = layout_.InputTop(snapshot.BinLevel()[static_cast<std::size_t>(bin)]);
    painter.fillRect(x, inputTop, layout_.barWidth, layout_.baseline - inputTop, trace);
    const int outputTop = std::max(outputLimit, layout_.OutputTop(snapshot.OutputLevel(bin)));
    painter.fillRect(x, outputTop, layout_.barWidth, layout_.bottom - outputTop, trace);
  }
  painter.fillRect(0, layout_.separatorY - 4, image.width(), 2, SeparatorColour());
}

void BarDisplay::RefreshLabels() {
  LabelRange(strip_.freqs, columns_, layout_.span);
}

}  // namespace sonarch
