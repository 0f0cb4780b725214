#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "lockprobe/console.h"
#include "lockprobe/file_calls.h"
#include "lockprobe/probe_report.h"

namespace sonarch {

using std::chrono::milliseconds;

// How long the probe waits between tries. The defaults are what operators
// know from the field; tests shorten them.
struct ProbeTimings {
  milliseconds commitRetryStep{250};
  milliseconds commitRetryTotal{2000};
  milliseconds reopenRetryTotal{10000};
  milliseconds semaphoreCreateStep{600};
  int semaphoreCreateTries = 100;
  milliseconds semaphoreDeletionPoll{750};
  milliseconds semaphoreCreationPoll{667};
  milliseconds semaphoreDeleteStep{550};
  int semaphoreDeleteTries = 110;
};

// One open of the test file and what the probe knows about it.
struct ProbeFile {
  int handle = -1;
  std::string name;
  OpenKind kind = OpenKind::kRead;
  long position = 0;
  long knownLength = 0;
  long findFirstLength = 0;
  bool locked = false;
  long lockOffset = 0;

  [[nodiscard]] bool IsOpen() const { return handle >= 0; }
};

enum class CommitMethod { kCommit, kDupHandle };

// The steps every test is made of, each printing what it did and found.
class ProbeIo {
 public:
  static constexpr long kBlock = 128;
  static constexpr unsigned kBufferSize = 9216;  // the largest single write

  // Throws std::bad_alloc when the write buffer cannot be had.
  ProbeIo(Console& console, FileCalls& calls, ProbeFlags& flags, const ProbeTimings& timings,
          bool debug);

  Console& console() { return console_; }
  FileCalls& calls() { return calls_; }
  ProbeFlags& flags() { return flags_; }
  const ProbeTimings& timings() const { return timings_; }

  // Opens `name` as `kind` at its end (REPLACE, READ: at its start); 0 or the
  // error. A conflict the caller expects is called normal.
  int Open(ProbeFile& file, const std::string& name, OpenKind kind, bool conflictExpected = false);
  void Close(ProbeFile& file);
  // Closes and opens again as the same kind, except that a REPLACE comes back
  // as APPEND so the data stays; the position is kept. False when it failed.
  bool Reopen(ProbeFile& file);

  // Writes the 128-byte block at the position; the count written, or the
  // error. `shortPrefix` starts the line reporting a short write.
  long Write128(ProbeFile& file, const char* shortPrefix = "ERROR: ");
  // Writes `count` bytes of the large buffer in parts; false on a short write.
  bool WriteBytes(ProbeFile& file, long count);
  TestResult CommitCheck(ProbeFile& file, CommitMethod method = CommitMethod::kCommit);
  // lseek to the end: the length, or the error. The position moves there and
  // the length becomes the known one.
  long SeekEnd(ProbeFile& file);

  // Locks the 128 bytes at the position; 0 or the error.
  int Lock128(ProbeFile& file, bool conflictExpected = false);
  int Unlock128(ProbeFile& file);

  void ExplainError(int error, OpenKind kind, bool expected);
  void AnnounceTest(const std::string& label);
  void ReportTest(const std::string& label, std::string_view result);
  void Debug(const char* what, long value);
  void Pause(milliseconds time);

 private:
  void ClearReadOnly(const std::string& name);
  void ReportLength(const ProbeFile& file);
  // Re-reads the find-first length every step for up to `total`; the time it
  // took to come right, or nothing.
  std::optional<milliseconds> RetryFindFirst(ProbeFile& file, milliseconds total);

  Console& console_;
  FileCalls& calls_;
  ProbeFlags& flags_;
  ProbeTimings timings_;
  bool debug_;
  bool commitExplained_ = false;
  std::vector<char> block_;
  std::vector<char> buffer_;
};

// The large write buffer: a heading line, then lines of A..Z a..z CR LF.
[[nodiscard]] std::vector<char> MakeWriteBuffer(unsigned size);

}  // namespace sonarch
