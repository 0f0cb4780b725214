/*
 * Turns the per-slot test results into the printed summary: a table of every slot, notes on
 * starred results, the verdict, and advice drawn from the ProbeFlags gathered during the run.
 * Severity orders outcomes so Worse can merge a test's steps, and Passed decides the verdict while
 * excusing tests 8 to 10. PrintSummary may first soften test 6 from FAILED! to failed* in place,
 * and the table, notes and verdict all read that adjusted value.
 */
#include "lockprobe/probe_report.h"

namespace sonarch {
namespace {

// Ranks outcomes for Worse, from not run at 0 to FAILED! at 4; the enum's own values are in
// another order, so they cannot be compared directly.
int Severity(TestResult result) {
  switch (result) {
    case TestResult::kNotRun:
      return 0;
    case TestResult::kPassed:
      return 1;
    case TestResult::kPassedStar:
      return 2;
    case TestResult::kFailedStar:
      return 3;
    case TestResult::kFailed:
      return 4;
  }
  return 4;
}

struct SlotText {
  const char* label;  // first copy; the second copy's labels end in B
  const char* description;
};

// Indexed by slot, so the order must match TestSlot and the slot constants: tests 1 to 11, the
// semaphore, then the two-session tests. Each label is eleven characters wide to keep the table
// aligned.
constexpr std::array<SlotText, kSlotCount> kSlots{{
    {"Test #1    ", "Creating & modifying & deleting files"},
    {"Test #2    ", "Examining & modifying file attributes"},
    {"Test #3    ", "Enforced exclusive access, and share errors"},
    {"Test #4    ", "Shared read access to files"},
    {"Test #5    ", "Shared modify access to files"},
    {"Test #6    ", "File commit"},
    {"Test #7    ", "File region locking, and lock errors"},
    {"Test #8    ", "Adjacent region locks, and lock/write conflicts"},
    {"Test #9    ", "Appending & verifying new file sizes [NT 3.5 bug]"},
    {"Test #10   ", "Appending & verifying file sizes w/ closes"},
    {"Test #11   ", "Appending & verifying file sizes w/ file commits"},
    {"Semaphore  ", "semaphore-file kludge"},
    {"Test #3-A  ", "Enforced exclusive access & share errors, 2-session"},
    {"Test #5&6-A", "Shared modify access & file commit, 2-session"},
    {"Test #7-A  ", "File region locking, 2-session"},
}};

// Tests 8, 9 and 10 check what REVKIT can live without.
bool MayFail(std::size_t slot) {
  // Only a plain FAILED! in these slots is excused; Passed skips them.
  return slot == TestSlot(8) || slot == TestSlot(9) || slot == TestSlot(10);
}

bool Succeeded(TestResult result) {
  return result == TestResult::kPassed || result == TestResult::kPassedStar;
}

}  // namespace

std::string_view ResultName(TestResult result) {
  switch (result) {
    case TestResult::kFailed:
      return "FAILED!";
    case TestResult::kPassed:
      return "Passed.";
    case TestResult::kPassedStar:
      return "passed*";
    case TestResult::kFailedStar:
      return "failed*";
    case TestResult::kNotRun:
      return "not run";
  }
  return "not run";
}

// Ties keep a; with kNotRun and kPassed, kPassed wins because it ranks 1 against 0.
TestResult Worse(TestResult a, TestResult b) {
  return Severity(a) >= Severity(b) ? a : b;
}

// Only kFailed counts, so failed* and a test that never ran both leave the verdict passing.
bool ProbeReport::Passed() const {
  for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
    if (results_[slot] == TestResult::kFailed && !MayFail(slot)) return false;
  }
  return true;
}

// True only when at least one slot failed and every failed slot is flagged as failing from the
// full disk; with no failures it is false, and the message becomes a note.
bool ProbeReport::FailedOnlyByFullDisk(const ProbeFlags& flags) const {
  bool anyFailed = false;
  for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
    if (results_[slot] != TestResult::kFailed) continue;
    if (!flags.failedOnlyByFullDisk[slot]) return false;
    anyFailed = true;
  }
  return anyFailed;
}

bool ProbeReport::PrintSummary(Console& console, const ProbeFlags& flags) {
  // A reference, so the softening below is written back into results_.
  TestResult& commit = results_[TestSlot(6)];
  // Test 5 passing with no wrong lseek means the failure came from the find-first length, so test
  // 6 becomes failed*, which no longer fails the verdict.
  if (results_[TestSlot(5)] == TestResult::kPassed && commit == TestResult::kFailed &&
      !flags.lseekWrong) {
    commit = TestResult::kFailedStar;
  }

  console.Print(
      "Summary:\n\ntest        result   (test description)\n"
      "-------     -------  -----------------------------------------------------\n");
  for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
    std::string label = kSlots[slot].label;
    // The second copy prints B for A, e.g. "Test #3-A  " becomes "Test #3-B  "; each of these
    // three labels holds an A.
    if (flags.secondSession && slot >= kDualExclusiveSlot) label[label.find('A')] = 'B';
    console.Print("%s %s  (%s)\n", label.c_str(), ResultName(results_[slot]).data(),
                  kSlots[slot].description);
  }

  if (commit == TestResult::kFailedStar) {
    console.Print(
        "\nNote: Test #6 is failed* because a file commit did not make the new file size\n"
        "visible through the other handle, though lseek did.  If your file server is\n"
        "Novell NetWare, set \"true commit = on\" on the server.  If it is Windows NT\n"
        "3.51, put \"NT351BUG Y\" in REVKIT.CFG.\n");
  } else if (commit == TestResult::kPassedStar) {
    console.Print(
        "\nNote: Test #6 is passed* because file commits only worked through the\n"
        "dup-handle & close method (see below).\n");
  }
  if (results_[TestSlot(8)] == TestResult::kPassedStar) {
    console.Print(
        "\nNote: Test #8 is passed* because a region lock held through one handle did\n"
        "not stop a write through another handle.  Unix file servers (and Linux\n"
        "itself) only advise locks rather than enforcing them on writes; REVKIT asks\n"
        "for the lock before every write, so this does no harm.\n");
  }

  const bool passed = Passed();
  console.Print("\nYour system %s\n", passed ? "Passed." : "FAILED!");

  if (flags.dupHandleBetter) {
    console.Print(
        "\nFile commits only worked reliably via dup-handle & close.  Put \"USEDUPHAN Y\"\n"
        "in REVKIT.CFG.\n");
  }
  if (Succeeded(results_[TestSlot(11)]) && (results_[TestSlot(9)] == TestResult::kFailed ||
                                            results_[TestSlot(10)] == TestResult::kFailed)) {
    console.Print(
        "\nTest #11 passed but test #9 or #10 failed: file sizes are only right after a\n"
        "file commit.  Put \"NTFS35BUG Y\" in REVKIT.CFG.\n");
  }
  // Reached only when the softening above did not apply.
  if (commit == TestResult::kFailed) {
    console.Print(
        "\nTest #6 failed: a file commit did not make the new file size visible to the\n"
        "other handle.  On Novell NetWare servers set \"true commit = on\"; on Windows\n"
        "NT 3.51 servers put \"NT351BUG Y\" in REVKIT.CFG.\n");
  }
  if (flags.diskFilled) {
    console.Print("\n%s", FailedOnlyByFullDisk(flags)
                              ? "ERROR: One or more tests failed only because "
                              : "Note: ");
    console.Print(
        "the disk filled up during the test.\n\nThis test requires ~150K free on the target "
        "drive.\nPlease free some disk space and re-run the test.\n");
  }
  return passed;
}

}  // namespace sonarch
