#pragma once

#include <QPolygon>
#include <vector>

#include "ui/displays/display_layouts.h"
#include "ui/displays/signal_display.h"

namespace sonarch {

// The power spectrum from 0 Hz up to 4000 Hz (or the Nyquist frequency):
// the input's bin levels as a line above, the processed output's below.
class PowerDisplay final : public SignalDisplay {
  Q_OBJECT

 public:
  PowerDisplay(UiContext& context, QWidget* parent);

  [[nodiscard]] const PowerLayout& Layout() const { return layout_; }

 protected:
  void LayoutControls() override;
  void Relayout() override;
  void Paint(const DisplaySnapshot& snapshot, QImage& image) override;
  void RefreshLabels() override;

 private:
  std::vector<PickTarget*> columns_;
  PowerLayout layout_{};
  QPolygon upper_;
  QPolygon lower_;
};

}  // namespace sonarch
