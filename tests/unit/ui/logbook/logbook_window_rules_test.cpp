#include "ui/logbook/logbook_window_rules.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

namespace sonarch {
namespace {

class LogbookWindowRulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "sonarch-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path folder_;
};

TEST_F(LogbookWindowRulesTest, OnlyExistingLogBooksAndTheDefaultOpenWithoutAsking) {
  std::ofstream(folder_ / "Contest.RAL") << "";
  std::ofstream(folder_ / "notes.txt") << "";
  const LogbookWindowRules rules(folder_);
  EXPECT_EQ(rules.Resolved("Contest.RAL"), folder_ / "Contest.RAL");
  EXPECT_EQ(rules.Resolved("/elsewhere/Log.ral"), std::filesystem::path("/elsewhere/Log.ral"));
  const std::pair<std::string, bool> names[] = {
      {"Contest.RAL", true},
      {(folder_ / "Contest.RAL").string(), true},
      {"default logbook.RAL", true},  // made when missing
      {"Gone.ral", false},
      {"notes.txt", false},
      {"", false},
  };
  for (const auto& [name, opens] : names) EXPECT_EQ(rules.OpensWithoutAsking(name), opens) << name;
}

TEST_F(LogbookWindowRulesTest, ChosenNamesGetTheExtensionAndRigModesTheirLogMode) {
  EXPECT_EQ(LogbookWindowRules::WithExtension("/logs/Contest"), "/logs/Contest.ral");
  EXPECT_EQ(LogbookWindowRules::WithExtension("/logs/Contest.RaL"), "/logs/Contest.RaL");
  EXPECT_EQ(LogbookWindowRules::WithExtension("/logs/Log.txt"), "/logs/Log.txt.ral");
  const std::pair<const char*, const char*> modes[] = {
      {"USB", "SSB"}, {"LSB", "SSB"},    {"CWR", "CW"},  {"SAM", "AM"},
      {"WFM", "FM"},  {"RTTYR", "RTTY"}, {"PKTUSB", ""}, {"", ""}};
  for (const auto& [rig, log] : modes) EXPECT_EQ(LogbookWindowRules::LogMode(rig), log) << rig;
}

}  // namespace
}  // namespace sonarch
