#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "probe_folder.h"

namespace sonarch {
namespace {

class ManualMode : public ::testing::Test {
 protected:
  test::ProbeRun Run(const char* mode, const std::string& typed) {
    return test::RunProbe({folder_.TestFile(), mode}, calls_, typed);
  }
  long Length() { return calls_.FindFirstLength(folder_.TestFile()); }

  test::ProbeFolder folder_;
  FileCalls calls_;
};

TEST_F(ManualMode, ModifyLocksWritesAndUnlocksAsChosen) {
  calls_.Close(calls_.Open(folder_.TestFile(), OpenKind::kReplace));
  const test::ProbeRun run = Run("modify", "x\nl\nW\nU\nW\nC\n");
  const std::string& text = run.output;
  EXPECT_NE(text.find("  L - lock the 128 bytes at offset 0\nW, C, R or L, please: "),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("File/region lock succeeded (handle "), std::string::npos);
  // While locked, writes go to the locked region; after the unlock, to the end.
  EXPECT_NE(text.find("  U - unlock the 128 bytes at offset 0\n"), std::string::npos);
  EXPECT_NE(text.find("File/region unlock succeeded (handle "), std::string::npos);
  EXPECT_NE(text.find("Select next operation:\n  W - write 128 bytes at offset 128 and commit\n"),
            std::string::npos);
  EXPECT_EQ(Length(), 256);
  EXPECT_EQ(run.exitCode, 0);
}

// Another program appends 100 bytes just before the session's third look at
// the end of the file: the open, the first re-check, the re-check after R.
class AnotherProgramAppends : public FileCalls {
 public:
  long Seek(int handle, long offset, int whence) override {
    if (whence == SEEK_END && ++endSeeks_ == 3) {
      const int other = open(name_.c_str(), O_WRONLY | O_APPEND);
      EXPECT_EQ(write(other, std::string(100, 'x').data(), 100), 100);
      close(other);
    }
    return FileCalls::Seek(handle, offset, whence);
  }
  std::string name_;

 private:
  int endSeeks_ = 0;
};

TEST_F(ManualMode, ReportsASizeChangedByAnotherProgram) {
  calls_.Close(calls_.Open(folder_.TestFile(), OpenKind::kReplace));
  AnotherProgramAppends calls;
  calls.name_ = folder_.TestFile();
  const test::ProbeRun run = test::RunProbe({folder_.TestFile(), "MODIFY"}, calls, "R\nW\nC\n");
  EXPECT_NE(run.output.find("Note: another program changed the file size, from 0 to 100.\n"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("Wrote 128 bytes at offset 100 to handle "), std::string::npos);
  EXPECT_EQ(Length(), 228);
}

// A directory that once gives a length one byte too long, at the session's
// first re-check.
class DirectoryGlitch : public FileCalls {
 public:
  long FindFirstLength(const std::string& path) override {
    return FileCalls::FindFirstLength(path) + (++lookups_ == 2 ? 1 : 0);
  }

 private:
  int lookups_ = 0;
};

TEST_F(ManualMode, AnInconsistentLengthOffersRecoveryByReopening) {
  calls_.Close(calls_.Open(folder_.TestFile(), OpenKind::kReplace));
  DirectoryGlitch calls;
  const test::ProbeRun run = test::RunProbe({folder_.TestFile(), "APPEND"}, calls, "Y\nC\n");
  const std::string& text = run.output;
  EXPECT_NE(text.find("gives a file length of 0, but find-first gives 1.\n"
                      "Do you wish to attempt recovery via close/re-open? "),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("for APPEND was successful", text.find("recovery")), std::string::npos);
  EXPECT_EQ(run.exitCode, 0);
}

TEST_F(ManualMode, AHeldFileOffersARetryAndGivingUpExitsWithOne) {
  const int holder = calls_.Open(folder_.TestFile(), OpenKind::kReplace);
  const test::ProbeRun run = Run("READ", "y\nmaybe\nN\n");
  const std::string prompt =
      "Do you wish to retry the open?  Enter \"Y\" to retry, or \"N\" to exit: ";
  const std::string& text = run.output;
  const std::size_t first = text.find(prompt);
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_NE(text.find(prompt, first + 1), std::string::npos);
  EXPECT_NE(text.find("Y or N, please: "), std::string::npos);
  EXPECT_EQ(run.exitCode, 1);
  calls_.Close(holder);
}

TEST_F(ManualMode, ReadWaitsForEnter) {
  calls_.Close(calls_.Open(folder_.TestFile(), OpenKind::kReplace));
  const test::ProbeRun run = Run("READ", "\n");
  EXPECT_TRUE(run.output.ends_with("Press ENTER to close and exit")) << run.output;
  EXPECT_EQ(run.exitCode, 0);
}

TEST_F(ManualMode, EndOfInputClosesTheFile) {
  const test::ProbeRun run = Run("REPLACE", "");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_GE(calls_.Open(folder_.TestFile(), OpenKind::kReplace), 0);
}

}  // namespace
}  // namespace sonarch
