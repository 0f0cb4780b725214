/*
 * Checks that ScheduleQuery turns the text of a schedule search into a query and selects the
 * expected rows of a small written schedule. It also checks that malformed text is refused with
 * the 1-based character position and the reason of the fault. Finally, a query must write itself
 * out as canonical text that parses back to the same text. Parse returns a variant holding either
 * a ScheduleQuery or a QueryError, and each check first looks at which alternative it got.
 */
#include "data/catalogue/schedule_query.h"

#include <gtest/gtest.h>

#include "data/catalogue/schedule_file.h"
#include "data_test_support.h"
#include "support/schedule_rows.h"

namespace sonarch {
namespace {

using test_support::ScheduleRow;

class ScheduleQueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Expected results below use these row indices in file order: 0 Radio Nord 5905, 1 BBC World
    // Service 6005, 2 Radio d'Ivoire 6195, 3 bbc 9410, 4 Adventist World 15400, 5 CHU 3330.
    const auto path = folder_.path() / "ilgsQuery.dbf";
    ASSERT_TRUE(test_support::WriteSchedule(
        path,
        {
            {5905,
             {{"STATIONNAME", "Radio Nord"}, {"PROGRAMNAME", "World News"}, {"PROGRAMTYPE", "N"}}},
            {6005,
             {{"STATIONNAME", "BBC World Service"},
              {"PROGRAMNAME", "Newsday"},
              {"PROGRAMTYPE", "N"}}},
            {6195,
             {{"STATIONNAME", "Radio d'Ivoire"},
              {"PROGRAMNAME", "Children's Hour"},
              {"PROGRAMTYPE", "F"}}},
            {9410, {{"STATIONNAME", "bbc"}, {"PROGRAMNAME", "Sports"}, {"PROGRAMTYPE", "S"}}},
            {15400,
             {{"STATIONNAME", "Adventist World"}, {"PROGRAMNAME", "Hymns"}, {"PROGRAMTYPE", "M"}}},
            {3330, {{"STATIONNAME", "CHU"}, {"PROGRAMNAME", "Time signal"}, {"PROGRAMTYPE", "M"}}},
        }));
    ASSERT_TRUE(schedule_.Open(path).ok());
  }

  // The file rows (in file order) a query text matches.
  std::vector<size_t> Matching(std::string_view text) {
    auto parsed = ScheduleQuery::Parse(text);
    // A parse error fails the current case with its position and reason and selects no rows, so
    // the caller's comparison fails as well instead of reading the wrong alternative.
    if (const auto* error = std::get_if<QueryError>(&parsed)) {
      ADD_FAILURE() << text << ": " << error->position << " " << error->reason;
      return {};
    }
    std::vector<size_t> rows;
    for (size_t row = 0; row < schedule_.Count(); ++row) {
      if (std::get<ScheduleQuery>(parsed).Matches(schedule_.Row(row))) rows.push_back(row);
    }
    return rows;
  }

  TempFolder folder_;
  ScheduleFile schedule_;
};

TEST_F(ScheduleQueryTest, TextsSelectTheExpectedRows) {
  // Some cases need tracing. An empty text matches every row. Between is inclusive and takes its
  // bounds in either order. 6005.00 equals 6005 because numbers compare by value. Under < c, BBC
  // World Service, bbc and Adventist World sort first, but CHU does not, since it is longer than c
  // with the same first letter. Unbracketed, M OR N AND > 6000 means M OR (N AND > 6000): CHU at
  // 3330 passes as M, while Radio Nord at 5905 fails. Brackets then drop CHU.
  const struct {
    const char* text;
    std::vector<size_t> rows;
  } cases[] = {
      {"", {0, 1, 2, 3, 4, 5}},
      {"FREQUENCY between 5900 and 6200", {0, 1, 2}},
      {"frequency BETWEEN 6200 AND 5900", {0, 1, 2}},
      {"FREQUENCY = 6005", {1}},
      {"FREQUENCY equals 6005.00", {1}},
      {"FREQUENCY < 6005", {0, 5}},
      {"FREQUENCY <= 6005", {0, 1, 5}},
      {"FREQUENCY>9410", {4}},
      {"FREQUENCY >= 9410", {3, 4}},
      // Text compares without regard to case, whole values for equals.
      {"STATIONNAME equals BBC", {3}},
      {"PROGRAMNAME contains NEWS", {0, 1}},
      {"STATIONNAME begins with radio", {0, 2}},
      {"STATIONNAME < c", {1, 3, 4}},
      // Values holding a quote.
      {"STATIONNAME contains \"d'Ivoire\"", {2}},
      {"PROGRAMNAME = 'Children''s Hour'", {2}},
      {"PROGRAMNAME = \"Children's hour\"", {2}},
      // AND binds before OR; parentheses group.
      {"PROGRAMTYPE = M OR PROGRAMTYPE = N AND FREQUENCY > 6000", {1, 4, 5}},
      {"(PROGRAMTYPE = M OR PROGRAMTYPE = N) AND FREQUENCY > 6000", {1, 4}},
      {"FREQUENCY between 5900 and 6200 AND PROGRAMNAME contains news", {0, 1}},
      {"STATIONNAME = x OR STATIONNAME = chu OR PROGRAMNAME = hymns", {4, 5}},
  };
  // Each failure carries its text, so one wrong case does not hide the others.
  for (const auto& c : cases) EXPECT_EQ(Matching(c.text), c.rows) << c.text;
}

