#include "lockprobe/file_calls.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "probe_folder.h"

namespace sonarch {
namespace {

// Two opens of one file inside one process must exclude each other as two
// programs would, which is what the probe's single-copy tests rely on.
struct SharingCase {
  OpenKind holder;
  OpenKind second;
  bool allowed;
};

void PrintTo(const SharingCase& c, std::ostream* out) {
  *out << NameOf(c.holder) << " then " << NameOf(c.second);
}

class Sharing : public ::testing::TestWithParam<SharingCase> {
 protected:
  test::ProbeFolder folder_;
  FileCalls calls_;
};

TEST_P(Sharing, FollowsTheDenyModes) {
  const SharingCase& c = GetParam();
  const std::string name = folder_.TestFile();
  const int created = calls_.Open(name, OpenKind::kReplace);
  ASSERT_GE(created, 0);
  ASSERT_EQ(calls_.Close(created), 0);

  const int holder = calls_.Open(name, c.holder);
  ASSERT_GE(holder, 0);
  const int second = calls_.Open(name, c.second);
  if (c.allowed) {
    EXPECT_GE(second, 0);
    calls_.Close(second);
  } else {
    EXPECT_EQ(second, -EAGAIN);
    EXPECT_TRUE(IsRetriable(-second));
  }
  calls_.Close(holder);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Sharing,
    ::testing::Values(SharingCase{OpenKind::kReplace, OpenKind::kReplace, false},
                      SharingCase{OpenKind::kReplace, OpenKind::kModify, false},
                      SharingCase{OpenKind::kAppend, OpenKind::kRead, false},
                      SharingCase{OpenKind::kRead, OpenKind::kRead, true},
                      SharingCase{OpenKind::kRead, OpenKind::kAppend, false},
                      SharingCase{OpenKind::kRead, OpenKind::kModify, false},
                      SharingCase{OpenKind::kModify, OpenKind::kModify, true}));

class FileCallsTest : public ::testing::Test {
 protected:
  long Length() { return calls_.FindFirstLength(folder_.TestFile()); }

  test::ProbeFolder folder_;
  FileCalls calls_;
};

TEST_F(FileCallsTest, ARefusedReplaceLeavesTheHoldersData) {
  const std::string name = folder_.TestFile();
  const int holder = calls_.Open(name, OpenKind::kReplace);
  ASSERT_EQ(calls_.Write(holder, "0123456789", 10), 10);
  EXPECT_EQ(calls_.Open(name, OpenKind::kReplace), -EAGAIN);
  EXPECT_EQ(Length(), 10);
  calls_.Close(holder);
  const int again = calls_.Open(name, OpenKind::kReplace);
  EXPECT_EQ(Length(), 0);
  calls_.Close(again);
}

TEST_F(FileCallsTest, RegionLocksConflictBetweenOpensAndNotWithModify) {
  const std::string name = folder_.TestFile();
  calls_.Close(calls_.Open(name, OpenKind::kReplace));
  const int first = calls_.Open(name, OpenKind::kModify);
  const int second = calls_.Open(name, OpenKind::kModify);
  ASSERT_EQ(calls_.Lock(first, 0, 128), 0);
  EXPECT_EQ(calls_.Lock(second, 64, 128), -EAGAIN);
  EXPECT_EQ(calls_.Lock(second, 128, 128), 0);  // adjacent
  // A region lock is no sharing lock: a further MODIFY open still works.
  const int third = calls_.Open(name, OpenKind::kModify);
  EXPECT_GE(third, 0);
  EXPECT_EQ(calls_.Unlock(first, 0, 128), 0);
  EXPECT_EQ(calls_.Lock(third, 0, 128), 0);
  for (const int handle : {first, second, third}) calls_.Close(handle);
}

TEST_F(FileCallsTest, ClosingADuplicateKeepsTheLocks) {
  const std::string name = folder_.TestFile();
  calls_.Close(calls_.Open(name, OpenKind::kReplace));
  const int holder = calls_.Open(name, OpenKind::kAppend);
  const int copy = calls_.Duplicate(holder);
  ASSERT_GE(copy, 0);
  EXPECT_EQ(calls_.Close(copy), 0);
  EXPECT_EQ(calls_.Open(name, OpenKind::kRead), -EAGAIN);
  calls_.Close(holder);
}

TEST_F(FileCallsTest, ReadOnlyIsTheOwnersWritePermission) {
  const std::string name = folder_.TestFile();
  calls_.Close(calls_.Open(name, OpenKind::kReplace));
  EXPECT_EQ(calls_.ReadOnly(name), 0);
  ASSERT_EQ(calls_.SetReadOnly(name, true), 0);
  EXPECT_EQ(calls_.ReadOnly(name), 1);
  ASSERT_EQ(calls_.SetReadOnly(name, false), 0);
  EXPECT_EQ(calls_.ReadOnly(name), 0);
  EXPECT_EQ(calls_.ReadOnly(name + ".none"), -ENOENT);
}

TEST(ErrorNames, AreErrnosOwnNames) {
  EXPECT_EQ(ErrorName(ENOENT), "ENOENT");
  EXPECT_EQ(ErrorName(EACCES), "EACCES");
  EXPECT_EQ(ErrorName(EAGAIN), "EAGAIN");
  EXPECT_EQ(ErrorName(99999), "unknown");
  EXPECT_FALSE(IsRetriable(EACCES));
}

}  // namespace
}  // namespace sonarch
