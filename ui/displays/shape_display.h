#pragma once

#include "ui/displays/wave_display.h"

namespace sonarch {

// The envelope display: the wave display's layout with each half's samples
// mirrored about its centre line and filled.
class ShapeDisplay final : public WaveDisplay {
  Q_OBJECT

 public:
  ShapeDisplay(UiContext& context, QWidget* parent);
};

}  // namespace sonarch