TEST_F(ScheduleQueryTest, MalformedTextsAreRefusedWithTheirPosition) {
  // Positions count characters from 1 and point where the fault starts. In FREQUENCY 6005 the
  // number begins at 11, and in STATIONNAME = Radio Nord the stray Nord begins at 21. A missing
  // word at the end points one past the text: 23 for the 22 characters of FREQUENCY between 5900.
  // With 4800 opening brackets, the error falls at the 33rd, the first beyond the nesting limit.
  const struct {
    std::string text;
    size_t position;
    const char* reason;
  } cases[] = {
      {"STATION = x", 1, "unknown field STATION"},
      {"FREQUENCY 6005", 11, "expected a comparison"},
      {"FREQUENCY contains 59", 11, "compared by number"},
      {"FREQUENCY = abc", 13, "needs a number"},
      {"FREQUENCY between 5900", 23, "expected and"},
      {"STATIONNAME = \"open", 15, "not closed"},
      {"(FREQUENCY > 1", 15, "expected )"},
      {"FREQUENCY > 1 )", 15, "closes nothing"},
      {"STATIONNAME = Radio Nord", 21, "expected AND, OR"},
      {"STATIONNAME = Rádio Nord", 21, "expected AND, OR"},  // characters, not bytes
      {"FREQUENCY > 1 AND", 18, "expected a field"},
      {"STATIONNAME begins radio", 20, "expected with"},
      {std::string(kQueryTextLimit + 1, ' '), kQueryTextLimit + 1, "at most 8192"},
      {"FREQUENCY > nan", 13, "needs a number"},
      {"FREQUENCY < -inf", 13, "needs a number"},
      {std::string(4800, '('), 33, "nest at most 32"},
  };
  for (const auto& c : cases) {
    const auto parsed = ScheduleQuery::Parse(c.text);
    const auto* error = std::get_if<QueryError>(&parsed);
    ASSERT_NE(error, nullptr) << c.text;
    EXPECT_EQ(error->position, c.position) << c.text;
    // The reason is matched as a part, so the full message may carry more detail around the
    // expected phrase.
    EXPECT_NE(error->reason.find(c.reason), std::string::npos) << c.text << ": " << error->reason;
  }
}

TEST_F(ScheduleQueryTest, ThirtyTwoLevelsOfParenthesesAreEnough) {
  // Exactly 32 brackets parse, one fewer than the depth refused among the malformed texts.
  const std::string text = std::string(32, '(') + "FREQUENCY > 1" + std::string(32, ')');
  EXPECT_TRUE(std::holds_alternative<ScheduleQuery>(ScheduleQuery::Parse(text)));
}

TEST(ScheduleQueryTextTest, IsWrittenOutReadablyAndReadsBackTheSame) {
  // Several rules shape the written text. Field names, AND and OR come out in upper case, and =
  // becomes equals. Brackets are kept only where AND would otherwise bind first. A value goes in
  // double quotes when it holds a quote or would read as a keyword such as and, with any double
  // quote inside doubled.
  const struct {
    const char* typed;
    const char* written;
  } cases[] = {
      {"frequency between 5900 and 6200 and programname contains news",
       "FREQUENCY between 5900 and 6200 AND PROGRAMNAME contains news"},
      {"(stationname = a or stationname = b) and txlocation begins with Nau",
       "(STATIONNAME equals a OR STATIONNAME equals b) AND TXLOCATION begins with Nau"},
      {"stationname = a or (stationname = b and cirafzone = 27)",
       "STATIONNAME equals a OR STATIONNAME equals b AND CIRAFZONE equals 27"},
      {"PROGRAMNAME = 'Children''s Hour'", "PROGRAMNAME equals \"Children's Hour\""},
      {"STATIONNAME contains 'say \"hi\"'", "STATIONNAME contains \"say \"\"hi\"\"\""},
      {"PROGRAMNAME = and", "PROGRAMNAME equals \"and\""},
  };
  for (const auto& c : cases) {
    const auto parsed = ScheduleQuery::Parse(c.typed);
    ASSERT_TRUE(std::holds_alternative<ScheduleQuery>(parsed)) << c.typed;
    const std::string& written = std::get<ScheduleQuery>(parsed).Text();
    EXPECT_EQ(written, c.written);
    // Writing the reparsed text must give the same text back, so the canonical form is stable
    // under a second round.
    const auto again = ScheduleQuery::Parse(written);
    ASSERT_TRUE(std::holds_alternative<ScheduleQuery>(again)) << written;
    EXPECT_EQ(std::get<ScheduleQuery>(again).Text(), written);
  }
  // The value with a space is quoted, while 10N stays bare.
  EXPECT_EQ(ConditionText({"LATITUDE", Comparison::kBetween, "10N", "20 N"}),
            "LATITUDE between 10N and \"20 N\"");
}

}  // namespace
}  // namespace sonarch
