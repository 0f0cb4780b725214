#include "ui/common/frequency_text.h"

#include <gtest/gtest.h>

namespace sonarch {
namespace {

struct FormatCase {
  double hz;
  const char* text;
};

class FormatHzTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatHzTest, TwoDecimalsGroupedAndBlankFilledToElevenBeforeTheUnit) {
  EXPECT_EQ(FormatHz(GetParam().hz), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, FormatHzTest,
    testing::Values(FormatCase{597.4921875, "     597.49Hz"}, FormatCase{0, "       0.00Hz"},
                    FormatCase{1234.56, "   1,234.56Hz"}, FormatCase{-1234.5, "  -1,234.50Hz"},
                    FormatCase{5512, "   5,512.00Hz"}, FormatCase{999.999, "   1,000.00Hz"},
                    FormatCase{1234567.891, "1,234,567.89Hz"}));

TEST(ParseHzTest, ReadsWhatTheEntriesAndDisplaysShow) {
  EXPECT_DOUBLE_EQ(*ParseHz("   1,234.56Hz"), 1234.56);
  EXPECT_DOUBLE_EQ(*ParseHz("600"), 600);
  EXPECT_DOUBLE_EQ(*ParseHz(" -25.5 Hz"), -25.5);
  EXPECT_DOUBLE_EQ(*ParseHz(FormatHz(2345.67)), 2345.67);
  EXPECT_FALSE(ParseHz("Hz"));
  EXPECT_FALSE(ParseHz(""));
  EXPECT_FALSE(ParseHz("12a Hz"));
}

}  // namespace
}  // namespace sonarch
