#pragma once

#include <string>

#include "lockprobe/probe_io.h"

namespace sonarch {

// Two copies of the probe take turns through one file in the test folder:
// the first copy hands the turn over by creating it, the second hands it back
// by deleting it. Only a file system's own create, delete and directory
// lookup are trusted, since its locks are what is under test.
class SessionSemaphore {
 public:
  SessionSemaphore(ProbeIo& io, std::string path) : io_(io), path_(std::move(path)) {}

  [[nodiscard]] const std::string& path() const { return path_; }
  [[nodiscard]] bool Exists();
  [[nodiscard]] bool Create();
  [[nodiscard]] bool Delete();
  void AwaitDeletion();
  void AwaitCreation();

 private:
  ProbeIo& io_;
  std::string path_;
};

}  // namespace sonarch
