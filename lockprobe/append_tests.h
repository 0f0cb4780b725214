#pragma once

#include <string>

#include "lockprobe/probe_io.h"
#include "lockprobe/probe_report.h"

namespace sonarch {

// Tests 9 to 11: a file of 16384 bytes grows by a fixed sequence of appends,
// and after each the length must be right by name and, after a reopen, by
// lseek. The tests differ in when they commit and when they close.
class AppendTests {
 public:
  AppendTests(ProbeIo& io, std::string testFile) : io_(io), name_(std::move(testFile)) {}

  void Run(ProbeReport& report);

 private:
  struct Rule {
    bool (*commitAfter)(int write);  // writes count from 1
    bool (*closeAfter)(int write);
  };

  TestResult Appends(std::size_t slot, Rule rule);
  // Brings the file to 16384 bytes, emptying it first when it is that long.
  // False on a short write; a failed reopen leaves the file closed.
  bool StartLength(ProbeFile& file);
  // Closes, reopens and compares lseek and find-first with what was written.
  TestResult CloseAndReopen(ProbeFile& file);

  ProbeIo& io_;
  Console& console_ = io_.console();
  std::string name_;
};

}  // namespace sonarch
