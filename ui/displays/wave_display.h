#pragma once

#include <QLabel>
#include <QPolygon>

#include "ui/displays/display_layouts.h"
#include "ui/displays/signal_display.h"

namespace sonarch {

class DisplayLine;

// The oscilloscope (`envelope` false) and the envelope display (true): the
// input block above, the processed output block below, spread over the
// width. The envelope mirrors each sample about its centre line and fills
// the shape.
class WaveDisplay : public SignalDisplay {
  Q_OBJECT

 public:
  WaveDisplay(UiContext& context, QWidget* parent);

  [[nodiscard]] const TraceLayout& Layout() const { return layout_; }

 protected:
  WaveDisplay(UiContext& context, std::string procedure, const QString& title, bool envelope,
              QWidget* parent);

  void LayoutControls() override;
  void Relayout() override;
  void Paint(const DisplaySnapshot& snapshot, QImage& image) override;

 private:
  void PaintWave(const DisplaySnapshot& snapshot, QPainter& painter, int width);
  void PaintEnvelope(const DisplaySnapshot& snapshot, QPainter& painter, int width);

  bool envelope_;
  DisplayLine* line1_;
  TraceLayout layout_{};
  QPolygon upper_;
  QPolygon lower_;
};

}  // namespace sonarch
