/*
 * Lets an operator hold the test file open one way while another copy works on it. Run opens the
 * file, offering retries on sharing errors, and compares the opened length with the directory
 * listing. It then loops: each pass re-checks the length and places the position, then offers
 * write, close and re-check, plus lock or unlock for MODIFY. A READ session only holds the file
 * until ENTER. Input that has ended reads as N or C, so the session closes instead of looping.
 */
#include "lockprobe/manual_session.h"

#include <cstdio>

namespace sonarch {

bool ManualSession::AskYes() {
  for (;;) {
    const std::string answer = console_.ReadAnswer();
    if (answer == "Y") return true;
    // At end of input ReadAnswer gives an empty string, which counts as no; any other text asks
    // again.
    if (answer == "N" || console_.InputEnded()) return false;
    console_.Print("Y or N, please: ");
  }
}

char ManualSession::Choose(const std::string& keys) {
  for (;;) {
    const std::string answer = console_.ReadAnswer();
    // Answers arrive upper-cased, so a typed w matches W.
    if (answer.size() == 1 && keys.find(answer[0]) != std::string::npos) return answer[0];
    if (console_.InputEnded()) return 'C';
    std::string list;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      // Example: keys "WCRL" give the prompt "W, C, R or L, please: ".
      if (i > 0) list += i + 1 == keys.size() ? " or " : ", ";
      list += keys[i];
    }
    console_.Print("%s, please: ", list.c_str());
  }
}

bool ManualSession::OpenWithRetry() {
  for (;;) {
    const int error = io_.Open(file_, name_, kind_);
    if (error == 0) return true;
    if (!IsRetriable(error)) return false;
    console_.Print("Do you wish to retry the open?  Enter \"Y\" to retry, or \"N\" to exit: ");
    if (!AskYes()) return false;
  }
}

void ManualSession::CheckOpenedLength() {
  const long length = file_.knownLength;  // lseek to the end, by the open
  const long found = io_.calls().FindFirstLength(name_);
  if (kind_ == OpenKind::kReplace) {
    // REPLACE empties the file on open, so both lengths must be 0.
    if (length != 0 || found != 0) console_.Print("ERROR: it should be a zero-length file.\n");
  } else if (length != found) {
    console_.Print("ERROR: lseek(%d,2,0L) gave a file length of %ld, but find-first gave %ld.\n",
                   file_.handle, length, found);
  }
}

void ManualSession::Recheck() {
  FileCalls& calls = io_.calls();
  const long before = file_.knownLength;
  // These seeks go straight to the calls, so the re-check itself prints nothing unless the lengths
  // disagree.
  long length = calls.Seek(file_.handle, 0, SEEK_END);
  const long found = calls.FindFirstLength(name_);
  if (length != found) {
    console_.Print("ERROR: lseek(%d,2,0L) gives a file length of %ld, but find-first gives %ld.\n",
                   file_.handle, length, found);
    console_.Print("Do you wish to attempt recovery via close/re-open? ");
    if (AskYes()) {
      const bool locked = file_.locked;
      // A failed reopen leaves the file closed, and Run's loop then ends.
      if (!io_.Reopen(file_)) return;
      if (locked) io_.Lock128(file_);  // the close gave the region up
      length = calls.Seek(file_.handle, 0, SEEK_END);
    }
  } else if (length != before) {
    console_.Print("Note: another program changed the file size, from %ld to %ld.\n", before,
                   length);
  }
  file_.knownLength = length;
  // While a region is locked, the position returns to the locked bytes so that W writes inside the
  // region; otherwise it goes to the new end.
  file_.position = file_.locked ? file_.lockOffset : length;
  calls.Seek(file_.handle, file_.position, SEEK_SET);
}

int ManualSession::Run() {
  if (!OpenWithRetry()) return 1;
  if (kind_ == OpenKind::kRead) {
    console_.Print("Press ENTER to close and exit");
    (void)console_.ReadAnswer();
    io_.Close(file_);
    return 0;
  }
  CheckOpenedLength();
  for (;;) {
    Recheck();
    if (!file_.IsOpen()) return 0;
    std::string keys = "WCR";
    console_.Print(
        "Select next operation:\n"
        "  W - write 128 bytes at offset %ld and commit\n"
        "  C - close the file and exit\n"
        "  R - re-check the file length\n",
        file_.position);
    if (kind_ == OpenKind::kModify) {
      if (file_.locked) {
        console_.Print("  U - unlock the 128 bytes at offset %ld\n", file_.lockOffset);
        keys += 'U';
      } else {
        console_.Print("  L - lock the 128 bytes at offset %ld\n", file_.position);
        keys += 'L';
      }
    }
    switch (Choose(keys)) {
      case 'W':
        // The commit is checked only after a full block was written.
        if (io_.Write128(file_) == ProbeIo::kBlock) (void)io_.CommitCheck(file_);
        break;
      case 'C':
        if (file_.locked) io_.Unlock128(file_);
        io_.Close(file_);
        return 0;
      case 'R':
        console_.Print("Re-checking the file length...\n");
        break;
      case 'L':
        io_.Lock128(file_);
        break;
      case 'U':
        io_.Unlock128(file_);
        break;
    }
  }
}

}  // namespace sonarch
