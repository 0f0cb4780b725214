/*
 * Runs tests 1 to 8 in order on one test file, each built from ProbeIo steps and stored as a
 * TestResult in the report. The tests depend on each other: test 1 leaves a fresh file, test 3
 * rewrites it to one 128-byte block that test 5 checks, test 5 leaves first_ and second_ open for
 * test 6 to use and close, and test 8 is scored FAILED! without running when test 7 failed.
 */
#include "lockprobe/sharing_tests.h"

#include <cerrno>
#include <cstdio>

namespace sonarch {
namespace {

// Every open kind; each must be refused while another handle holds the file through REPLACE.
constexpr OpenKind kAllKinds[] = {OpenKind::kReplace, OpenKind::kAppend, OpenKind::kModify,
                                  OpenKind::kRead};

}  // namespace

void SharingTests::Run(ProbeReport& report) {
  for (int number = 1; number <= 8; ++number) {
    const std::string label = "Test #" + std::to_string(number);
    io_.AnnounceTest(label);
    if (number == 8 && report[TestSlot(7)] == TestResult::kFailed) {
      // Without working region locks there is nothing adjacent to lock.
      console_.Print("Test #8 cannot run, since region locking failed in test #7.\n");
      report[TestSlot(8)] = TestResult::kFailed;
    } else {
      report[TestSlot(number)] = RunTest(number);
    }
    io_.ReportTest(label, ResultName(report[TestSlot(number)]));
  }
}

TestResult SharingTests::RunTest(int number) {
  switch (number) {
    case 1:
      return CreateModifyDelete();
    case 2:
      return Attributes();
    case 3:
      return ExclusiveAccess();
    case 4:
      return SharedRead();
    case 5:
      return SharedModify();
    case 6:
      return Commit();
    case 7:
      return RegionLocks();
    default:
      return AdjacentLocks();
  }
}

TestResult SharingTests::CreateModifyDelete() {
  ProbeFile file;
  if (io_.Open(file, name_, OpenKind::kReplace) != 0) return TestResult::kFailed;
  TestResult result =
      io_.Write128(file) == ProbeIo::kBlock ? TestResult::kPassed : TestResult::kFailed;
  io_.Close(file);

  // A failed removal ends the test at once, since the missing-file checks below would mean
  // nothing.
  if (const int removed = io_.calls().Remove(name_); removed < 0) {
    console_.Print("ERROR: could not delete %s, Err=%d=%s\n", name_.c_str(), -removed,
                   ErrorName(-removed).data());
    return TestResult::kFailed;
  }
  console_.Print("Deleted %s.\n", name_.c_str());
  // find-first must report the file missing with -ENOENT in particular; a length or any other
  // error is a failure.
  if (const long length = io_.calls().FindFirstLength(name_); length != -ENOENT) {
    console_.Print("ERROR: find-first still finds %s after it was deleted.\n", name_.c_str());
    result = TestResult::kFailed;
  }
  // conflictExpected keeps Open from reporting this expected failure as an error; the code then
  // checks that it was ENOENT.
  const int error = io_.Open(file, name_, OpenKind::kRead, true);
  if (error == 0) {
    console_.Print("ERROR: the deleted file could still be opened.\n");
    io_.Close(file);
    result = TestResult::kFailed;
  } else if (error != ENOENT) {
    console_.Print("ERROR: the open should have failed with Err=%d=%s.\n", ENOENT,
                   ErrorName(ENOENT).data());
    result = TestResult::kFailed;
  }

  // The file is created again with one block so the later tests have a file to work on.
  if (io_.Open(file, name_, OpenKind::kReplace) != 0) return TestResult::kFailed;
  if (io_.Write128(file) != ProbeIo::kBlock) result = TestResult::kFailed;
  io_.Close(file);
  return result;
}

TestResult SharingTests::Attributes() {
  console_.Print("Set %s to read-only...\n", name_.c_str());
  // SetReadOnly returns a negated error on failure.
  if (const int set = io_.calls().SetReadOnly(name_, true); set < 0) {
    console_.Print("ERROR: could not set %s to read-only, Err=%d=%s\n", name_.c_str(), -set,
                   ErrorName(-set).data());
    return TestResult::kFailed;
  }
  if (io_.calls().ReadOnly(name_) != 1) {
    console_.Print("ERROR: %s does not read back as read-only.\n", name_.c_str());
    return TestResult::kFailed;
  }
  ProbeFile file;
  // The test passes only if this append open and write succeed on the file just made read-only and
  // the attribute afterward reads back cleared.
  if (io_.Open(file, name_, OpenKind::kAppend) != 0) return TestResult::kFailed;
  TestResult result =
      io_.Write128(file) == ProbeIo::kBlock ? TestResult::kPassed : TestResult::kFailed;
  io_.Close(file);
  if (io_.calls().ReadOnly(name_) != 0) {
    console_.Print("ERROR: %s is still read-only.\n", name_.c_str());
    return TestResult::kFailed;
  }
  console_.Print("%s is no longer read-only.\n", name_.c_str());
  return result;
}

TestResult SharingTests::ExclusiveAccess() {
  ProbeFile holder;
  if (io_.Open(holder, name_, OpenKind::kReplace) != 0) return TestResult::kFailed;
  TestResult result =
      io_.Write128(holder) == ProbeIo::kBlock ? TestResult::kPassed : TestResult::kFailed;
  // Each refusal must be a retriable sharing error; an open that wrongly succeeds is closed again
  // so the holder stays the only handle.
  for (const OpenKind kind : kAllKinds) {
    ProbeFile other;
    const int error = io_.Open(other, name_, kind, true);
    if (error == 0) {
      console_.Print(
          "ERROR: a 2nd open for %s succeeded while handle %d has the file open "
          "exclusive.\n",
          NameOf(kind).data(), holder.handle);
      io_.Close(other);
      result = TestResult::kFailed;
    } else if (!IsRetriable(error)) {
      result = TestResult::kFailed;
    }
  }
  io_.Close(holder);
  ProbeFile reader;
  // After the holder closes, a plain read open must work again.
  if (io_.Open(reader, name_, OpenKind::kRead) != 0) return TestResult::kFailed;
  io_.Close(reader);
  return result;
}

TestResult SharingTests::SharedRead() {
  ProbeFile first;
  ProbeFile second;
  const bool opened =
      io_.Open(first, name_, OpenKind::kRead) == 0 && io_.Open(second, name_, OpenKind::kRead) == 0;
  io_.Close(first);
  io_.Close(second);
  return opened ? TestResult::kPassed : TestResult::kFailed;
}

TestResult SharingTests::SharedModify() {
  if (!OpenModifyPair(first_, second_)) return TestResult::kFailed;
  TestResult result = TestResult::kPassed;
  for (ProbeFile* file : {&first_, &second_}) {
    // Test 3 left exactly one block, so both handles must see 128 at the end; lseekWrong feeds the
    // summary's test 6 decision.
    if (const long length = io_.SeekEnd(*file); length != ProbeIo::kBlock) {
      console_.Print(
          "ERROR: lseek(%d,2,0L) gave unexpected file length of %ld\n"
          "(it should have been 128)\n",
          file->handle, length);
      io_.flags().lseekWrong = true;
      result = TestResult::kFailed;
    }
  }
  // On success the handles stay open in first_ and second_ for test 6, which closes them.
  if (result != TestResult::kPassed) {
    io_.Close(first_);
    io_.Close(second_);
  }
  return result;
}

bool SharingTests::CommitRound(CommitMethod method) {
  bool clean = true;
  // Each handle writes once and the other checks: from 128 bytes, first_ grows the file to 256 and
  // second_ must see 256, then second_ grows it to 384 and first_ must see 384.
  for (auto [writer, reader] : {std::pair{&first_, &second_}, std::pair{&second_, &first_}}) {
    // A failed seek or write ends the round at once, and the caller treats it like a failed
    // commit.
    if (io_.SeekEnd(*writer) < 0 || io_.Write128(*writer) != ProbeIo::kBlock) return false;
    // clean comes last so CommitCheck still runs and reports after an earlier step went wrong.
    clean = io_.CommitCheck(*writer, method) == TestResult::kPassed && clean;
    // The writer's known length is the reference that both the reader's lseek and find-first must
    // match.
    const long length = writer->knownLength;
    const long seen = io_.SeekEnd(*reader);
    const long found = io_.calls().FindFirstLength(name_);
    if (seen == length && found == length) {
      console_.Print(
          "File-commit was successful: lseek(handle=%d,0L,2) and find-first both "
          "yielded\nthe new, correct file size, %ld.\n",
          reader->handle, length);
      continue;
    }
    console_.Print(
        "ERROR: after the commit, lseek(handle=%d,0L,2) gave %ld and find-first %ld;\n"
        "the new file size is %ld.\n",
        reader->handle, seen, found, length);
    // Only an lseek mismatch sets lseekWrong; a find-first mismatch alone is what the summary
    // softens to failed* for test 6.
    if (seen != length) io_.flags().lseekWrong = true;
    clean = false;
  }
  return clean;
}

TestResult SharingTests::Commit() {
  // Test 5 closes both handles when it fails, so test 6 is marked not run rather than failed.
  if (!first_.IsOpen() || !second_.IsOpen()) {
    console_.Print("Test #6 needs the two handles of test #5, so it was not run.\n");
    return TestResult::kNotRun;
  }
  TestResult result = TestResult::kPassed;
  // The dup-handle round writes two more blocks onto the file the first round already grew.
  if (!CommitRound(CommitMethod::kCommit)) {
    console_.Print("Trying again, with commit via dup-handle & close...\n");
    if (CommitRound(CommitMethod::kDupHandle)) {
      console_.Print(
          "Commit via dup-handle & close worked where File-Commit did not.  Put\n"
          "\"USEDUPHAN Y\" in REVKIT.CFG.\n");
      io_.flags().dupHandleBetter = true;
      result = TestResult::kPassedStar;
    } else {
      result = TestResult::kFailed;
    }
  }
  io_.Close(first_);
  io_.Close(second_);
  return result;
}

// Two handles on the test file that share it freely; false, with neither
// left open, when either open fails.
bool SharingTests::OpenModifyPair(ProbeFile& a, ProbeFile& b) {
  if (io_.Open(a, name_, OpenKind::kModify) == 0 && io_.Open(b, name_, OpenKind::kModify) == 0)
    return true;
  // Covers the case where the first open worked and the second did not.
  io_.Close(a);
  return false;
}

TestResult SharingTests::RegionLocks() {
  ProbeFile first;
  ProbeFile second;
  // Both handles open at the file end, so the two Lock128 calls name the same 128 bytes.
  if (!OpenModifyPair(first, second)) return TestResult::kFailed;
  TestResult result = TestResult::kFailed;
  if (io_.Lock128(first) == 0) {
    // Only a retriable error on this second lock counts as a pass; success or any other error
    // leaves the result failed.
    const int error = io_.Lock128(second, true);
    if (error == 0) {
      console_.Print("ERROR: the 2nd lock succeeded, though handle %d holds the region.\n",
                     first.handle);
      io_.Unlock128(second);
    } else if (IsRetriable(error)) {
      console_.Print(
          "Region-lock worked correctly: 2nd lock failed with retriable/locked "
          "error.\n");
      result = TestResult::kPassed;
    }
    // Once the first handle unlocks, the same region must lock through the second handle, or the
    // test fails even though the conflict was caught.
    io_.Unlock128(first);
    if (io_.Lock128(second) == 0) {
      io_.Unlock128(second);
    } else {
      result = TestResult::kFailed;
    }
  }
  io_.Close(first);
  io_.Close(second);
  return result;
}

TestResult SharingTests::AdjacentLocks() {
  ProbeFile locker;
  ProbeFile other;
  if (!OpenModifyPair(locker, other)) return TestResult::kFailed;
  TestResult result = TestResult::kFailed;
  if (io_.Lock128(locker) == 0) {
    result = TestResult::kPassed;
    // Empty prefix: a refused write here is the wanted outcome, not an error. A write that goes
    // through means locks only advise, reported as passed*.
    if (io_.Write128(other, "") == ProbeIo::kBlock) {
      console_.Print(
          "WARNING: the write through handle %d went into the region locked by "
          "handle %d.\n",
          other.handle, locker.handle);
      result = TestResult::kPassedStar;
    } else {
      console_.Print("The region lock of handle %d kept handle %d from writing, as it should.\n",
                     locker.handle, other.handle);
    }
    // The locker writes into its own locked region at the file end, so the file ends right behind
    // that region; the commit check's result is merged with Worse.
    if (io_.Write128(locker) == ProbeIo::kBlock) {
      result = Worse(result, io_.CommitCheck(locker));
    } else {
      result = TestResult::kFailed;
    }
    const long length = locker.knownLength;
    // The other handle must see the length the locker's handle knows after its write.
    if (const long seen = io_.SeekEnd(other); seen == length) {
      console_.Print("Handle %d sees the new file length, %ld.\n", other.handle, length);
    } else {
      console_.Print("ERROR: lseek(%d,2,0L) gave %ld; it should have been %ld.\n", other.handle,
                     seen, length);
      io_.flags().lseekWrong = true;
      result = TestResult::kFailed;
    }
    // The end of the file is right behind the locked region.
    if (io_.Lock128(other) == 0) {
      console_.Print("Adjacent regions are locked through handles %d and %d.\n", locker.handle,
                     other.handle);
      io_.Unlock128(other);
    } else {
      result = TestResult::kFailed;
    }
    io_.Unlock128(locker);
  }
  io_.Close(locker);
  io_.Close(other);
  return result;
}

}  // namespace sonarch
