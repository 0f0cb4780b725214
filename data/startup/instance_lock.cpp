/*
 * Takes an exclusive, non-blocking flock on a lock file, keeps its descriptor open until Release
 * and writes this process id into it. A process that finds the lock held reads that id back.
 */
#include "data/startup/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace sonarch {

InstanceLock::Result InstanceLock::Acquire(const std::filesystem::path& file) {
  // Drops any lock this object already holds.
  Release();
  const auto failed = [&] {
    error_ = "Cannot lock " + file.string() + ": " + std::strerror(errno);
    return Result::kFailed;
  };
  const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return failed();
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool held = errno == EWOULDBLOCK;
    if (!held) {
      const Result result = failed();
      close(fd);
      return result;
    }
    // One byte is kept for the terminator. atol stops at the newline.
    char text[32] = {};
    const ssize_t n = pread(fd, text, sizeof text - 1, 0);
    holder_ = n > 0 ? static_cast<pid_t>(std::atol(text)) : 0;
    close(fd);
    return Result::kHeld;
  }
  const std::string pid = std::to_string(getpid()) + "\n";
  // Truncating first ensures a shorter id leaves no digits of a longer one behind.
  if (ftruncate(fd, 0) != 0 || pwrite(fd, pid.data(), pid.size(), 0) < 0) {
    const Result result = failed();
    close(fd);
    return result;
  }
  fd_ = fd;
  return Result::kAcquired;
}

void InstanceLock::Release() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

}  // namespace sonarch
