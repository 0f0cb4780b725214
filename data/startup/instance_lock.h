#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace sonarch {

// One running program per data folder: a lock file held for the whole run,
// holding the process id of its holder.
class InstanceLock {
 public:
  enum class Result { kAcquired, kHeld, kFailed };

  InstanceLock() = default;
  ~InstanceLock() { Release(); }
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  [[nodiscard]] Result Acquire(const std::filesystem::path& file);
  void Release();

  // The process id the holder wrote, after kHeld; 0 when unknown.
  [[nodiscard]] pid_t holder() const { return holder_; }
  // The file and the system's reason, after kFailed.
  [[nodiscard]] const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  pid_t holder_ = 0;
  std::string error_;
};

}  // namespace sonarch
