#pragma once

#include <string>

#include "lockprobe/probe_io.h"
#include "lockprobe/probe_report.h"

namespace sonarch {

// Tests 1 to 8: creating and deleting, attributes, exclusive and shared
// opens, commit between two handles, and region locks.
class SharingTests {
 public:
  SharingTests(ProbeIo& io, std::string testFile) : io_(io), name_(std::move(testFile)) {}

  void Run(ProbeReport& report);

 private:
  TestResult RunTest(int number);
  TestResult CreateModifyDelete();
  TestResult Attributes();
  TestResult ExclusiveAccess();
  TestResult SharedRead();
  TestResult SharedModify();
  TestResult Commit();
  // Each handle in turn writes and commits; the other must see the length.
  bool CommitRound(CommitMethod method);
  TestResult RegionLocks();
  TestResult AdjacentLocks();
  [[nodiscard]] bool OpenModifyPair(ProbeFile& a, ProbeFile& b);

  ProbeIo& io_;
  Console& console_ = io_.console();
  std::string name_;
  // Test 5's two handles, which test 6 goes on with.
  ProbeFile first_;
  ProbeFile second_;
};

}  // namespace sonarch
