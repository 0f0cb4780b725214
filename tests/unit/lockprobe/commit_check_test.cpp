#include <gtest/gtest.h>

#include <sstream>

#include "lockprobe/probe_io.h"
#include "probe_folder.h"

namespace sonarch {
namespace {

// A network directory that lags: after each commit, the length looked up by
// name stays 128 bytes short for a number of lookups, or until the file is
// closed.
class LaggingDirectory : public FileCalls {
 public:
  LaggingDirectory(int staleLookups, bool closeRefreshes)
      : staleLookups_(staleLookups), closeRefreshes_(closeRefreshes) {}

  int Commit(int handle) override {
    stale_ = staleLookups_;
    return FileCalls::Commit(handle);
  }
  int Close(int handle) override {
    if (closeRefreshes_) stale_ = 0;
    return FileCalls::Close(handle);
  }
  long FindFirstLength(const std::string& path) override {
    const long length = FileCalls::FindFirstLength(path);
    if (stale_ == 0) return length;
    --stale_;
    return length - 128;
  }

 private:
  int staleLookups_;
  bool closeRefreshes_;
  int stale_ = 0;
};

constexpr int kForever = 1 << 20;

struct LagCase {
  int staleLookups;
  bool closeRefreshes;
  TestResult result;
  const char* shows;
};

void PrintTo(const LagCase& c, std::ostream* out) {
  *out << c.staleLookups << " stale lookups" << (c.closeRefreshes ? ", until closed" : "");
}

class CommitCheck : public ::testing::TestWithParam<LagCase> {};

TEST_P(CommitCheck, ClimbsFromRetriesToReopeningAsTheLagRequires) {
  const LagCase& c = GetParam();
  test::ProbeFolder folder;
  LaggingDirectory calls(c.staleLookups, c.closeRefreshes);
  std::istringstream in;
  std::ostringstream out;
  Console console(in, out);
  ProbeFlags flags;
  ProbeIo io(console, calls, flags, test::FastTimings(), false);
  ProbeFile file;
  ASSERT_EQ(io.Open(file, folder.TestFile(), OpenKind::kReplace), 0);
  ASSERT_EQ(io.Write128(file), ProbeIo::kBlock);

  EXPECT_EQ(io.CommitCheck(file), c.result);
  EXPECT_NE(out.str().find(c.shows), std::string::npos) << out.str();
  EXPECT_TRUE(file.IsOpen());
  EXPECT_EQ(file.position, 128);
  EXPECT_FALSE(flags.lseekWrong);
  io.Close(file);
}

INSTANTIATE_TEST_SUITE_P(
    Lags, CommitCheck,
    ::testing::Values(
        LagCase{0, false, TestResult::kPassed,
                "rc=0\nFile-Commit was successful (findfirst returned correct size).\n"},
        LagCase{3, false, TestResult::kPassedStar,
                "Retrying..... recovered!\n"
                " REVKIT would recover from this by pausing, then retrying the find-first.\n"},
        LagCase{kForever, true, TestResult::kFailedStar,
                " failed!\n Even after 1 seconds of retries, the wrong length was returned.\n"},
        LagCase{kForever, false, TestResult::kFailed,
                "ERROR: Even a full close/reopen of the file didn't cause the file length to\n"
                "be correctly updated!  Your network or OS is badly broken.\n"}));

TEST(WriteBuffer, HoldsItsHeadingThenWholePatternLines) {
  const std::vector<char> buffer = MakeWriteBuffer(9216);
  const std::string text(buffer.begin(), buffer.end());
  const std::string heading =
      "\r\n(LOCKPROBE's 9216-byte buffer) --  Go ahead and discard this scratch file.\r\n";
  EXPECT_EQ(text.substr(0, heading.size()), heading);
  // The heading is padded to the end of the pattern's second line.
  EXPECT_EQ(text.substr(heading.size(), 106 - heading.size()),
            std::string(106 - heading.size(), ' '));
  const std::string line = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz\r\n";
  EXPECT_EQ(text.substr(106, 2 + line.size()), "\r\n" + line);
  EXPECT_EQ(text.substr(9216 - 6), "efghij");  // 9216 = 170 lines of 54, and 36
}

}  // namespace
}  // namespace sonarch
