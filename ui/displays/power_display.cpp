#include "ui/displays/power_display.h"

#include <QPainter>

#include "ui/common/frequency_text.h"
#include "ui/displays/display_colours.h"
#include "ui/displays/display_range.h"
#include "ui/displays/pick_target.h"

namespace sonarch {
namespace {

constexpr int kColumns = 150;
constexpr int kColumnHeight = 65;

}  // namespace

PowerDisplay::PowerDisplay(UiContext& context, QWidget* parent)
    : SignalDisplay(context, "PowerDisplay", QStringLiteral("Power Display (output on bottom)"),
                    true, parent),
      columns_(MakePickColumns(kColumns)) {
  Open();
}

void PowerDisplay::LayoutControls() {
  PlaceColumns(columns_, width(), Units().Y(kColumnHeight));
}

void PowerDisplay::Relayout() {
  layout_ = PowerLayout::For(height(), Snapshot().SampleRate());
  upper_.resize(layout_.count);
  lower_.resize(layout_.count);
}

void PowerDisplay::Paint(const DisplaySnapshot& snapshot, QImage& image) {
  if (PowerLayout::BinCount(snapshot.SampleRate()) != layout_.count) Relayout();
  for (int i = 0; i < layout_.count; ++i) {
    const int x = layout_.X(i, image.width());
    upper_[i] = QPoint(x, layout_.InputY(snapshot.BinLevel()[static_cast<std::size_t>(i)]));
    lower_[i] = QPoint(x, layout_.OutputY(snapshot.OutputLevel(i)));
  }
  QPainter painter(&image);
  painter.fillRect(image.rect(), BackgroundColour());
  painter.setPen(TraceColour());
  painter.drawPolyline(upper_);
  painter.drawPolyline(lower_);
  painter.fillRect(0, layout_.separatorY - 10, image.width(), 2, SeparatorColour());
}

void PowerDisplay::RefreshLabels() {
  // The power display always starts at bin 0; only the sample rate moves it.
  const int count = PowerLayout::BinCount(Snapshot().SampleRate());
  if (!RelabelNeeded(0, count)) return;
  const double binWidth = BinWidthHz();
  for (int i = 0; i < kColumns; ++i) {
    const int bin = DisplayRange::PickBin(i, kColumns, count, 0);
    columns_[static_cast<std::size_t>(i)]->setToolTip(Text(GroupedHz(bin * binWidth)));
  }
}

}  // namespace sonarch
