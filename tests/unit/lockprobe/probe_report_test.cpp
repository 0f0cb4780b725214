#include "lockprobe/probe_report.h"

#include <gtest/gtest.h>

#include <sstream>
#include <utility>
#include <vector>

namespace sonarch {
namespace {

struct VerdictCase {
  std::vector<std::pair<int, TestResult>> results;  // by test number; the rest pass
  bool lseekWrong;
  bool passed;
  const char* shows;
};

void PrintTo(const VerdictCase& c, std::ostream* out) {
  for (const auto& [test, result] : c.results)
    *out << "#" << test << " " << ResultName(result) << " ";
  if (c.lseekWrong) *out << "lseek wrong";
}

class Verdict : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(Verdict, FollowsThePassRules) {
  const VerdictCase& c = GetParam();
  ProbeReport report;
  for (int test = 1; test <= 11; ++test) report[TestSlot(test)] = TestResult::kPassed;
  for (const auto& [test, result] : c.results) report[TestSlot(test)] = result;
  ProbeFlags flags;
  flags.lseekWrong = c.lseekWrong;
  std::istringstream in;
  std::ostringstream out;
  Console console(in, out);

  EXPECT_EQ(report.PrintSummary(console, flags), c.passed);
  const std::string text = out.str();
  EXPECT_NE(text.find(c.passed ? "\nYour system Passed.\n" : "\nYour system FAILED!\n"),
            std::string::npos);
  EXPECT_NE(text.find(c.shows), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, Verdict,
    ::testing::Values(
        VerdictCase{{}, false, true, "Semaphore   not run  (semaphore-file kludge)\n"},
        VerdictCase{{{8, TestResult::kFailed}, {9, TestResult::kFailed}, {10, TestResult::kFailed}},
                    false,
                    true,
                    "\"NTFS35BUG Y\" in REVKIT.CFG"},
        VerdictCase{{{11, TestResult::kFailed}}, false, false, "Test #11    FAILED!"},
        VerdictCase{{{7, TestResult::kFailed}}, false, false, "Test #7     FAILED!"},
        // A commit that other handles only see by lseek is a known server
        // setting, not a broken system.
        VerdictCase{{{6, TestResult::kFailed}}, false, true, "\"NT351BUG Y\" in REVKIT.CFG.\n"},
        VerdictCase{{{6, TestResult::kFailed}}, true, false, "\"true commit = on\""},
        VerdictCase{{{5, TestResult::kFailed}, {6, TestResult::kFailed}},
                    false,
                    false,
                    "Test #6     FAILED!"},
        VerdictCase{{{8, TestResult::kPassedStar}}, false, true, "Unix file servers"},
        VerdictCase{{{3, TestResult::kFailedStar}}, false, true, "Test #3     failed*"}));

TEST(Summary, LabelsTheSecondCopysTwoSessionTestsWithB) {
  ProbeReport report;
  ProbeFlags flags;
  flags.secondSession = true;
  std::istringstream in;
  std::ostringstream out;
  Console console(in, out);
  (void)report.PrintSummary(console, flags);
  const std::string text = out.str();
  EXPECT_NE(text.find("\nTest #3-B   not run"), std::string::npos);
  EXPECT_NE(text.find("\nTest #5&6-B not run"), std::string::npos);
  EXPECT_NE(text.find("\nTest #7-B   not run"), std::string::npos);
}

TEST(ResultOrder, KeepsTheMostSeriousOutcome) {
  EXPECT_EQ(Worse(TestResult::kPassed, TestResult::kPassedStar), TestResult::kPassedStar);
  EXPECT_EQ(Worse(TestResult::kFailedStar, TestResult::kPassedStar), TestResult::kFailedStar);
  EXPECT_EQ(Worse(TestResult::kFailedStar, TestResult::kFailed), TestResult::kFailed);
  EXPECT_EQ(Worse(TestResult::kNotRun, TestResult::kPassed), TestResult::kPassed);
}

}  // namespace
}  // namespace sonarch
