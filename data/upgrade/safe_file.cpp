#include "data/upgrade/safe_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

namespace sonarch {
namespace {

Status SystemError(std::string_view what, const std::filesystem::path& path) {
  return Status::Error(std::string(what) + " " + path.string() + ": " + std::strerror(errno));
}

// Flushes a file (or folder) to the disk.
Status Flush(const std::filesystem::path& path, bool folder) {
  const int fd = ::open(path.c_str(), folder ? O_RDONLY | O_DIRECTORY : O_RDONLY);
  if (fd < 0) return SystemError("Cannot open", path);
  const bool flushed = ::fsync(fd) == 0;
  ::close(fd);
  return flushed ? Status::Ok() : SystemError("Cannot flush", path);
}

std::filesystem::path PartName(const std::filesystem::path& path) {
  return path.string() + ".part";
}

std::filesystem::path FolderOf(const std::filesystem::path& path) {
  const std::filesystem::path folder = path.parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

}  // namespace

Status ReplaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (Status flushed = Flush(from, false); !flushed) return flushed;
  if (::rename(from.c_str(), to.c_str()) != 0) return SystemError("Cannot replace", to);
  return Flush(FolderOf(to), true);
}

Status CopyFileSafely(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code error;
  const std::filesystem::path part = PartName(to);
  std::filesystem::copy_file(from, part, std::filesystem::copy_options::overwrite_existing, error);
  if (error) {
    std::filesystem::remove(part, error);
    return Status::Error("Cannot copy " + from.string() + " to " + to.string() + ": " +
                         error.message());
  }
  return ReplaceFile(part, to);
}

Status WriteFileSafely(const std::filesystem::path& path, std::string_view content) {
  const std::filesystem::path part = PartName(path);
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out.flush()) return SystemError("Cannot write", part);
  }
  return ReplaceFile(part, path);
}

}  // namespace sonarch
