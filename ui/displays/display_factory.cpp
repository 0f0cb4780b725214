#include "ui/displays/display_factory.h"

#include "ui/displays/bar_display.h"
#include "ui/displays/frequency_display.h"
#include "ui/displays/power_display.h"
#include "ui/displays/shape_display.h"
#include "ui/displays/vertical_frequency_display.h"
#include "ui/displays/wave_display.h"

namespace sonarch {

QWidget* OpenDisplay(int displayCode, UiContext& context, QWidget* parent) {
  // Each display deletes itself when it closes (or with its parent).
  SignalDisplay* display = nullptr;
  switch (displayCode) {
    case 1:
      display = new BarDisplay(context, parent);
      break;
    case 2:
      display = new WaveDisplay(context, parent);
      break;
    case 3:
      display = new ShapeDisplay(context, parent);
      break;
    case 4:
      display = new FrequencyDisplay(context, parent);
      break;
    case 5:
      display = new VerticalFrequencyDisplay(context, parent);
      break;
    case 6:
      display = new PowerDisplay(context, parent);
      break;
    default:
      return nullptr;
  }
  display->show();
  return display;
}

}  // namespace sonarch
