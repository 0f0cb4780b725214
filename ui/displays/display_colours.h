#pragma once

#include <QColor>

namespace sonarch {

// The displays' drawing colours: black background, white traces, and the
// yellow double line between the input above and the output below.
inline QColor BackgroundColour() {
  return {0, 0, 0};
}
inline QColor TraceColour() {
  return {255, 255, 255};
}
inline QColor SeparatorColour() {
  return {255, 255, 0};
}
// The rules around the label strips.
inline QColor RuleColour() {
  return {128, 128, 128};
}

}  // namespace sonarch
