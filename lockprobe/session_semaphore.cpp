/*
 * Implements the turn-taking file for two probe copies with plain create, remove and find-first
 * calls, pausing between tries for the times in ProbeTimings. Create and Delete give up after
 * their set number of tries and print the last error; the two Await methods poll Exists with no
 * limit on how long they wait.
 */
#include "lockprobe/session_semaphore.h"

#include <cerrno>

namespace sonarch {

bool SessionSemaphore::Exists() {
  return io_.calls().FindFirstLength(path_) >= 0;
}

bool SessionSemaphore::Create() {
  FileCalls& calls = io_.calls();
  const ProbeTimings& timings = io_.timings();
  int error = 0;
  for (int attempt = 1; attempt <= timings.semaphoreCreateTries; ++attempt) {
    const int handle = calls.Open(path_, OpenKind::kReplace);
    if (handle >= 0) {
      calls.Close(handle);
      io_.console().Print("created semaphore (%s)\n", path_.c_str());
      return true;
    }
    // The calls return a negated error number, so the sign is flipped for the message.
    error = -handle;
    (void)calls.SetReadOnly(path_, false);
    // No pause after the last try: with the defaults, 99 pauses of 600 ms, about 59 s before
    // giving up.
    if (attempt < timings.semaphoreCreateTries) io_.Pause(timings.semaphoreCreateStep);
  }
  io_.console().Print("ERROR: semaphore create (%s) failed, rc=%d=%s\n", path_.c_str(), error,
                      ErrorName(error).data());
  return false;
}

bool SessionSemaphore::Delete() {
  const ProbeTimings& timings = io_.timings();
  int error = 0;
  for (int attempt = 1; attempt <= timings.semaphoreDeleteTries; ++attempt) {
    error = -io_.calls().Remove(path_);
    if (error == 0) {
      io_.console().Print("deleted semaphore (%s)\n", path_.c_str());
      return true;
    }
    if (attempt < timings.semaphoreDeleteTries) io_.Pause(timings.semaphoreDeleteStep);
  }
  io_.console().Print("ERROR: cannot delete semaphore file (%s), rc=%d=%s\n", path_.c_str(), error,
                      ErrorName(error).data());
  return false;
}

void SessionSemaphore::AwaitDeletion() {
  io_.console().Print("...");
  while (Exists()) io_.Pause(io_.timings().semaphoreDeletionPoll);
  io_.console().Print("semaphore deleted by other session\n");
}

void SessionSemaphore::AwaitCreation() {
  while (!Exists()) io_.Pause(io_.timings().semaphoreCreationPoll);
  io_.console().Print("semaphore created by other session\n");
}

}  // namespace sonarch
