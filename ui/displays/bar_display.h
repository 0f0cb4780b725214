#pragma once

#include <vector>

#include "ui/displays/display_layouts.h"
#include "ui/displays/shift_strip.h"
#include "ui/displays/signal_display.h"

namespace sonarch {

class DisplayLine;

// The bar spectrum: a bar per bin, input above, processed output below, over
// a shiftable range of bins.
class BarDisplay final : public SignalDisplay {
  Q_OBJECT

 public:
  BarDisplay(UiContext& context, QWidget* parent);

  [[nodiscard]] const BarLayout& Layout() const { return layout_; }

 protected:
  void LayoutControls() override;
  void Relayout() override;
  void Paint(const DisplaySnapshot& snapshot, QImage& image) override;
  void RefreshLabels() override;

 private:
  std::vector<PickTarget*> columns_;
  DisplayLine* line_;
  ShiftStrip strip_;
  BarLayout layout_{};
};

}  // namespace sonarch
