#include "ui/sending/dvk_rules.h"

#include <gtest/gtest.h>

namespace sonarch {
namespace {

TEST(DvkRules, KeyCodesNameTheirKeysAndTexts) {
  EXPECT_EQ(DvkKeyOfCode(113), 2);
  EXPECT_EQ(DvkKeyOfCode(121), 10);
  EXPECT_FALSE(DvkKeyOfCode(112));
  EXPECT_FALSE(DvkKeyOfCode(122));
  EXPECT_FALSE(DvkKeyOfCode(625));  // Ctrl+F2 runs a program
  EXPECT_EQ(DvkActionText(10), "Sending Wave File assigned to F10 key");
  EXPECT_EQ(DvkRemainingText(2), "2 repetitions remaining...");
  EXPECT_EQ(DvkEditorTitle(10), "F10 Key Digital Audio Wave File");
}

TEST(DvkRules, PauseSplitsIntoWhatTheSpinsHold) {
  const struct {
    uint16_t wait;
    int minutes;
    int seconds;
  } cases[] = {{5, 0, 5}, {65, 1, 5}, {600 + 59, 10, 59}, {0, 0, 1}, {120, 2, 1}, {5000, 10, 20}};
  for (const auto& c : cases) {
    const DvkPause pause = SplitDvkWait(c.wait);
    EXPECT_EQ(pause.minutes, c.minutes) << c.wait;
    EXPECT_EQ(pause.seconds, c.seconds) << c.wait;
  }
  EXPECT_EQ(JoinDvkWait({0, 5}), 5);
  EXPECT_EQ(JoinDvkWait({10, 59}), 659);
}

}  // namespace
}  // namespace sonarch
