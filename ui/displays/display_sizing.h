#pragma once

namespace sonarch {

// The widths a signal display may take, in dialog units. The frame's size
// buttons step the width by 40 and the result is kept within the limits, so
// the last step before a limit is a short one.
class DisplaySizing {
 public:
  static constexpr int kMinWidth = 150;
  static constexpr int kMaxWidth = 318;
  static constexpr int kStep = 40;
  static constexpr int kHeight = 65;
  // The displays sit below the DSP window: this far from the frame's top.
  static constexpr int kTop = 113;

  [[nodiscard]] static constexpr int Clamp(int width) {
    return width < kMinWidth ? kMinWidth : (width > kMaxWidth ? kMaxWidth : width);
  }
  [[nodiscard]] static constexpr int Smaller(int width) {
    return Clamp(width > kMinWidth ? width - kStep : width);
  }
  [[nodiscard]] static constexpr int Larger(int width) {
    return Clamp(width < kMaxWidth ? width + kStep : width);
  }
};

}  // namespace sonarch
