/*
 * Paints the oscilloscope or the envelope display; the public constructor selects the oscilloscope
 * under procedure "WaveDisplay". Each Paint clears the whole image, so nothing scrolls. It then
 * draws the input around upperCentre and the output around lowerCentre, and finally the separator
 * bar 10 pixels above separatorY, where LayoutControls also puts line1_. Relayout sizes both
 * polygons, and the paint routines fill them by index. Refresh calls Relayout whenever the image
 * is rebuilt, so the sizes match the current layout.
 */
#include "ui/displays/wave_display.h"

#include <QPainter>

#include "ui/displays/display_colours.h"
#include "ui/displays/display_line.h"

namespace sonarch {

WaveDisplay::WaveDisplay(UiContext& context, QWidget* parent)
    : WaveDisplay(context, "WaveDisplay", QStringLiteral("Wave Display (output on bottom)"), false,
                  parent) {}

WaveDisplay::WaveDisplay(UiContext& context, std::string procedure, const QString& title,
                         bool envelope, QWidget* parent)
    : SignalDisplay(context, std::move(procedure), title, false, parent),
      envelope_(envelope),
      line1_(new DisplayLine(QStringLiteral("LINE1"), SeparatorColour(), this)) {
  Open();
}

void WaveDisplay::LayoutControls() {
  const TraceLayout layout = TraceLayout::For(width(), height());
  // Computes its own layout, because layout_ is only set in Relayout, which runs later.
  line1_->setGeometry(0, layout.separatorY - 10, width(), 2);
}

void WaveDisplay::Relayout() {
  layout_ = TraceLayout::For(width(), height());
  // The wave uses one point per step, rounded up: a 512-sample block with step 3 gives 171 points.
  // The envelope needs each point twice, once out and once back.
  const int points =
      envelope_ ? 2 * layout_.Points() : (kBlockSize + layout_.step - 1) / layout_.step;
  upper_.resize(points);
  lower_.resize(points);
}

void WaveDisplay::Paint(const DisplaySnapshot& snapshot, QImage& image) {
  QPainter painter(&image);
  painter.fillRect(image.rect(), BackgroundColour());
  if (envelope_) {
    PaintEnvelope(snapshot, painter, image.width());
  } else {
    PaintWave(snapshot, painter, image.width());
  }
  painter.fillRect(0, layout_.separatorY - 10, image.width(), 2, SeparatorColour());
}

void WaveDisplay::PaintWave(const DisplaySnapshot& snapshot, QPainter& painter, int width) {
  int point = 0;
  // The loop makes exactly as many points as Relayout's rounded-up count, so point stays in range.
  for (int n = 0; n < kBlockSize; n += layout_.step, ++point) {
    const int x = TraceLayout::X(n, width);
    const auto index = static_cast<std::size_t>(n);
    upper_[point] = QPoint(x, layout_.Y(snapshot.Input()[index], layout_.upperCentre));
    lower_[point] = QPoint(x, layout_.Y(snapshot.Output()[index], layout_.lowerCentre));
  }
  painter.setPen(TraceColour());
  painter.drawPolyline(upper_);
  painter.drawPolyline(lower_);
}

// Consecutive samples spread over the width: out along the top edge
// (centre + v) and back along the mirrored edge (centre - v).
void WaveDisplay::PaintEnvelope(const DisplaySnapshot& snapshot, QPainter& painter, int width) {
  // Sample j is placed at x for j times step. The mirrored point goes at index 2 * points - 1 - j,
  // so with 4 points, j 0 pairs with index 7.
  const int points = layout_.Points();
  for (int j = 0; j < points; ++j) {
    const int x = TraceLayout::X(j * layout_.step, width);
    const auto index = static_cast<std::size_t>(j);
    const int in = layout_.Offset(snapshot.Input()[index]);
    const int out = layout_.Offset(snapshot.Output()[index]);
    const int back = 2 * points - 1 - j;
    upper_[j] = QPoint(x, layout_.upperCentre + in);
    upper_[back] = QPoint(x, layout_.upperCentre - in);
    lower_[j] = QPoint(x, layout_.lowerCentre + out);
    lower_[back] = QPoint(x, layout_.lowerCentre - out);
  }
  painter.setPen(TraceColour());
  painter.setBrush(TraceColour());
  painter.drawPolygon(upper_, Qt::WindingFill);
  painter.drawPolygon(lower_, Qt::WindingFill);
}

}  // namespace sonarch
