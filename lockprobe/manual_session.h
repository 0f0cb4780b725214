#pragma once

#include <string>

#include "lockprobe/probe_io.h"

namespace sonarch {

// REPLACE, APPEND, MODIFY and READ: the operator opens the test file one way
// and then writes, locks and re-checks it by hand, typically while another
// copy holds the same file from elsewhere.
class ManualSession {
 public:
  ManualSession(ProbeIo& io, std::string testFile, OpenKind kind)
      : io_(io), name_(std::move(testFile)), kind_(kind) {}

  // The exit code: 0 after a session, 1 when the open was given up.
  int Run();

 private:
  bool OpenWithRetry();
  void CheckOpenedLength();
  // Re-reads the length, reports changes and inconsistencies, and puts the
  // position at the end, or on the locked region.
  void Recheck();
  [[nodiscard]] bool AskYes();
  // The operator's choice among `keys`; 'C' when input has ended.
  char Choose(const std::string& keys);

  ProbeIo& io_;
  Console& console_ = io_.console();
  std::string name_;
  OpenKind kind_;
  ProbeFile file_;
};

}  // namespace sonarch
