#pragma once

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "lockprobe/console.h"
#include "lockprobe/lockprobe_run.h"

namespace sonarch::test {

// A fresh, empty folder for one test, short enough for the probe's 65
// characters, removed afterwards.
class ProbeFolder {
 public:
  ProbeFolder() {
    std::string pattern = "/tmp/lockprobe-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no folder in /tmp");
    path_ = pattern + "/";
  }
  ~ProbeFolder() { std::filesystem::remove_all(path_); }
  ProbeFolder(const ProbeFolder&) = delete;
  ProbeFolder& operator=(const ProbeFolder&) = delete;

  // The folder, ending in a slash.
  [[nodiscard]] const std::string& path() const { return path_; }
  [[nodiscard]] std::string TestFile() const { return path_ + "LOCKPROBE.TMP"; }

 private:
  std::string path_;
};

// Waits short enough for tests to finish quickly, in the same proportions.
inline ProbeTimings FastTimings() {
  using std::chrono::milliseconds;
  ProbeTimings timings;
  timings.commitRetryStep = milliseconds{1};
  timings.commitRetryTotal = milliseconds{8};
  timings.reopenRetryTotal = milliseconds{40};
  timings.semaphoreCreateStep = milliseconds{1};
  timings.semaphoreDeletionPoll = milliseconds{1};
  timings.semaphoreCreationPoll = milliseconds{1};
  timings.semaphoreDeleteStep = milliseconds{1};
  return timings;
}

struct ProbeRun {
  int exitCode = 0;
  std::string output;
};

// Runs the whole program in this process with `input` as what is typed.
inline ProbeRun RunProbe(const std::vector<std::string>& args, FileCalls& calls,
                         const std::string& input = {}) {
  std::istringstream in(input);
  std::ostringstream out;
  Console console(in, out);
  std::vector<std::string_view> views{"LockProbe32"};
  views.insert(views.end(), args.begin(), args.end());
  const int exitCode = RunLockProbe(views, console, calls, FastTimings());
  return {exitCode, out.str()};
}

}  // namespace sonarch::test
