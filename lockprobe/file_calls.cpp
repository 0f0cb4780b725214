/*
 * Makes the probe's system calls on POSIX, each returning its result or the negated errno. An open
 * takes an open-file-description lock straight after open() to act as the requested sharing, and
 * gives up the handle when that lock is refused. Region locks go through the same non-blocking
 * F_OFD_SETLK call.
 */
#include "lockprobe/file_calls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sonarch {
namespace {

int Failed() {
  // errno must be read right after the failed call, before anything else can change it.
  return -errno;
}

// A lock conflict is EAGAIN on Linux; POSIX lets it be EACCES as well.
int LockFailed() {
  return errno == EACCES ? -EAGAIN : -errno;
}

struct flock WholeFile(short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  return lock;  // l_start 0 and l_len 0: the whole file, however it grows
}

int SetLock(int handle, short type, long offset, long length) {
  struct flock lock = WholeFile(type);
  lock.l_start = offset;
  lock.l_len = length;
  // F_OFD_SETLK never waits: a conflicting lock fails at once.
  return fcntl(handle, F_OFD_SETLK, &lock) == 0 ? 0 : LockFailed();
}

// Whole-file locks stand for other opens' sharing; region locks do not count.
// A whole-file lock held elsewhere excludes any region lock of a third open,
// so the first conflicting lock found tells whether one is held.
int CheckNoWholeFileLock(int handle) {
  struct flock lock = WholeFile(F_WRLCK);
  // F_OFD_GETLK overwrites the request with one conflicting lock, or sets l_type to F_UNLCK when
  // none would conflict; it takes no lock itself.
  if (fcntl(handle, F_OFD_GETLK, &lock) != 0) return Failed();
  const bool whole = lock.l_type != F_UNLCK && lock.l_start == 0 && lock.l_len == 0;
  return whole ? -EAGAIN : 0;
}

int TakeSharing(int handle, OpenKind kind) {
  switch (kind) {
    case OpenKind::kReplace:
    case OpenKind::kAppend:
      return SetLock(handle, F_WRLCK, 0, 0);
    case OpenKind::kRead:
      return SetLock(handle, F_RDLCK, 0, 0);
    case OpenKind::kModify:
      return CheckNoWholeFileLock(handle);
  }
  return -EINVAL;
}

}  // namespace

std::string_view NameOf(OpenKind kind) {
  switch (kind) {
    case OpenKind::kReplace:
      return "REPLACE";
    case OpenKind::kAppend:
      return "APPEND";
    case OpenKind::kModify:
      return "MODIFY";
    case OpenKind::kRead:
      return "READ";
  }
  return "unknown";
}

std::string_view ErrorName(int error) {
  const char* name = strerrorname_np(error);
  return name != nullptr ? name : "unknown";
}

bool IsRetriable(int error) {
  return error == EAGAIN;
}

int FileCalls::Open(const std::string& path, OpenKind kind) {
  // Only REPLACE creates the file; APPEND and MODIFY fail with ENOENT when it is missing, and READ
  // opens without write access.
  const int flags = kind == OpenKind::kRead      ? O_RDONLY
                    : kind == OpenKind::kReplace ? O_RDWR | O_CREAT
                                                 : O_RDWR;
  // The mode only matters when REPLACE creates the file, and the process umask still applies to
  // it.
  const int handle = open(path.c_str(), flags | O_CLOEXEC, 0666);
  if (handle < 0) return Failed();
  int result = TakeSharing(handle, kind);
  if (result == 0 && kind == OpenKind::kReplace && ftruncate(handle, 0) != 0) result = Failed();
  // A refused lock or a failed truncate closes the new handle, so the caller gets only the error
  // and has nothing to clean up.
  if (result != 0) {
    close(handle);
    return result;
  }
  return handle;
}

int FileCalls::Close(int handle) {
  return close(handle) == 0 ? 0 : Failed();
}

long FileCalls::Write(int handle, const char* data, std::size_t size) {
  const ssize_t written = write(handle, data, size);
  return written >= 0 ? written : Failed();
}

long FileCalls::Seek(int handle, long offset, int whence) {
  const off_t position = lseek(handle, offset, whence);
  return position >= 0 ? position : Failed();
}

int FileCalls::Commit(int handle) {
  return fsync(handle) == 0 ? 0 : Failed();
}

int FileCalls::Duplicate(int handle) {
  const int copy = fcntl(handle, F_DUPFD_CLOEXEC, 0);
  return copy >= 0 ? copy : Failed();
}

long FileCalls::FindFirstLength(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 ? status.st_size : Failed();
}

int FileCalls::Remove(const std::string& path) {
  return unlink(path.c_str()) == 0 ? 0 : Failed();
}

int FileCalls::ReadOnly(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return Failed();
  // Only the owner's write bit counts: mode 0444 gives 1, and 0644 gives 0.
  return (status.st_mode & S_IWUSR) == 0 ? 1 : 0;
}

int FileCalls::SetReadOnly(const std::string& path, bool readOnly) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return Failed();
  // Example: 0100644 made read-only becomes 0100444; the 07777 mask passes only permission,
  // setuid, setgid and sticky bits to chmod.
  const mode_t mode = readOnly ? status.st_mode & ~S_IWUSR : status.st_mode | S_IWUSR;
  return chmod(path.c_str(), mode & 07777) == 0 ? 0 : Failed();
}

int FileCalls::Lock(int handle, long offset, long length) {
  // An exclusive lock on bytes offset through offset+length-1; a length of 0 would reach to the
  // end of the file.
  return SetLock(handle, F_WRLCK, offset, length);
}

int FileCalls::Unlock(int handle, long offset, long length) {
  return SetLock(handle, F_UNLCK, offset, length);
}

}  // namespace sonarch
