#pragma once

#include <QToolButton>
#include <vector>

#include "ui/displays/display_layouts.h"
#include "ui/displays/shift_strip.h"
#include "ui/displays/signal_display.h"

namespace sonarch {

class DisplayLine;

// The vertical scrolling spectrum: one bin per pixel column, coloured by
// level, a new row at the bottom of each half on every refresh.
class VerticalFrequencyDisplay final : public SignalDisplay {
  Q_OBJECT

 public:
  VerticalFrequencyDisplay(UiContext& context, QWidget* parent);

  [[nodiscard]] const VerticalLayout& Layout() const { return layout_; }

 protected:
  void LayoutControls() override;
  void Relayout() override;
  void Paint(const DisplaySnapshot& snapshot, QImage& image) override;
  void RefreshLabels() override;

 private:
  std::vector<PickTarget*> columns_;
  DisplayLine* line_;
  ShiftStrip strip_;
  QToolButton* horizontal_;
  VerticalLayout layout_{};
};

}  // namespace sonarch
