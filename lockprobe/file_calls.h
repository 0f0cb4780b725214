#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sonarch {

// The four ways the probe opens its test file, numbered as in its messages.
enum class OpenKind { kReplace = 1, kAppend = 2, kModify = 3, kRead = 4 };

[[nodiscard]] std::string_view NameOf(OpenKind kind);

// errno's symbolic name ("ENOENT"), or "unknown".
[[nodiscard]] std::string_view ErrorName(int error);

// Another open or lock is in the way; trying again later may succeed.
[[nodiscard]] bool IsRetriable(int error);

// The system calls the probe makes, each returning its result (>= 0) or the
// negated errno. Virtual so that tests can stand in a file system that
// misbehaves in one call.
//
// Sharing is emulated with open-file-description locks, which belong to one
// open and so conflict between two opens even inside one process, and survive
// closing a duplicate of the handle:
//   REPLACE, APPEND (deny read and write)  exclusive lock on the whole file
//   READ (deny write)                      shared lock on the whole file
//   MODIFY (deny none)                     no lock; refused while another
//                                          open holds a whole-file lock
// A refused open fails with EAGAIN, as does a conflicting region lock.
class FileCalls {
 public:
  virtual ~FileCalls() = default;

  // Opens at the start of the file; REPLACE creates it and empties it only
  // once its lock is held, so a refused REPLACE leaves the holder's data.
  virtual int Open(const std::string& path, OpenKind kind);
  virtual int Close(int handle);
  virtual long Write(int handle, const char* data, std::size_t size);
  virtual long Seek(int handle, long offset, int whence);
  virtual int Commit(int handle);
  virtual int Duplicate(int handle);
  // The length a directory listing gives, looked up by name.
  virtual long FindFirstLength(const std::string& path);
  virtual int Remove(const std::string& path);
  // 1 when the owner may not write the file, 0 when he may.
  virtual int ReadOnly(const std::string& path);
  virtual int SetReadOnly(const std::string& path, bool readOnly);
  virtual int Lock(int handle, long offset, long length);
  virtual int Unlock(int handle, long offset, long length);
};

}  // namespace sonarch
