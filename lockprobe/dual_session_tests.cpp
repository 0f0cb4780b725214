/*
 * Two copies of the probe, run from different sessions, test one file together and pass turns
 * through a semaphore file. Meet decides which copy this is. After that, the first copy hands over
 * by creating the semaphore and waiting for its deletion; the second waits for it to appear, does
 * its part and hands back by deleting it. So every HandOver in a test must pair with one AwaitTurn
 * and one HandBack. A failed create or delete clears synced_, which makes all later turn calls
 * no-ops, stops Run's loop and fails the semaphore slot.
 */
#include "lockprobe/dual_session_tests.h"

#include <cstdio>

namespace sonarch {
namespace {

// The second copy tries every kind while the first holds the file open for REPLACE.
constexpr OpenKind kAllKinds[] = {OpenKind::kReplace, OpenKind::kAppend, OpenKind::kModify,
                                  OpenKind::kRead};

}  // namespace

DualSessionTests::DualSessionTests(ProbeIo& io, std::string testFile, std::string semaphoreFile,
                                   std::string program, std::string path)
    : io_(io),
      semaphore_(io, std::move(semaphoreFile)),
      name_(std::move(testFile)),
      program_(std::move(program)),
      path_(std::move(path)) {}

void DualSessionTests::HandOver() {
  // Once synchronization is lost the turn calls return at once, so this copy no longer blocks on
  // the semaphore.
  if (!synced_) return;
  if (!semaphore_.Create()) {
    console_.Print("ERROR: could not create semaphore file, \"%s\".\nRemainder of tests aborted.\n",
                   semaphore_.path().c_str());
    synced_ = false;
    return;
  }
  // Blocks until the second copy's HandBack deletes the file; that deletion marks the end of the
  // other copy's turn.
  semaphore_.AwaitDeletion();
}

void DualSessionTests::AwaitTurn() {
  if (synced_) semaphore_.AwaitCreation();
}

void DualSessionTests::HandBack() {
  if (!synced_) return;
  if (!semaphore_.Delete()) {
    console_.Print("ERROR: couldn't delete semaphore file, %s.  Synchronization lost!\n",
                   semaphore_.path().c_str());
    synced_ = false;
  }
}

bool DualSessionTests::Meet() {
  // A semaphore already present means another copy created it and is now waiting for it to be
  // deleted.
  if (semaphore_.Exists()) {
    console_.Print("Found semaphore file, %s; this must be the 2nd copy of %s.\n",
                   semaphore_.path().c_str(), program_.c_str());
    first_ = false;
    // Shared flag for the summary: this run was the second session.
    io_.flags().secondSession = true;
    // Deleting the semaphore here releases the first copy from its wait at the end of Meet.
    HandBack();
    return synced_;
  }
  if (!semaphore_.Create()) {
    console_.Print("ERROR: could not create semaphore file, \"%s\".\nRemainder of tests aborted.\n",
                   semaphore_.path().c_str());
    return false;
  }
  console_.Print(
      "\nOkay, now run \"%s %s AUTO2\" again, from another computer or\n"
      "session.  (For the most rigorous test, run it from another computer while\n"
      "logged on with a different network user ID.)  This copy of %s will\n"
      "wait while you do so.\n",
      program_.c_str(), path_.c_str(), program_.c_str());
  // The second copy's HandBack inside its own Meet ends this wait.
  semaphore_.AwaitDeletion();
  return true;
}

void DualSessionTests::Run(ProbeReport& report) {
  if (!Meet()) {
    report[kSemaphoreSlot] = TestResult::kFailed;
    return;
  }
  const int session = first_ ? 1 : 2;
  // Test #7's single-session result, already in the report; only an outright failure stops the
  // locking part of the dual test, so a test #7 that was not run still counts as working.
  const bool locksWork = report[TestSlot(7)] != TestResult::kFailed;
  struct Dual {
    const char* label;
    std::size_t slot;
  };
  constexpr Dual kTests[] = {{"Test #3-dual_session", kDualExclusiveSlot},
                             {"Test #5&6-dual_session", kDualCommitSlot},
                             {"Test #7-dual_session", kDualLockSlot}};
  for (const Dual& test : kTests) {
    if (!synced_) break;
    io_.AnnounceTest(test.label);
    // Each copy runs its own side of the same test; the test functions branch on first_.
    const TestResult result = test.slot == kDualExclusiveSlot ? ExclusiveAccess()
                              : test.slot == kDualCommitSlot  ? SharedCommit()
                                                              : RegionLock(locksWork);
    // Losing sync during a test fails it whatever its own outcome, since the partner's steps no
    // longer line up.
    report[test.slot] = synced_ ? result : TestResult::kFailed;
    // snprintf cuts the text off to fit the 40-byte array.
    char shown[40];
    std::snprintf(shown, sizeof shown, "%s (lockprobe session %d)",
                  ResultName(report[test.slot]).data(), session);
    io_.ReportTest(test.label, shown);
  }
  report[kSemaphoreSlot] = synced_ ? TestResult::kPassed : TestResult::kFailed;
  // Only the first copy removes the test file, and only when both copies reached the end together;
  // by then the second copy has closed it.
  if (first_ && synced_) (void)io_.calls().Remove(name_);
}

TestResult DualSessionTests::ExclusiveAccess() {
  TestResult result = TestResult::kPassed;
  ProbeFile file;
  if (first_) {
    // The first copy holds the file open for REPLACE, with its exclusive lock, through the second
    // copy's first turn.
    if (io_.Open(file, name_, OpenKind::kReplace) != 0 || io_.Write128(file) != ProbeIo::kBlock) {
      result = TestResult::kFailed;
    }
    HandOver();
    io_.Close(file);
    // Second turn: the file is now closed, so the second copy's READ open should succeed.
    HandOver();
    return result;
  }
  AwaitTurn();
  console_.Print("(other session has %s open exclusive)\n", name_.c_str());
  for (const OpenKind kind : kAllKinds) {
    // A success here is an error; its handle is closed so that its own lock cannot refuse the READ
    // open that follows.
    const int error = io_.Open(file, name_, kind, true);
    if (error == 0) {
      console_.Print("ERROR: the open for %s succeeded.\n", NameOf(kind).data());
      io_.Close(file);
    }
    // Only a retriable (EAGAIN) refusal passes; any other error means the open failed for some
    // other reason.
    if (!IsRetriable(error)) result = TestResult::kFailed;
  }
  HandBack();
  AwaitTurn();
  console_.Print("(other session has now closed %s)\n", name_.c_str());
  if (io_.Open(file, name_, OpenKind::kRead) != 0) result = TestResult::kFailed;
  io_.Close(file);
  HandBack();
  return result;
}

TestResult DualSessionTests::SharedCommit() {
  TestResult result = TestResult::kPassed;
  ProbeFile file;
  if (first_) {
    // Both copies open for MODIFY before anything is written, so the second copy's open records
    // the length from before the append.
    const bool opened = io_.Open(file, name_, OpenKind::kModify) == 0;
    HandOver();
    // Runs after the second copy has opened and handed back.
    if (opened && io_.SeekEnd(file) >= 0 && io_.Write128(file) == ProbeIo::kBlock) {
      result = io_.CommitCheck(file);
      console_.Print("Copy #1 has appended 128 bytes to %s.  New length is %ld.\n", name_.c_str(),
                     file.knownLength);
    } else {
      result = TestResult::kFailed;
    }
    HandOver();
    io_.Close(file);
    return result;
  }
  AwaitTurn();
  const bool opened = io_.Open(file, name_, OpenKind::kModify) == 0;
  // Example: with a 1024-byte file, the second copy expects 1024 plus kBlock from both lseek and
  // find-first after the first copy's append.
  const long before = file.knownLength;
  HandBack();
  AwaitTurn();
  if (opened) {
    const long length = before + ProbeIo::kBlock;
    const long seen = io_.SeekEnd(file);
    // Find-first looks the file up by name, while SeekEnd goes through the open handle; both must
    // see the other copy's committed append.
    const long found = io_.calls().FindFirstLength(name_);
    if (seen == length && found == length) {
      console_.Print(
          "Copy #1's file-commit was successful: lseek(handle=%d,0L,2) and find-first\n"
          "both yielded the new, correct file size, %ld.\n",
          file.handle, length);
    } else {
      console_.Print(
          "ERROR: after copy #1's file-commit, lseek(handle=%d,0L,2) gave %ld and\n"
          "find-first %ld; the new file size is %ld.\n",
          file.handle, seen, found, length);
      // Only a wrong lseek is recorded for the summary; a wrong find-first alone just fails the
      // test.
      if (seen != length) io_.flags().lseekWrong = true;
      result = TestResult::kFailed;
    }
  } else {
    result = TestResult::kFailed;
  }
  io_.Close(file);
  HandBack();
  return result;
}

TestResult DualSessionTests::RegionLock(bool locksWork) {
  if (!locksWork) {
    console_.Print("Region locking failed in test #7, so this copy locks nothing.\n");
  }
  // Without working locks the test only keeps the turn sequence going and reports not run, unless
  // an open fails.
  TestResult result = locksWork ? TestResult::kPassed : TestResult::kNotRun;
  ProbeFile file;
  // The second copy opens only after the first copy has opened and handed over; both open before
  // any write, so both sit at the same end offset and lock the same kBlock bytes.
  if (!first_) AwaitTurn();
  const bool opened = io_.Open(file, name_, OpenKind::kModify) == 0;
  if (!opened) result = TestResult::kFailed;
  const bool locking = opened && locksWork;
  if (first_) {
    HandOver();
    // Lock128 locks kBlock bytes at the position the open left at the end of the file.
    if (locking && io_.Lock128(file) != 0) result = TestResult::kFailed;
    HandOver();
    // file.locked guards the unlock, so a lock that failed is never unlocked.
    if (file.locked) io_.Unlock128(file);
    HandOver();
    io_.Close(file);
    return result;
  }
  HandBack();
  AwaitTurn();
  if (locking) {
    console_.Print("(other session has the region locked)\n");
    // Passing true marks the conflict as expected, which changes only the messages.
    const int error = io_.Lock128(file, true);
    if (error == 0) {
      console_.Print("ERROR: the lock succeeded, though the other session holds the region.\n");
      io_.Unlock128(file);
      result = TestResult::kFailed;
    } else if (IsRetriable(error)) {
      console_.Print(
          "Region-lock worked correctly: 2nd lock failed with retriable/locked "
          "error.\n");
    } else {
      result = TestResult::kFailed;
    }
  }
  HandBack();
  AwaitTurn();
  if (locking) {
    console_.Print("(other session has now unlocked the region)\n");
    // With the first copy's region released, the same lock must now succeed; it is dropped again
    // at once.
    if (io_.Lock128(file) == 0) {
      io_.Unlock128(file);
    } else {
      result = TestResult::kFailed;
    }
  }
  io_.Close(file);
  HandBack();
  return result;
}

}  // namespace sonarch
