#pragma once

#include <string>

#include "lockprobe/probe_io.h"
#include "lockprobe/probe_report.h"
#include "lockprobe/session_semaphore.h"

namespace sonarch {

// The tests two copies of the probe run together on one test file, in turns
// taken through the semaphore file. Both copies take the same turns whatever
// they find, so that neither is left waiting.
class DualSessionTests {
 public:
  DualSessionTests(ProbeIo& io, std::string testFile, std::string semaphoreFile,
                   std::string program, std::string path);

  void Run(ProbeReport& report);

 private:
  // Finds or makes the semaphore: which copy this is. False when it failed.
  bool Meet();
  TestResult ExclusiveAccess();
  TestResult SharedCommit();
  TestResult RegionLock(bool locksWork);

  // The first copy's turn ends by creating the semaphore and waiting until
  // the second deletes it; the second copy's starts when it appears.
  void HandOver();
  void AwaitTurn();
  void HandBack();

  ProbeIo& io_;
  Console& console_ = io_.console();
  SessionSemaphore semaphore_;
  std::string name_;
  std::string program_;
  std::string path_;
  bool first_ = true;
  bool synced_ = true;
};

}  // namespace sonarch
