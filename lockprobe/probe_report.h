#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "lockprobe/console.h"

namespace sonarch {

enum class TestResult { kFailed = 0, kPassed = 1, kPassedStar = 2, kFailedStar = 3, kNotRun = 4 };

// "FAILED!", "Passed.", "passed*", "failed*" or "not run".
[[nodiscard]] std::string_view ResultName(TestResult result);

// The more serious of two outcomes of one test's steps:
// FAILED! > failed* > passed* > Passed.; "not run" yields to any outcome.
[[nodiscard]] TestResult Worse(TestResult a, TestResult b);

// The result slots: tests 1 to 11 at 0..10, then the two-session ones.
inline constexpr std::size_t kSlotCount = 15;
inline constexpr std::size_t kSemaphoreSlot = 11;
inline constexpr std::size_t kDualExclusiveSlot = 12;
inline constexpr std::size_t kDualCommitSlot = 13;
inline constexpr std::size_t kDualLockSlot = 14;
[[nodiscard]] constexpr std::size_t TestSlot(int test) {
  return static_cast<std::size_t>(test - 1);
}

// What the run found besides the results, for the advice after the verdict.
struct ProbeFlags {
  bool lseekWrong = false;       // some lseek gave a wrong length
  bool dupHandleBetter = false;  // commit via dup-handle & close worked where a commit did not
  bool diskFilled = false;
  bool secondSession = false;
  std::array<bool, kSlotCount> failedOnlyByFullDisk{};
};

class ProbeReport {
 public:
  ProbeReport() { results_.fill(TestResult::kNotRun); }

  TestResult& operator[](std::size_t slot) { return results_[slot]; }
  TestResult operator[](std::size_t slot) const { return results_[slot]; }

  // Prints the summary table, the notes and the verdict; true when the system
  // passed.
  bool PrintSummary(Console& console, const ProbeFlags& flags);

 private:
  [[nodiscard]] bool Passed() const;
  [[nodiscard]] bool FailedOnlyByFullDisk(const ProbeFlags& flags) const;

  std::array<TestResult, kSlotCount> results_{};
};

}  // namespace sonarch
