/*
 * Runs probe tests 9 to 11 on one test file. Each test opens the file for appending, brings it to
 * 16384 bytes, then writes the kAppends sizes in order, after each write running a commit check, a
 * close-and-reopen check or both as its Rule says, and keeping the worst result. A short write is
 * taken as a full disk: the test fails and the flags note whether that was its only failure. After
 * test 11 the test file is deleted.
 */
#include "lockprobe/append_tests.h"

#include <array>

namespace sonarch {
namespace {

constexpr long kStartLength = 16384;
// Sizes that cross the buffer parts and the file system's blocks in many ways.
constexpr std::array<long, 12> kAppends{512,   128,  72,    184,  2040,  62,
                                        32381, 1551, 39926, 2068, 40386, 82};

}  // namespace

void AppendTests::Run(ProbeReport& report) {
  // Test 9 commits after writes 1 to 6 and reopens after 7 to 12; test 10 commits after write 2
  // and reopens after every other; test 11 commits after every write and reopens after all but
  // write 3.
  constexpr Rule kRules[] = {
      {[](int write) { return write <= 6; }, [](int write) { return write > 6; }},
      {[](int write) { return write == 2; }, [](int write) { return write != 2; }},
      {[](int) { return true; }, [](int write) { return write != 3; }},
  };
  for (int number = 9; number <= 11; ++number) {
    const std::string label = "Test #" + std::to_string(number);
    io_.AnnounceTest(label);
    report[TestSlot(number)] = Appends(TestSlot(number), kRules[number - 9]);
    if (number == 11) {
      // A negative return carries the error number, which is negated for the message.
      if (const int removed = io_.calls().Remove(name_); removed < 0) {
        console_.Print("ERROR: could not delete %s, Err=%d=%s\n", name_.c_str(), -removed,
                       ErrorName(-removed).data());
      }
    }
    io_.ReportTest(label, ResultName(report[TestSlot(number)]));
  }
}

bool AppendTests::StartLength(ProbeFile& file) {
  if (file.knownLength >= kStartLength) {
    io_.Close(file);
    // A failed reopen returns true without writing, and Appends then fails the test because the
    // file is closed.
    if (io_.Open(file, name_, OpenKind::kReplace) != 0) return true;
  }
  // Writes the difference up to 16384 bytes; false when the write comes up short.
  return io_.WriteBytes(file, kStartLength - file.knownLength);
}

TestResult AppendTests::CloseAndReopen(ProbeFile& file) {
  const long length = file.knownLength;
  io_.Close(file);
  if (io_.Open(file, name_, OpenKind::kAppend) != 0) return TestResult::kFailed;
  const long seen = file.knownLength;  // lseek to the end, by the open
  const long found = io_.calls().FindFirstLength(name_);
  // Passes only when both the length seen at reopen and the one from find-first equal the length
  // before closing; only an lseek mismatch sets lseekWrong.
  if (seen == length && found == length) {
    console_.Print("After close & reopen, lseek and find-first both gave %ld.\n", length);
    return TestResult::kPassed;
  }
  console_.Print(
      "ERROR: after close & reopen, lseek(%d,2,0L) gave %ld and find-first %ld\n"
      "(it should have been %ld).\n",
      file.handle, seen, found, length);
  if (seen != length) io_.flags().lseekWrong = true;
  return TestResult::kFailed;
}

TestResult AppendTests::Appends(std::size_t slot, Rule rule) {
  ProbeFile file;
  if (io_.Open(file, name_, OpenKind::kAppend) != 0) return TestResult::kFailed;
  // A false start means the disk filled before any append ran.
  bool full = !StartLength(file);
  if (!file.IsOpen()) return TestResult::kFailed;
  TestResult result = TestResult::kPassed;
  for (int write = 1; !full && file.IsOpen() && write <= static_cast<int>(kAppends.size());
       ++write) {
    full = !io_.WriteBytes(file, kAppends[static_cast<std::size_t>(write - 1)]);
    if (full) break;
    if (rule.commitAfter(write)) result = Worse(result, io_.CommitCheck(file));
    if (rule.closeAfter(write)) result = Worse(result, CloseAndReopen(file));
  }
  io_.Close(file);
  // failedOnlyByFullDisk is set when no check had failed before the disk filled.
  if (full) {
    io_.flags().diskFilled = true;
    io_.flags().failedOnlyByFullDisk[slot] = result == TestResult::kPassed;
    return TestResult::kFailed;
  }
  return result;
}

}  // namespace sonarch
