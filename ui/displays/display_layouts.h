#pragma once

#include <cstdint>

namespace sonarch {

// Where each display draws, in pixels of its client area (top at 0). Each
// layout is recomputed whenever the display is opened or resized.

// Bars: one bin every three pixels, each bar two pixels wide; input bars
// stand on the upper baseline, output bars on the bottom.
struct BarLayout {
  int span;        // bins shown
  int pitch;       // pixels from one bar to the next
  int barWidth;    // pixels
  int bottom;      // lower baseline, above the label strip
  int baseline;    // upper baseline
  int separatorY;  // the yellow double line is drawn 3 and 4 pixels above this

  // `bottom` is the pixel row above the label strip.
  [[nodiscard]] static BarLayout For(int clientWidth, int bottom);
  // Heights of the input and output bars of a bin.
  [[nodiscard]] int InputTop(uint32_t level) const;
  [[nodiscard]] int OutputTop(float level) const;
};

// Horizontal scrolling display: one bin per pixel row, newest column at the
// right, input in the upper half.
struct FrequencyLayout {
  int left;         // first scrolled column
  int right;        // one past the newest column
  int upperBottom;  // lowest row of the upper half (bin start)
  int lowerBottom;  // lowest row of the lower half
  int mid;          // top row of the lower half
  int span;         // bins per half

  [[nodiscard]] static FrequencyLayout For(int clientHeight, int left, int right);
};

// Vertical scrolling display: one bin per pixel column, newest row at the
// bottom of each half.
struct VerticalLayout {
  int span;      // bins across
  int upperEnd;  // one past the upper half's last row
  int lowerTop;  // first row of the lower half
  int bottom;    // one past the lower half's last row

  // `bottom` is the pixel row above the label strip.
  [[nodiscard]] static VerticalLayout For(int clientWidth, int bottom);
};

// Power lines over 0 Hz to 4000 Hz (or to the Nyquist frequency when that
// is lower).
struct PowerLayout {
  int count;  // bins shown, from bin 0
  int height;
  int bottom;
  int separatorY;  // the double line is drawn 9 and 10 pixels above this

  [[nodiscard]] static int BinCount(uint32_t sampleRate);
  [[nodiscard]] static PowerLayout For(int clientHeight, uint32_t sampleRate);
  [[nodiscard]] int X(int index, int clientWidth) const;
  [[nodiscard]] int InputY(uint32_t level) const;
  [[nodiscard]] int OutputY(float level) const;
};

// Wave and envelope: the 2048 samples of a block spread over the width, in
// two halves; positive samples are drawn below each centre line.
struct TraceLayout {
  int step;   // samples per point
  int scale;  // sample value per pixel
  int height;
  int upperCentre;
  int lowerCentre;
  int separatorY;  // the double line is drawn 9 and 10 pixels above this

  [[nodiscard]] static TraceLayout For(int clientWidth, int clientHeight);
  [[nodiscard]] int Points() const;
  // x of the point that shows sample `n`.
  [[nodiscard]] static int X(int n, int clientWidth);
  // The wave's point of a sample about `centre`: trunc(sample / scale + centre).
  [[nodiscard]] int Y(float sample, int centre) const;
  // The envelope's half height of a sample: trunc(sample / scale).
  [[nodiscard]] int Offset(float sample) const;
};

}  // namespace sonarch
