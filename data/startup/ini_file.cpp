/*
 * Reads and updates INI files under flock advisory locks. Read takes a shared lock, reads the
 * whole file and parses it into maps ordered without regard to case. Write takes an exclusive lock
 * on one descriptor and keeps it through reading, the backup copy and the in-place rewrite, so
 * cooperating processes never see half-written text. MergeIni rewrites the text line by line,
 * replacing matching keys in the section and adding the rest at its end.
 */
#include "data/startup/ini_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <thread>

#include "data/catalogue/text_encoding.h"
#include "data/startup/command_line.h"

namespace sonarch {
namespace {

// Holds an open descriptor with a flock on it; both end with the object.
class LockedFile {
 public:
  LockedFile() = default;
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;
  ~LockedFile() {
    if (fd_ >= 0) close(fd_);
  }

  // Opens `path` and takes the lock, retrying until `timeout` has passed.
  Status Open(const std::filesystem::path& path, bool forWriting,
              std::chrono::milliseconds timeout) {
    // Opening for writing creates the file with mode 0644 (less the umask).
    fd_ = open(path.c_str(), forWriting ? (O_RDWR | O_CREAT | O_CLOEXEC) : (O_RDONLY | O_CLOEXEC),
               0644);
    if (fd_ < 0) return Status::Error(path.string() + ": " + std::strerror(errno));
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // A non-blocking attempt is retried every 50 ms. The default 5000 ms timeout allows about 100
    // tries.
    while (flock(fd_, (forWriting ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
      const int error = errno;
      // Any error other than the lock being held fails at once. On failure the descriptor stays
      // open until the destructor closes it.
      if (error != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
        return Status::Error("Timeout occured attempting to lock " + path.string() + ". " +
                             std::strerror(error));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return Status::Ok();
  }

  Status ReadAll(std::string& text) const {
    text.clear();
    char buffer[4096];
    off_t offset = 0;
    for (;;) {
      // pread reads from explicit offsets, so the descriptor's file position does not matter. A
      // return of 0 marks the end of the file.
      const ssize_t n = pread(fd_, buffer, sizeof buffer, offset);
      if (n < 0) return Status::Error(std::strerror(errno));
      if (n == 0) return Status::Ok();
      text.append(buffer, static_cast<size_t>(n));
      offset += n;
    }
  }

  Status Replace(std::string_view text) const {
    // Truncating first ensures a shorter new text leaves no tail of the old one. The loop resumes
    // after partial writes.
    if (ftruncate(fd_, 0) != 0) return Status::Error(std::strerror(errno));
    size_t done = 0;
    while (done < text.size()) {
      const ssize_t n =
          pwrite(fd_, text.data() + done, text.size() - done, static_cast<off_t>(done));
      if (n < 0) return Status::Error(std::strerror(errno));
      done += static_cast<size_t>(n);
    }
    // fsync runs before the object ends, and so before the lock is released.
    return fsync(fd_) == 0 ? Status::Ok() : Status::Error(std::strerror(errno));
  }

 private:
  int fd_ = -1;
};

Status CopyToBackup(const std::filesystem::path& path) {
  std::filesystem::path backup = path;
  // For example, "radio.ini" is copied to "radio.BAK", overwriting an earlier backup.
  backup.replace_extension(".BAK");
  std::error_code error;
  for (int attempt = 0; attempt < IniFile::kBackupAttempts; ++attempt) {
    std::filesystem::copy_file(path, backup, std::filesystem::copy_options::overwrite_existing,
                               error);
    if (!error) return Status::Ok();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // error holds the last attempt's failure.
  return Status::Error("Cannot copy " + path.string() + " to " + backup.string() + ": " +
                       error.message());
}

}  // namespace

bool NoCaseLess::operator()(std::string_view a, std::string_view b) const {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int ca = std::tolower(static_cast<unsigned char>(a[i]));
    const int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb;
  }
  // When one name is a prefix of the other, the shorter sorts first: "Key" before "keys".
  return a.size() < b.size();
}

// Does not clear contents. Lines before the first header, lines without '=' and empty keys are
// skipped. A repeated section, in any case, merges into the first. "a=b=c" sets key "a" to "b=c".
void ParseIni(std::string_view text, IniContents& contents) {
  IniSection* section = nullptr;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = Trimmed(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      section = &contents[std::string(Trimmed(line.substr(1, line.size() - 2)))];
    } else if (const size_t eq = line.find('='); section != nullptr && eq != std::string::npos) {
      const std::string_view key = Trimmed(line.substr(0, eq));
      if (!key.empty()) (*section)[std::string(key)] = std::string(Trimmed(line.substr(eq + 1)));
    }
  }
}

// Example: text "[A]\nx=1\n[B]\n", section "a", values x=2 and y=3. "x=1" becomes "x=2", the
// header "[B]" flushes "y=3" first, and the result is "[A]\nx=2\ny=3\n[B]\n".
std::string MergeIni(std::string_view text, std::string_view section,
                     const std::vector<std::pair<std::string, std::string>>& values) {
  std::vector<bool> written(values.size(), false);
  std::string out;
  bool inSection = false;
  bool sectionSeen = false;
  auto flushMissing = [&] {
    for (size_t i = 0; i < values.size(); ++i) {
      // Every pending value is marked written, so a later flush adds nothing twice.
      if (!written[i]) out += values[i].first + "=" + values[i].second + "\n";
      written[i] = true;
    }
  };
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view raw = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    const std::string_view line = Trimmed(raw);
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      if (inSection) flushMissing();
      inSection = EqualsNoCase(Trimmed(line.substr(1, line.size() - 2)), section);
      sectionSeen = sectionSeen || inSection;
    } else if (const size_t eq = line.find('='); inSection && eq != std::string::npos) {
      const std::string_view key = Trimmed(line.substr(0, eq));
      bool replaced = false;
      for (size_t i = 0; i < values.size() && !replaced; ++i) {
        if (EqualsNoCase(values[i].first, key)) {
          // The key is written with the caller's spelling, which may change its case in the file.
          out += values[i].first + "=" + values[i].second + "\n";
          written[i] = replaced = true;
        }
      }
      if (replaced) continue;
    }
    // Unmatched lines are kept as they were. Every line gets a '\n', so the output always ends
    // with one.
    out.append(raw).append("\n");
  }
  if (inSection) flushMissing();
  // A missing section is appended at the end with its header spelled as the caller gave it.
  if (!sectionSeen) {
    out += "[" + std::string(section) + "]\n";
    flushMissing();
  }
  return out;
}

Status IniFile::Read(IniContents& contents) const {
  contents.clear();
  // A missing file reads as empty without taking any lock.
  if (!std::filesystem::exists(path_)) return Status::Ok();
  LockedFile file;
  if (Status opened = file.Open(path_, false, lockTimeout_); !opened) return opened;
  std::string text;
  if (Status read = file.ReadAll(text); !read) return read;
  ParseIni(text, contents);
  return Status::Ok();
}

Status IniFile::Write(std::string_view section,
                      const std::vector<std::pair<std::string, std::string>>& values) const {
  // Empty values leave the file untouched and create no backup.
  if (values.empty()) return Status::Ok();
  // Checked before Open, because Open creates the file. A new file gets no backup.
  const bool existed = std::filesystem::exists(path_);
  LockedFile file;
  if (Status opened = file.Open(path_, true, lockTimeout_); !opened) return opened;
  std::string text;
  if (Status read = file.ReadAll(text); !read) return read;
  if (existed) {
    // The copy is made while the exclusive lock is held, after the old text has been read and
    // before it is replaced.
    if (Status copied = CopyToBackup(path_); !copied) return copied;
  }
  return file.Replace(MergeIni(text, section, values));
}

}  // namespace sonarch
