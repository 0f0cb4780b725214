/*
 * Vertical scrolling spectrum. The constructor builds 150 pick columns, a rule line, the shift
 * strip and an orientation button, records the vertical setting and opens. LayoutControls places
 * the controls in dialog units, and Relayout derives layout_ from the width and the line's
 * position. Each Paint scrolls both halves up one row and writes a new bottom row: input bin
 * levels in the upper half and output levels in the lower half. Both rows start at ShownStart,
 * which RefreshLabels has just set through LabelRange.
 */
#include "ui/displays/vertical_frequency_display.h"

#include <cstring>

#include "data/startup/preserved_settings.h"
#include "ui/common/window_events.h"
#include "ui/displays/display_colours.h"
#include "ui/displays/display_line.h"
#include "ui/displays/level_colour.h"
#include "ui/displays/pick_target.h"

namespace sonarch {
namespace {

constexpr int kColumns = 150;
constexpr int kColumnHeight = 55;
constexpr int kLineY = 52;

// Moves rows [top, end) of the image up by one; the last row is then free.
void ScrollUp(QImage& image, int top, int end) {
  const auto bytes = static_cast<std::size_t>(image.bytesPerLine());
  for (int y = std::max(0, top); y + 1 < end && y + 1 < image.height(); ++y) {
    std::memcpy(image.scanLine(y), image.constScanLine(y + 1), bytes);
  }
}

}  // namespace

VerticalFrequencyDisplay::VerticalFrequencyDisplay(UiContext& context, QWidget* parent)
    : SignalDisplay(context, "VerticalFrequencyDisplay",
                    QStringLiteral("Frequency Display (output on bottom)"), true, parent),
      columns_(MakePickColumns(kColumns)),
      line_(new DisplayLine(QStringLiteral("LINE"), RuleColour(), this)),
      strip_(ShiftStrip::Make(this)),
      horizontal_(MakeDisplayButton(this, QStringLiteral("HORIZONTAL"), Qt::RightArrow,
                                    QStringLiteral("Display right to left"), false)) {
  connect(strip_.left, &QToolButton::clicked, this, [this] { ShiftStart(layout_.span, false); });
  connect(strip_.right, &QToolButton::clicked, this, [this] { ShiftStart(layout_.span, true); });
  connect(horizontal_, &QToolButton::clicked, this,
          [this] { Context().windows.Post(Client::MainFrame, kEventSwitchOrientation); });
  Context().Store(kVerticalFreqDisplaySetting, int64_t{1});
  Open();
}

void VerticalFrequencyDisplay::LayoutControls() {
  const int lineY = Units().Y(kLineY);
  PlaceColumns(columns_, width(), Units().Y(kColumnHeight));
  line_->setGeometry(0, lineY, width(), 1);
  // The button is 4 pixels wider than it is tall, and the strip starts 2 pixels to its right.
  const int button = height() - lineY - 3 + 4;
  horizontal_->setGeometry(Units().X(2), lineY + 2, button, height() - lineY - 3);
  strip_.Place(Units().X(2) + button + 2, lineY + 1, width(), height());
}

void VerticalFrequencyDisplay::Relayout() {
  // Reads the line's position, so it depends on LayoutControls having run first.
  layout_ = VerticalLayout::For(width(), line_->y() - 2);
}

void VerticalFrequencyDisplay::Paint(const DisplaySnapshot& snapshot, QImage& image) {
  ScrollUp(image, 0, layout_.upperEnd);
  ScrollUp(image, layout_.lowerTop, layout_.bottom);
  const int upperY = layout_.upperEnd - 1;
  // The lower row is clipped to the image when the layout reaches past it.
  const int lowerY = std::min(layout_.bottom, image.height()) - 1;
  auto* upper = reinterpret_cast<QRgb*>(image.scanLine(upperY));
  auto* lower = reinterpret_cast<QRgb*>(image.scanLine(lowerY));
  const int columns = std::min(layout_.span, image.width());
  for (int j = 0; j < columns; ++j) {
    const int bin = ShownStart() + j;
    // Columns past the last bin are left alone and keep their scrolled-up pixels.
    if (bin >= kBins) break;
    const float level = static_cast<float>(snapshot.BinLevel()[static_cast<std::size_t>(bin)]);
    upper[j] = LevelColour::For(level).Pixel();
    // The output level is divided by 0.9 before colouring, so 0.45 colours like 0.5.
    lower[j] = LevelColour::For(snapshot.OutputLevel(bin) / 0.9f).Pixel();
  }
}

void VerticalFrequencyDisplay::RefreshLabels() {
  LabelRange(strip_.freqs, columns_, layout_.span);
}

}  // namespace sonarch
