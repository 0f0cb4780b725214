#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

#include "data/catalogue/table_catalogue.h"
#include "data/reference/callsign_lookup.h"
#include "data/reference/reference_text.h"
#include "data/upgrade/shipped_container.h"
#include "data_test_support.h"

namespace sonarch {
namespace {

class ReferenceDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::current_path(folder_.path());
    ASSERT_TRUE(InstallShippedFiles(".", messages_));
  }
  void TearDown() override { std::filesystem::current_path(previous_); }

  // Every row of a delivered table: key text -> USERRECORD, after checking
  // that every row is delivered.
  std::vector<Record> Rows(std::string_view prefix) {
    DataTable table(CatalogueTable(prefix), messages_);
    EXPECT_TRUE(table.Open().ok());
    std::vector<Record> rows;
    while (table.Next().ok()) {
      EXPECT_EQ(table.Buffer().Integer("USERRECORD"), 0);
      rows.push_back(table.Buffer());
    }
    return rows;
  }

  std::filesystem::path previous_ = std::filesystem::current_path();
  TempFolder folder_;
  RecordingSink sink_;
  ErrorCatalogue messages_{sink_};
};

TEST_F(ReferenceDataTest, ListsAreDeliveredWithTheirSize) {
  EXPECT_GE(Rows("CWABV").size(), 150u);
  const std::vector<Record> q = Rows("QSIG");
  EXPECT_GE(q.size(), 60u);
  std::set<std::string> codes;
  for (const Record& row : q) {
    codes.insert(row.Text("QSIG"));
    // A meaning gives the question and, after the slash, the answer.
    EXPECT_NE(row.Text("MEANING").find(" / "), std::string::npos) << row.Text("QSIG");
  }
  for (const char* code : {"QRL", "QTH", "QSL", "QRZ", "QTR", "QNH", "QDM", "QUF"}) {
    EXPECT_TRUE(codes.contains(code)) << code;
  }
}

// The ranges of call-sign series never overlap and each starts at or before
// its end, so a prefix belongs to at most one delivered range.
TEST_F(ReferenceDataTest, CallsignSeriesDoNotOverlap) {
  std::vector<std::pair<std::string, std::string>> ranges;
  for (const Record& row : Rows("CALLPRE")) {
    ranges.emplace_back(row.Text("STARTPREFIX"), row.Text("STOPPREFIX"));
    EXPECT_LE(ranges.back().first, ranges.back().second);
    EXPECT_FALSE(row.Text("ALLOCATION").empty());
  }
  std::sort(ranges.begin(), ranges.end());
  for (size_t i = 1; i < ranges.size(); ++i) {
    EXPECT_LT(ranges[i - 1].second, ranges[i].first) << ranges[i].first;
  }
  EXPECT_GT(ranges.size(), 300u);
}

TEST_F(ReferenceDataTest, CallSignsFindTheirCountry) {
  CallsignLookup lookup({});
  ASSERT_TRUE(CallsignLookup::Load("Callsign Prefixes.rai", messages_, lookup).ok());
  const std::map<std::string, std::string> cases = {
      {"DL1ABC", "Germany"},
      {"VK2XYZ", "Australia"},
      {"4U1ITU", "United Nations"},
      {"JA1AAA", "Japan"},
      {"W1AW", "United States of America"},
      {"w1aw", "United States of America"},
      {"2E0ABC", "United Kingdom of Great Britain and Northern Ireland"},
      {"A61AB", "United Arab Emirates"},
      {"3DA0XY", "Eswatini"},
      {"ST2AR", "Sudan"},
      {"SU1SK", "Egypt"},
      {"VK2/DL1ABC", "Australia"},
      {"DL1ABC/P", "Germany"},
  };
  for (const auto& [call, country] : cases) {
    EXPECT_EQ(lookup.Country(call).value_or("(none)"), country) << call;
  }
  for (const char* unknown : {"", "Q1ABC", "1A0KM", "/"}) {
    EXPECT_FALSE(lookup.Country(unknown).has_value()) << unknown;
  }
}

TEST(CallsignLookupTest, FinerRangeWinsAndTheOperatorsRowBreaksATie) {
  const CallsignLookup lookup({{"KAA", "KZZ", "United States", false},
                               {"KH6", "KH6", "Hawaii", true},
                               {"DAA", "DRZ", "Germany", false},
                               {"DAA", "DRZ", "Deutschland", true}});
  EXPECT_EQ(lookup.Country("KH6XYZ"), "Hawaii");
  EXPECT_EQ(lookup.Country("KH7XYZ"), "United States");
  EXPECT_EQ(lookup.Country("K1ABC"), "United States");
  EXPECT_EQ(lookup.Country("DK1AB"), "Deutschland");
}

TEST_F(ReferenceDataTest, ViewerTextsAreDeliveredAndCutAt255) {
  for (const std::string_view name : {kProsignsFile, kQnSignalsFile, kRstFile}) {
    const auto text = ReferenceText::Read(std::string(name));
    ASSERT_TRUE(text.has_value()) << name;
    EXPECT_GT(text->Lines().size(), 10u) << name;
    EXPECT_TRUE(text->Lines().front().size() > 0) << name;
  }
  { std::ofstream("long.txt") << std::string(300, 'x') << "\r\nshort\n\nlast"; }
  const auto text = ReferenceText::Read("long.txt");
  ASSERT_TRUE(text.has_value());
  ASSERT_EQ(text->Lines().size(), 4u);
  EXPECT_EQ(text->Lines()[0].size(), ReferenceText::kMaxLine);
  EXPECT_EQ(text->Lines()[1], "short");
  EXPECT_EQ(text->Lines()[3], "last");

  std::ofstream("empty.txt").close();
  const auto empty = ReferenceText::Read("empty.txt");
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->Lines().empty());
  EXPECT_FALSE(ReferenceText::Read("missing.txt").has_value());
}

TEST(ReferenceTextTest, FindIgnoresCaseAndWrapsOnce) {
  const ReferenceText text({"QNA answer", "QNB relay", "qnc all", "QND directed"});
  EXPECT_EQ(text.Find("QNC", 0), 2u);
  EXPECT_EQ(text.Find("qna", 1), 0u);  // wrapped round
  EXPECT_EQ(text.Find("relay", 1), 1u);
  EXPECT_FALSE(text.Find("QNZ", 0).has_value());
  EXPECT_FALSE(text.Find("", 0).has_value());
}

}  // namespace
}  // namespace sonarch
