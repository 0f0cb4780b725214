#include "ui/dsp/dsp_window_rules.h"

#include <gtest/gtest.h>

#include "engine/block_geometry.h"

namespace sonarch {
namespace {

TEST(DroppedHzTest, ADroppedWidthIsTheBandsEnd) {
  ReceiveSettings settings;
  settings.Band(BandIndex::kPass1).startHz = 1000;
  EXPECT_DOUBLE_EQ(*DroppedHz(settings, FrequencyField::kBandPassWidthFreq1, "   1,234.56Hz"),
                   234.56);
  EXPECT_FALSE(DroppedHz(settings, FrequencyField::kBandPassWidthFreq1, "     999.00Hz"));
  EXPECT_DOUBLE_EQ(*DroppedHz(settings, FrequencyField::kBandPassFreq1, "   1,234.56Hz"), 1234.56);
  EXPECT_FALSE(DroppedHz(settings, FrequencyField::kHighFreq, "1234.56"));
}

TEST(InitialDisplayStartBinTest, TwoHertzLessHalfTheSpan) {
  EXPECT_EQ(InitialDisplayStartBin(BinWidth(11024), 0), 0);
  EXPECT_EQ(InitialDisplayStartBin(0.125f, 10), 11);
  EXPECT_EQ(InitialDisplayStartBin(0.125f, 100), 8);
}

}  // namespace
}  // namespace sonarch
