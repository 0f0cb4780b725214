#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "probe_folder.h"

namespace sonarch {
namespace {

// The output with the folder and the handle numbers, which differ from run to
// run, replaced by {DIR} and {H}; file sizes stay, since they must not change.
std::string Normalised(std::string text, const std::string& folder) {
  for (std::size_t at; (at = text.find(folder)) != std::string::npos;) {
    text.replace(at, folder.size(), "{DIR}/");
  }
  text = std::regex_replace(text, std::regex("handles [0-9]+ and [0-9]+"), "handles {H} and {H}");
  return std::regex_replace(text, std::regex("([Hh]andle[= ]|os_hand=|h=)[0-9]+"), "$1{H}");
}

std::string Golden(const char* name) {
  std::ifstream file(std::string(SONARCH_FIXTURES) + "/lockprobe/" + name);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(AutoRun, OnALocalFolderPrintsTheGoldenReportAndPasses) {
  test::ProbeFolder folder;
  FileCalls calls;
  const test::ProbeRun run = test::RunProbe({folder.path(), "AUTO"}, calls);
  EXPECT_EQ(Normalised(run.output, folder.path()), Golden("auto_local.txt"));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << "the scratch file was left behind";
}

TEST(AutoRun, DebugLinesShowTheLevelAndEachHandle) {
  test::ProbeFolder folder;
  FileCalls calls;
  const test::ProbeRun run = test::RunProbe({"-d2", folder.path(), "auto"}, calls);
  EXPECT_NE(run.output.find("\n dbg: debug level 2\n"), std::string::npos);
  EXPECT_NE(run.output.find("\n dbg: open, h= "), std::string::npos);
  EXPECT_EQ(run.exitCode, 0);
}

// A file system whose region locks fail outright.
class LocksRefused : public FileCalls {
 public:
  int Lock(int, long, long) override { return -ENOLCK; }
};

// One whose region locks are granted to everyone, as with locks that never
// leave the client.
class LocksIgnored : public FileCalls {
 public:
  int Lock(int, long, long) override { return 0; }
  int Unlock(int, long, long) override { return 0; }
};

template <typename Calls>
class BrokenLocks : public ::testing::Test {};
using LockFaults = ::testing::Types<LocksRefused, LocksIgnored>;
TYPED_TEST_SUITE(BrokenLocks, LockFaults);

TYPED_TEST(BrokenLocks, FailTestsSevenAndEightAndTheSystem) {
  test::ProbeFolder folder;
  TypeParam calls;
  const test::ProbeRun run = test::RunProbe({folder.path(), "AUTO"}, calls);
  const std::string& text = run.output;
  EXPECT_NE(text.find("Test #6: Passed.\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Test #7: FAILED!\n"), std::string::npos);
  EXPECT_NE(text.find("Test #8: FAILED!\n"), std::string::npos);
  EXPECT_NE(text.find("Test #9: Passed.\n"), std::string::npos);
  EXPECT_NE(text.find("\nTest #7     FAILED!  (File region locking, and lock errors)\n"),
            std::string::npos);
  EXPECT_TRUE(text.ends_with("\nYour system FAILED!\n"));
  EXPECT_EQ(run.exitCode, 1);
}

TEST(BrokenLocks, ThatAreNotSupportedAskForShare) {
  test::ProbeFolder folder;
  LocksRefused calls;
  const test::ProbeRun run = test::RunProbe({folder.path(), "AUTO"}, calls);
  EXPECT_NE(run.output.find("lock failed (handle "), std::string::npos);
  EXPECT_NE(run.output.find("Err=37=ENOLCK\nYou may need to load SHARE.\n"), std::string::npos);
}

// A disk with `room` bytes left.
class FillingDisk : public FileCalls {
 public:
  explicit FillingDisk(long room) : room_(room) {}
  long Write(int handle, const char* data, std::size_t size) override {
    if (room_ <= 0) return -ENOSPC;
    const long written = FileCalls::Write(handle, data, std::min<std::size_t>(size, room_));
    room_ -= std::max(written, 0L);
    return written;
  }

 private:
  long room_;
};

TEST(FullDisk, FailsTheAppendTestsAndSaysItWasTheOnlyReason) {
  test::ProbeFolder folder;
  FillingDisk calls(40000);  // 1024 bytes in tests 1-8, 18870 in test 9 before its 32381
  const test::ProbeRun run = test::RunProbe({folder.path(), "AUTO"}, calls);
  const std::string& text = run.output;
  EXPECT_NE(text.find("Test #8: passed*\n"), std::string::npos);
  EXPECT_NE(text.find("ERROR: Only 20106 of 32381 bytes were written to handle "),
            std::string::npos)
      << text;
  for (const char* failed : {"Test #9: FAILED!\n", "Test #10: FAILED!\n", "Test #11: FAILED!\n"}) {
    EXPECT_NE(text.find(failed), std::string::npos) << failed;
  }
  EXPECT_TRUE(text.ends_with(
      "\nYour system FAILED!\n\nERROR: One or more tests failed only because the disk filled up "
      "during the test.\n\nThis test requires ~150K free on the target drive.\nPlease free some "
      "disk space and re-run the test.\n"));
  EXPECT_EQ(run.exitCode, 1);
}

}  // namespace
}  // namespace sonarch
