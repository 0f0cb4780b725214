#pragma once

#include <QLabel>
#include <QToolButton>
#include <vector>

#include "ui/displays/display_layouts.h"
#include "ui/displays/signal_display.h"

namespace sonarch {

class DisplayLine;

// The horizontal scrolling spectrum: one bin per pixel row, coloured by
// level, a new column at the right on every refresh; input above, output
// below.
class FrequencyDisplay final : public SignalDisplay {
  Q_OBJECT

 public:
  FrequencyDisplay(UiContext& context, QWidget* parent);

  [[nodiscard]] const FrequencyLayout& Layout() const { return layout_; }

 protected:
  void LayoutControls() override;
  void Relayout() override;
  void Paint(const DisplaySnapshot& snapshot, QImage& image) override;
  void RefreshLabels() override;

 private:
  static constexpr int kRowsPerHalf = 32;

  std::vector<PickTarget*> upperRows_;  // "POS:0" (top) ... "POS:31"
  std::vector<PickTarget*> lowerRows_;  // "POS:33" (top) ... "POS:64"
  QLabel* top_;
  QLabel* to_;
  QLabel* bottom_;
  QLabel* hz_;
  DisplayLine* line_;   // left edge of the scrolling area
  DisplayLine* line2_;  // between the halves
  DisplayLine* line3_;  // right edge, before the pick rows
  QToolButton* plus_;
  QToolButton* minus_;
  QToolButton* vertical_;
  FrequencyLayout layout_{};
};

}  // namespace sonarch
