#include "ui/displays/frequency_display.h"

#include <cstring>

#include "data/startup/preserved_settings.h"
#include "ui/common/frequency_text.h"
#include "ui/common/numbered_event.h"
#include "ui/common/window_events.h"
#include "ui/displays/display_colours.h"
#include "ui/displays/display_line.h"
#include "ui/displays/display_range.h"
#include "ui/displays/level_colour.h"
#include "ui/displays/pick_target.h"
#include "ui/displays/shift_strip.h"

namespace sonarch {
namespace {

constexpr int kLineX = 16;       // dialog units from the left
constexpr int kRowsWidth = 13;   // the pick rows at the right edge
constexpr int kLabelWidth = 14;  // four characters

std::vector<int> RowNumbers(int first, int count) {
  std::vector<int> numbers;
  for (int i = 0; i < count; ++i) numbers.push_back(first + i);
  return numbers;
}

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setFont(QFont(QStringLiteral("Courier New"), 9));
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, Qt::white);
  label->setPalette(palette);
  return label;
}

// Places `rows` one above the other from `top` to `bottom` (exclusive).
void PlaceRows(const std::vector<PickTarget*>& rows, int x, int width, int top, int bottom) {
  const int count = static_cast<int>(rows.size());
  for (int k = 0; k < count; ++k) {
    const int y = top + k * (bottom - top) / count;
    const int next = top + (k + 1) * (bottom - top) / count;
    rows[static_cast<std::size_t>(k)]->setGeometry(x, y, width, std::max(1, next - y));
  }
}

// Moves the pixels of rows [top, bottom] one to the left within [left, right).
void ScrollLeft(QImage& image, int top, int bottom, int left, int right) {
  const auto count = static_cast<std::size_t>(right - left - 1);
  for (int y = std::max(0, top); y <= bottom && y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    std::memmove(line + left, line + left + 1, count * sizeof(QRgb));
  }
}

}  // namespace

FrequencyDisplay::FrequencyDisplay(UiContext& context, QWidget* parent)
    : SignalDisplay(context, "FrequencyDisplay",
                    QStringLiteral("Frequency Display (output on bottom)"), true, parent),
      upperRows_(MakePickTargets(QStringLiteral("POS:"), RowNumbers(0, kRowsPerHalf))),
      lowerRows_(
          MakePickTargets(QStringLiteral("POS:"), RowNumbers(kRowsPerHalf + 1, kRowsPerHalf))),
      top_(MakeLabel(this, QStringLiteral("TOP"), {})),
      to_(MakeLabel(this, {}, QStringLiteral("to"))),
      bottom_(MakeLabel(this, QStringLiteral("BOTTOM"), {})),
      hz_(MakeLabel(this, {}, QStringLiteral("Hz"))),
      line_(new DisplayLine(QStringLiteral("LINE"), RuleColour(), this)),
      line2_(new DisplayLine(QStringLiteral("LINE2"), RuleColour(), this)),
      line3_(new DisplayLine(QStringLiteral("LINE3"), RuleColour(), this)),
      plus_(MakeDisplayButton(this, QStringLiteral("PLUS"), Qt::UpArrow, {}, true)),
      minus_(MakeDisplayButton(this, QStringLiteral("MINUS"), Qt::DownArrow, {}, true)),
      vertical_(MakeDisplayButton(this, QStringLiteral("VERTICAL"), Qt::NoArrow,
                                  QStringLiteral("Display bottom to top"), false)) {
  plus_->setArrowType(Qt::NoArrow);
  plus_->setText(QStringLiteral("+"));
  minus_->setArrowType(Qt::NoArrow);
  minus_->setText(QStringLiteral("-"));
  vertical_->setArrowType(Qt::DownArrow);
  connect(plus_, &QToolButton::clicked, this, [this] { ShiftStart(layout_.span, true); });
  connect(minus_, &QToolButton::clicked, this, [this] { ShiftStart(layout_.span, false); });
  connect(vertical_, &QToolButton::clicked, this,
          [this] { Context().windows.Post(Client::MainFrame, kEventSwitchOrientation); });
  Context().Store(kVerticalFreqDisplaySetting, int64_t{0});
  Open();
}

void FrequencyDisplay::LayoutControls() {
  const DialogUnits& du = Units();
  const int lineX = du.X(kLineX);
  const int rowsX = width() - du.X(kRowsWidth + 1);
  const FrequencyLayout halves = FrequencyLayout::For(height(), 0, 0);
  line_->setGeometry(lineX, 0, 1, height());
  line3_->setGeometry(rowsX - 1, 0, 1, height());
  line2_->setGeometry(lineX, halves.mid - 3, rowsX - lineX, 1);
  PlaceRows(upperRows_, rowsX, width() - rowsX, 0, halves.upperBottom + 1);
  PlaceRows(lowerRows_, rowsX, width() - rowsX, halves.mid, halves.lowerBottom + 1);
  const int row = du.Y(8);
  const int labelWidth = du.X(kLabelWidth);
  top_->setGeometry(du.X(1), 0, labelWidth, row);
  to_->setGeometry(du.X(1), row, labelWidth, row);
  bottom_->setGeometry(du.X(1), 2 * row, labelWidth, row);
  hz_->setGeometry(du.X(1), 3 * row, labelWidth, row);
  const QSize button = du.Size(12, 9);
  plus_->setGeometry(QRect(du.Point(2, 35), button));
  minus_->setGeometry(QRect(du.Point(2, 45), button));
  vertical_->setGeometry(QRect(du.Point(2, 55), button));
}

void FrequencyDisplay::Relayout() {
  layout_ = FrequencyLayout::For(height(), line_->x() + 2, line3_->x() - 2);
}

void FrequencyDisplay::Paint(const DisplaySnapshot& snapshot, QImage& image) {
  const int x = layout_.right - 1;
  if (x <= layout_.left || x >= image.width()) return;
  ScrollLeft(image, 0, layout_.upperBottom, layout_.left, layout_.right);
  ScrollLeft(image, layout_.mid, layout_.lowerBottom, layout_.left, layout_.right);
  for (int j = 0; j < layout_.span; ++j) {
    const int bin = ShownStart() + j;
    if (bin >= kBins) break;  // a tall display ends at the last bin
    const int upperY = layout_.upperBottom - j;
    if (upperY >= 0) {
      const float level = static_cast<float>(snapshot.BinLevel()[static_cast<std::size_t>(bin)]);
      image.setPixel(x, upperY, LevelColour::For(level).Pixel());
    }
    const int lowerY = layout_.lowerBottom - j;
    if (lowerY >= layout_.mid) {
      image.setPixel(x, lowerY, LevelColour::For(snapshot.OutputLevel(bin) / 0.9f).Pixel());
    }
  }
}

void FrequencyDisplay::RefreshLabels() {
  const uint16_t start = LimitedStart(layout_.span);
  if (!RelabelNeeded(start, layout_.span)) return;
  const double binWidth = BinWidthHz();
  top_->setText(Text(WholeHz((start + layout_.span - 1) * binWidth)));
  bottom_->setText(Text(WholeHz(start * binWidth)));
  // Row i counts from the bottom row of each half upward.
  for (int i = 0; i < kRowsPerHalf; ++i) {
    const int bin = DisplayRange::PickBin(i, kRowsPerHalf, layout_.span, start);
    const QString tip = Text(GroupedHz(bin * binWidth));
    const auto fromTop = static_cast<std::size_t>(kRowsPerHalf - 1 - i);
    upperRows_[fromTop]->setToolTip(tip);
    lowerRows_[fromTop]->setToolTip(tip);
  }
}

}  // namespace sonarch
