#include "ui/update/update_rules.h"

#include <gtest/gtest.h>

namespace sonarch {
namespace {

const ProductIdentity kThisRelease{"Veltrane Sonarch", "Beta v2026.1.2.3", 2026};

UpdateDescription Offer(std::string name, std::string version, std::string number) {
  return {std::move(name), std::move(version), std::move(number)};
}

TEST(UpdateRules, ReadsTheDescriptionsKeywordsInAnyCase) {
  const UpdateDescription read = ParseUpdateDescription(
      "; header line\r\nproductName Veltrane Sonarch \r\nPRODUCTVERSION Beta v\r\n"
      "ProductVersionBin 2026.1.2.10\r\nPRODUCTVERSIONBINARY 9.9.9.9\r\nNOVALUE\r\n");
  EXPECT_EQ(read.productName, "Veltrane Sonarch");
  EXPECT_EQ(read.productVersion, "Beta v");
  EXPECT_EQ(read.versionNumber, "2026.1.2.10");
}

TEST(UpdateRules, SplitsTheProductVersionAtTheYearsNumber) {
  EXPECT_EQ(SplitProductVersion("Beta v2026.1.2.3", 2026).prefix, "Beta v");
  EXPECT_EQ(SplitProductVersion("Beta v2026.1.2.3", 2026).number, "2026.1.2.3");
  // Any year of the same decade matches; another decade does not.
  EXPECT_EQ(SplitProductVersion("Beta v2029.1.2.3", 2026).number, "2029.1.2.3");
  EXPECT_EQ(SplitProductVersion("Beta v2004.7.12.836", 2026).number, "");
  EXPECT_EQ(SplitProductVersion("Beta v2026.1.2", 2026).number, "");
}

TEST(UpdateRules, ComparesVersionsAsFourNumbers) {
  using Figure = std::array<uint16_t, 4>;
  EXPECT_EQ(VersionFigure("2026.1.2.10"), (Figure{2026, 1, 2, 10}));
  EXPECT_GT(VersionFigure("2026.1.2.10"), VersionFigure("2026.1.2.3"));  // not as text
  for (const char* notFour :
       {"2026.1.2", "2026.1.2.3.4", "2026.1..3", "2026.1.2.x", "", "2026.1.2.12345"}) {
    EXPECT_EQ(VersionFigure(notFour), Figure{}) << notFour;
  }
}

TEST(UpdateRules, JudgesTheOffer) {
  const struct {
    const char* what;
    UpdateDescription offer;
    ProductIdentity product;
    uint16_t message;
  } kCases[] = {
      {"same release", Offer("Veltrane Sonarch", "Beta v", "2026.1.2.3"), kThisRelease, 1051},
      {"older release", Offer("Veltrane Sonarch", "Beta v", "2026.1.1.9"), kThisRelease, 1051},
      {"newer number", Offer("Veltrane Sonarch", "Beta v", "2026.1.2.10"), kThisRelease, 1050},
      {"other name", Offer("Veltrane Sonarch Pro", "Beta v", "2026.1.2.3"), kThisRelease, 1050},
      {"other prefix", Offer("Veltrane Sonarch", "v", "2026.1.2.3"), kThisRelease, 1050},
      {"no name", Offer("", "Beta v", "2026.1.2.10"), kThisRelease, 1052},
      {"no number", Offer("Veltrane Sonarch", "Beta v", ""), kThisRelease, 1052},
      {"no prefix line",
       Offer("Veltrane Sonarch", "", "2026.1.2.3"),
       {"Veltrane Sonarch", "2026.1.2.3", 2026},
       1052},
      {"our version has no number of this decade",
       Offer("Veltrane Sonarch", "Beta v", "2026.1.2.10"),
       {"Veltrane Sonarch", "Beta v2004.7.12.836", 2026},
       1052},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(JudgeUpdate(c.offer, c.product), c.message) << c.what;
  }
}

TEST(UpdateRules, WeeklyCheckIsDueAfterSevenDaysOrWhenTheDayLiesAhead) {
  const int64_t today = DayNumber(std::chrono::system_clock::now());
  EXPECT_TRUE(WeeklyCheckDue(0, today));  // never checked
  EXPECT_TRUE(WeeklyCheckDue(today - 8, today));
  EXPECT_FALSE(WeeklyCheckDue(today - 7, today));
  EXPECT_FALSE(WeeklyCheckDue(today, today));
  EXPECT_TRUE(WeeklyCheckDue(today + 1, today));
  EXPECT_EQ(DayNumber(std::chrono::sys_days{std::chrono::year{1970} / 1 / 11}), 10);
}

}  // namespace
}  // namespace sonarch
