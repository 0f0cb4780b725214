/*
 * Wraps every file call the tests make with reporting: each open, write, seek, commit and lock
 * prints what happened, and a ProbeFile keeps the handle, position and expected length in step
 * with it. CommitCheck carries the main check: after a commit, the length found by name must equal
 * the tracked length. When it does not, CommitCheck tries timed retries, then a close and reopen,
 * then lseek, and grades the outcome from passed to failed. Waits come from ProbeTimings, and a
 * wrong lseek is recorded in the shared ProbeFlags for the summary.
 */
#include "lockprobe/probe_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <thread>

namespace sonarch {
namespace {

constexpr char kEndOfFile = 26;
constexpr std::string_view kLinePattern =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz\r\n";

// The file system cannot lock at all.
bool LocksUnsupported(int error) {
  // These errors mean there is no locking at all, as opposed to a conflict with another lock.
  return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS;
}

int Seconds(milliseconds time) {
  // Rounds up to whole seconds: 1500 ms gives 2, and 0 ms gives 0.
  return static_cast<int>((time.count() + 999) / 1000);
}

}  // namespace

std::vector<char> MakeWriteBuffer(unsigned size) {
  std::vector<char> buffer(size);
  // The repeating line is 52 letters plus CR LF, 54 bytes in all.
  for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = kLinePattern[i % kLinePattern.size()];
  char heading[100];
  const int length = std::snprintf(
      heading, sizeof heading,
      "\r\n(LOCKPROBE's %u-byte buffer) --  Go ahead and discard this scratch file.\r\n", size);
  // The heading is clipped to the buffer when the buffer is shorter.
  std::size_t at = std::min<std::size_t>(static_cast<std::size_t>(length), buffer.size());
  std::copy_n(heading, at, buffer.begin());
  // Spaces up to the pattern's next CR, so the lines after stay whole.
  for (; at < buffer.size() && at % kLinePattern.size() != kLinePattern.size() - 2; ++at) {
    // Example: a heading ending at 80 is padded with spaces through 105, since 106 % 54 == 52;
    // buffer[106] is then the pattern's CR, and the next whole line starts at 108.
    buffer[at] = ' ';
  }
  return buffer;
}

ProbeIo::ProbeIo(Console& console, FileCalls& calls, ProbeFlags& flags, const ProbeTimings& timings,
                 bool debug)
    : console_(console),
      calls_(calls),
      flags_(flags),
      timings_(timings),
      debug_(debug),
      block_(kBlock, kEndOfFile),
      buffer_(MakeWriteBuffer(kBufferSize)) {}

void ProbeIo::Debug(const char* what, long value) {
  if (debug_) console_.Print(" dbg: %s %ld\n", what, value);
}

void ProbeIo::Pause(milliseconds time) {
  std::this_thread::sleep_for(time);
}

void ProbeIo::ExplainError(int error, OpenKind kind, bool expected) {
  if (!IsRetriable(error)) {
    console_.Print("This is NOT a retriable/sharing error.\n");
    return;
  }
  // Whether the error was expected changes only the wording.
  console_.Print("This is a retriable/sharing error%s%s", expected ? ", which is normal here" : "",
                 kind == OpenKind::kReplace ? " (but REVKIT wouldn't retry it)\n"
                                            : " (REVKIT would display \"awaiting access...\")\n");
}

void ProbeIo::AnnounceTest(const std::string& label) {
  console_.Print("%s:\n", label.c_str());
}

void ProbeIo::ReportTest(const std::string& label, std::string_view result) {
  console_.Print("%s: %.*s\n-----------------------------\n\n", label.c_str(),
                 static_cast<int>(result.size()), result.data());
}

void ProbeIo::ClearReadOnly(const std::string& name) {
  // Any answer but 1, whether a writable file or a failed stat, leaves the file alone.
  if (calls_.ReadOnly(name) != 1) return;
  console_.Print("Changing %s to non-read-only...\n", name.c_str());
  if (const int result = calls_.SetReadOnly(name, false); result < 0) {
    console_.Print("ERROR: could not change %s to non-read-only, Err=%d=%s\n", name.c_str(),
                   -result, ErrorName(-result).data());
  }
}

int ProbeIo::Open(ProbeFile& file, const std::string& name, OpenKind kind, bool conflictExpected) {
  // READ needs no write permission, so it leaves the attribute as it is.
  if (kind != OpenKind::kRead) ClearReadOnly(name);
  const int handle = calls_.Open(name, kind);
  if (handle < 0) {
    console_.Print("Open of \"%s\" for %s failed, _doserrno=%d=%s\n", name.c_str(),
                   NameOf(kind).data(), -handle, ErrorName(-handle).data());
    ExplainError(-handle, kind, conflictExpected);
    // Gives the positive errno, or 0 on success.
    return -handle;
  }
  console_.Print("Open of \"%s\" for %s was successful, handle=%d (os_hand=%ld)\n", name.c_str(),
                 NameOf(kind).data(), handle, static_cast<long>(handle));
  Debug("open, h=", handle);
  // Replaces whatever the ProbeFile held before with the new open.
  file = ProbeFile{.handle = handle, .name = name, .kind = kind};
  // A failed seek counts as length 0.
  file.knownLength = std::max(calls_.Seek(handle, 0, SEEK_END), 0L);
  const bool atEnd = kind == OpenKind::kAppend || kind == OpenKind::kModify;
  // APPEND and MODIFY leave the handle at the end; REPLACE and READ seek back to 0.
  file.position = atEnd ? file.knownLength : std::max(calls_.Seek(handle, 0, SEEK_SET), 0L);
  return 0;
}

void ProbeIo::Close(ProbeFile& file) {
  // Closing a closed ProbeFile does nothing, so callers may close on every path.
  if (!file.IsOpen()) return;
  Debug("close, h=", file.handle);
  if (const int result = calls_.Close(file.handle); result < 0) {
    console_.Print("ERROR: close of handle %d failed, Err=%d=%s\n", file.handle, -result,
                   ErrorName(-result).data());
  }
  // Reset even when close fails, so later calls treat the file as closed.
  file.handle = -1;
  file.locked = false;
}

bool ProbeIo::Reopen(ProbeFile& file) {
  const ProbeFile before = file;
  Close(file);
  // A reopen for REPLACE would empty the file, so a REPLACE file comes back as APPEND.
  const OpenKind kind = before.kind == OpenKind::kReplace ? OpenKind::kAppend : before.kind;
  if (Open(file, before.name, kind) != 0) return false;
  // The earlier position is restored, and the tracked length is kept instead of the new end, so a
  // length that is still wrong by name stays visible to CommitCheck.
  file.position = std::max(calls_.Seek(file.handle, before.position, SEEK_SET), 0L);
  file.knownLength = before.knownLength;
  return true;
}

void ProbeIo::ReportLength(const ProbeFile& file) {
  console_.Print("File length is now %ld", file.knownLength);
  if (file.position != file.knownLength) {
    console_.Print(" (though file position is %ld)", file.position);
  }
  console_.Print(".\n");
}

long ProbeIo::Write128(ProbeFile& file, const char* shortPrefix) {
  const long offset = file.position;
  const long written = calls_.Write(file.handle, block_.data(), block_.size());
  if (written == kBlock) {
    console_.Print("Wrote 128 bytes at offset %ld to handle %d.\n", offset, file.handle);
  } else {
    console_.Print("%sOnly %d of 128 bytes were written to handle %d.\n", shortPrefix,
                   static_cast<int>(std::max(written, 0L)), file.handle);
    if (written < 0) {
      console_.Print("Err=%ld=%s\n", -written, ErrorName(static_cast<int>(-written)).data());
    }
  }
  // A failed write advances nothing, a short one advances by the bytes it did write, and the
  // length grows only when the position passes it.
  file.position += std::max(written, 0L);
  file.knownLength = std::max(file.knownLength, file.position);
  ReportLength(file);
  return written;
}

bool ProbeIo::WriteBytes(ProbeFile& file, long count) {
  const long offset = file.position;
  long total = 0;
  long written = 0;
  while (total < count) {
    // Writes at most kBufferSize bytes per call: a count of two and a half buffers takes two full
    // writes and one half write.
    const long part = std::min<long>(count - total, kBufferSize);
    written = calls_.Write(file.handle, buffer_.data(), static_cast<std::size_t>(part));
    if (written > 0) total += written;
    // A short or failed write stops the loop; written keeps its value for the error line below.
    if (written != part) break;
  }
  file.position += total;
  file.knownLength = std::max(file.knownLength, file.position);
  if (total == count) {
    console_.Print("Wrote %ld bytes at offset %ld to handle %d.\n", count, offset, file.handle);
  } else {
    console_.Print("ERROR: Only %ld of %ld bytes were written to handle %d.\n", total, count,
                   file.handle);
    if (written < 0) {
      console_.Print("Err=%ld=%s\n", -written, ErrorName(static_cast<int>(-written)).data());
    }
  }
  ReportLength(file);
  return total == count;
}

long ProbeIo::SeekEnd(ProbeFile& file) {
  const long end = calls_.Seek(file.handle, 0, SEEK_END);
  if (end < 0) {
    console_.Print("ERROR: lseek(%d,2,0L) failed, Err=%ld=%s\n", file.handle, -end,
                   ErrorName(static_cast<int>(-end)).data());
    return end;
  }
  // SeekEnd trusts lseek: both the position and the tracked length become the end it reports.
  file.position = end;
  file.knownLength = end;
  return end;
}

std::optional<milliseconds> ProbeIo::RetryFindFirst(ProbeFile& file, milliseconds total) {
  // Sleeps before each look, so with a 1000 ms step and a 3000 ms total it looks three times and
  // reports 1000, 2000 or 3000 ms.
  for (milliseconds waited{0}; waited < total;) {
    Pause(timings_.commitRetryStep);
    waited += timings_.commitRetryStep;
    console_.Print(".");
    file.findFirstLength = calls_.FindFirstLength(file.name);
    if (file.findFirstLength == file.knownLength) return waited;
  }
  return std::nullopt;
}

TestResult ProbeIo::CommitCheck(ProbeFile& file, CommitMethod method) {
  const bool viaDup = method == CommitMethod::kDupHandle;
  const char* what = viaDup ? "File-Commit via dup-handle" : "File-Commit";
  int rc = 0;
  if (viaDup) {
    const int copy = calls_.Duplicate(file.handle);
    // rc is the positive errno of whichever step failed, the duplicate or the close of it; the
    // original handle stays open.
    rc = copy < 0 ? -copy : -calls_.Close(copy);
    console_.Print("Commit via dup-handle & close:  handle=%d, dup handle=%d, rc=%d\n", file.handle,
                   copy, rc);
  } else {
    rc = -calls_.Commit(file.handle);
    console_.Print("CommitFile, handle=%d, rc=%d\n", file.handle, rc);
  }

  file.findFirstLength = calls_.FindFirstLength(file.name);
  // Grading: the right length with rc 0 passes; the right length with an error passes with a star;
  // a wrong length goes on to the retries.
  if (file.findFirstLength == file.knownLength) {
    if (rc == 0) {
      console_.Print("%s was successful (findfirst returned correct size).\n", what);
      return TestResult::kPassed;
    }
    console_.Print(
        "ERROR: %s returned rc=%d=%s, though findfirst returned the correct size.\n"
        "This is a bug in the network software, which REVKIT tolerates.\n",
        what, rc, ErrorName(rc).data());
    return TestResult::kPassedStar;
  }

  console_.Print("ERROR: after %s, findfirst returned a file size of %ld (it should be %ld).\n",
                 what, file.findFirstLength, file.knownLength);
  // The explanation is printed once for each ProbeIo.
  if (!commitExplained_) {
    console_.Print("File-Commit is DOS Int 21h/AX=6800h, or OS/2 DosBufReset().\n");
    commitExplained_ = true;
  }
  console_.Print("This resembles a known Microsoft network bug.  Retrying..");
  // Recovery by waiting alone still passes, with a star.
  if (const auto took = RetryFindFirst(file, timings_.commitRetryTotal)) {
    console_.Print(
        " recovered!\n REVKIT would recover from this by pausing, then retrying the find-first.\n"
        " Recovery took %d seconds.\n",
        Seconds(*took));
    return TestResult::kPassedStar;
  }
  console_.Print(" failed!\n Even after %d seconds of retries, the wrong length was returned.\n",
                 Seconds(timings_.commitRetryTotal));

  console_.Print("Closing and reopening %s...\n", file.name.c_str());
  // A reopen that fails ends the check as failed; Open has already printed why.
  if (!Reopen(file)) return TestResult::kFailed;
  file.findFirstLength = calls_.FindFirstLength(file.name);
  if (file.findFirstLength == file.knownLength) {
    console_.Print(
        "After the close/reopen, findfirst returned the correct size, %ld; REVKIT can\n"
        "work around this by closing and reopening.\n",
        file.knownLength);
    // A length put right only by the reopen counts as failed, with a star.
    return TestResult::kFailedStar;
  }
  console_.Print(
      "ERROR: Even a full close/reopen of the file didn't cause the file length to\n"
      "be correctly updated!  Your network or OS is badly broken.\n");
  const long end = calls_.Seek(file.handle, 0, SEEK_END);
  // Puts the handle back where it was after measuring the end.
  calls_.Seek(file.handle, file.position, SEEK_SET);
  if (end != file.knownLength) {
    console_.Print("ERROR: lseek(%d,2,0L) gave a file length of %ld, too.\n", file.handle, end);
    flags_.lseekWrong = true;
    return TestResult::kFailed;
  }
  console_.Print("lseek gives the correct length, so retrying the find-first..");
  // A second round of retries, over reopenRetryTotal; success here still counts only as failed
  // with a star.
  if (RetryFindFirst(file, timings_.reopenRetryTotal)) {
    console_.Print(" recovered!\n (REVKIT would retry for up to 15 seconds.)\n");
    return TestResult::kFailedStar;
  }
  console_.Print(" failed!\n Even after %d seconds of retries, the wrong length was returned.\n",
                 Seconds(timings_.reopenRetryTotal));
  return TestResult::kFailed;
}

int ProbeIo::Lock128(ProbeFile& file, bool conflictExpected) {
  const long offset = file.position;
  // The region always starts at the current position and spans kBlock bytes.
  const int result = calls_.Lock(file.handle, offset, kBlock);
  // This line is printed whether or not debug output was asked for.
  console_.Print("dbg: lock(h=%d, ofs=%d, len=%d), success=%d\n", file.handle,
                 static_cast<int>(offset), static_cast<int>(kBlock), result == 0 ? 1 : 0);
  if (result == 0) {
    console_.Print("File/region %slock succeeded (handle %d, offset %ld, for %ld bytes).\n", "",
                   file.handle, offset, kBlock);
    file.locked = true;
    // lockOffset is kept so that Unlock128 releases the same bytes after the position has moved.
    file.lockOffset = offset;
    return 0;
  }
  console_.Print("%sfile/region lock failed (handle %d, offset %ld, for %ld bytes).\n",
                 conflictExpected ? "As expected, " : "ERROR: ", file.handle, offset, kBlock);
  console_.Print("Err=%d=%s\n", -result, ErrorName(-result).data());
  if (LocksUnsupported(-result)) console_.Print("You may need to load SHARE.\n");
  ExplainError(-result, file.kind, conflictExpected);
  return -result;
}

int ProbeIo::Unlock128(ProbeFile& file) {
  const int result = calls_.Unlock(file.handle, file.lockOffset, kBlock);
  // The region counts as released even when the unlock fails, so callers do not try it again.
  file.locked = false;
  if (result == 0) {
    console_.Print("File/region %slock succeeded (handle %d, offset %ld, for %ld bytes).\n", "un",
                   file.handle, file.lockOffset, kBlock);
    return 0;
  }
  console_.Print(
      "Note: file/region unlock failed (handle %d, offset %ld, for %ld bytes), Err=%d=%s.\n"
      "Most programs ignore a failing unlock.\n",
      file.handle, file.lockOffset, kBlock, -result, ErrorName(-result).data());
  return -result;
}

}  // namespace sonarch
