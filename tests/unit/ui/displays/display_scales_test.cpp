#include <gtest/gtest.h>

#include <vector>

#include "ui/common/frequency_text.h"
#include "ui/displays/display_layouts.h"
#include "ui/displays/display_range.h"
#include "ui/displays/display_sizing.h"
#include "ui/displays/level_colour.h"

namespace sonarch {
namespace {

TEST(BarLayout, ThreePixelsPerBinTwoPixelBars) {
  const BarLayout layout = BarLayout::For(300, 110);
  EXPECT_EQ(layout.span, 100);
  EXPECT_EQ(layout.pitch, 3);
  EXPECT_EQ(layout.barWidth, 2);  // a one-pixel gap between bars
  EXPECT_EQ(layout.baseline, 54);
  EXPECT_EQ(layout.separatorY, 59);
}

TEST(BarLayout, BarsScaleAndStopAtTheEdge) {
  const BarLayout layout = BarLayout::For(300, 110);
  EXPECT_EQ(layout.InputTop(0), layout.baseline);
  EXPECT_EQ(layout.InputTop(512), 54 - 27);
  EXPECT_EQ(layout.InputTop(1u << 30), 0);
  EXPECT_EQ(layout.OutputTop(600.0f), 110 - 71);
  EXPECT_EQ(layout.OutputTop(1e9f), 0);
}

struct RangeCase {
  int start;
  int span;
  int limited;
  int lowered;
  int raised;
};

class DisplayRangeTest : public testing::TestWithParam<RangeCase> {};

TEST_P(DisplayRangeTest, ShiftsWithinTheUsableBins) {
  const RangeCase& c = GetParam();
  const auto start = static_cast<uint16_t>(c.start);
  EXPECT_EQ(DisplayRange::Limit(start, c.span), c.limited);
  EXPECT_EQ(DisplayRange::Lower(start), c.lowered);
  EXPECT_EQ(DisplayRange::Raise(start, c.span), c.raised);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, DisplayRangeTest,
    testing::Values(RangeCase{0, 100, 1, 0, 1},          // the lowest shown bin is 1
                    RangeCase{1, 100, 1, 0, 2},          //
                    RangeCase{500, 100, 500, 499, 501},  //
                    RangeCase{923, 100, 923, 922, 924},  //
                    RangeCase{924, 100, 924, 923, 924},  // the top: raising does nothing
                    RangeCase{1000, 100, 924, 999, 1000},
                    RangeCase{10, 1100, 1, 9, 10}));  // wider than the spectrum

TEST(DisplayRange, PickBinsSpreadOverTheSpan) {
  EXPECT_EQ(DisplayRange::PickBin(0, 150, 100, 1), 1);
  EXPECT_EQ(DisplayRange::PickBin(75, 150, 100, 1), 51);
  EXPECT_EQ(DisplayRange::PickBin(149, 150, 100, 1), 100);
  EXPECT_EQ(DisplayRange::PickBin(31, 32, 63, 10), 10 + 61);
}

TEST(PowerLayout, CoversUpTo4000HzOrNyquist) {
  EXPECT_EQ(PowerLayout::BinCount(11024), 743);
  EXPECT_EQ(PowerLayout::BinCount(8000), 1024);
  EXPECT_EQ(PowerLayout::BinCount(6000), 1024);
  EXPECT_EQ(PowerLayout::BinCount(48000), 170);
  EXPECT_EQ(PowerLayout::BinCount(0), 1024);
}

TEST(PowerLayout, PointsAcrossTheWidthAndInTheirHalves) {
  const PowerLayout layout = PowerLayout::For(130, 11024);
  EXPECT_EQ(layout.height, 59);
  EXPECT_EQ(layout.separatorY, 71);
  EXPECT_EQ(layout.X(0, 300), 0);
  EXPECT_EQ(layout.X(742, 300), 299);
  EXPECT_EQ(layout.InputY(0), 59);
  EXPECT_EQ(layout.InputY(1024), 0);
  EXPECT_EQ(layout.OutputY(0), 126);
  EXPECT_EQ(layout.OutputY(600.0f), 126 - 38);
  EXPECT_EQ(layout.OutputY(1e9f), 126 - 59);
}

TEST(TraceLayout, SpreadsTheBlockOverTheWidth) {
  const TraceLayout layout = TraceLayout::For(300, 130);
  EXPECT_EQ(layout.step, 6);
  EXPECT_EQ(layout.Points(), 341);
  EXPECT_EQ(layout.height, 59);
  EXPECT_EQ(layout.scale, 416);
  EXPECT_EQ(layout.upperCentre, 29);
  EXPECT_EQ(layout.lowerCentre, 101);
  EXPECT_EQ(TraceLayout::X(2047, 300), 299);
  EXPECT_EQ(layout.Y(4160.0f, layout.upperCentre), 39);  // positive samples below the centre
  EXPECT_EQ(layout.Offset(-4160.0f), -10);
  // Wider than the block: one sample per point.
  EXPECT_EQ(TraceLayout::For(3000, 130).step, 1);
}

TEST(FrequencyLayout, OneBinPerRowInEachHalf) {
  const FrequencyLayout layout = FrequencyLayout::For(130, 34, 268);
  EXPECT_EQ(layout.mid, 68);
  EXPECT_EQ(layout.upperBottom, 63);
  EXPECT_EQ(layout.span, 63);
  EXPECT_EQ(layout.lowerBottom, 129);
}

TEST(VerticalLayout, OneBinPerColumn) {
  const VerticalLayout layout = VerticalLayout::For(300, 102);
  EXPECT_EQ(layout.span, 300);
  EXPECT_EQ(layout.upperEnd, 50);
  EXPECT_EQ(layout.lowerTop, 55);
  EXPECT_EQ(layout.bottom, 102);
}

TEST(DisplaySizing, StepsByFortyWithinTheLimits) {
  std::vector<int> shrinking;
  for (int w = 318, i = 0; i < 6; ++i) shrinking.push_back(w = DisplaySizing::Smaller(w));
  EXPECT_EQ(shrinking, (std::vector<int>{278, 238, 198, 158, 150, 150}));
  std::vector<int> growing;
  for (int w = 150, i = 0; i < 6; ++i) growing.push_back(w = DisplaySizing::Larger(w));
  EXPECT_EQ(growing, (std::vector<int>{190, 230, 270, 310, 318, 318}));
  EXPECT_EQ(DisplaySizing::Clamp(20), 150);
  EXPECT_EQ(DisplaySizing::Clamp(4000), 318);
}

TEST(LevelColour, OneColourPerOctave) {
  const std::vector<std::pair<float, uint32_t>> cases = {
      {0.0f, 0xff000000},   {7.99f, 0xff000000},  {8.0f, 0xff000080},  {15.9f, 0xff000080},
      {16.0f, 0xff0000ff},  {32.0f, 0xff00ff00},  {64.0f, 0xffff0000}, {128.0f, 0xffffff00},
      {255.9f, 0xffffff00}, {256.0f, 0xffffffff}, {1e12f, 0xffffffff}};
  for (const auto& [level, pixel] : cases) {
    EXPECT_EQ(LevelColour::For(level).Pixel(), pixel) << level;
  }
}

TEST(FrequencyText, TwoDecimalsWithSeparators) {
  EXPECT_EQ(GroupedHz(1234.564), "1,234.56Hz");
  EXPECT_EQ(GroupedHz(5.3828125), "5.38Hz");
  EXPECT_EQ(GroupedHz(999.995), "1,000.00Hz");
  EXPECT_EQ(GroupedHz(1234567.0), "1,234,567.00Hz");
  EXPECT_EQ(GroupedHz(0.0), "0.00Hz");
  EXPECT_EQ(HzRange(5.3828125, 538.28125), "From 5.38Hz to 538.28Hz");
  EXPECT_EQ(WholeHz(5512.0), "5512");
}

}  // namespace
}  // namespace sonarch
