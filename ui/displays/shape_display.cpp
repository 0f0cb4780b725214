#include "ui/displays/shape_display.h"

namespace sonarch {

ShapeDisplay::ShapeDisplay(UiContext& context, QWidget* parent)
    : WaveDisplay(context, "ShapeDisplay", QStringLiteral("Envelope Display (output on bottom)"),
                  true, parent) {}

}  // namespace sonarch
