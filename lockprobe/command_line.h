#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "lockprobe/console.h"

namespace sonarch {

enum class ProbeMode { kAuto, kAuto2, kReplace, kAppend, kModify, kRead };

// [-d[N]] {PATH} {MODE}, as typed.
struct ProbeCommandLine {
  bool debug = false;
  int debugLevel = -1;  // -d without a number
  std::string path;
  ProbeMode mode = ProbeMode::kAuto;
};

// The arguments after the program's own name; nothing when they call for the
// usage text (wrong count, unknown mode or a malformed switch).
[[nodiscard]] std::optional<ProbeCommandLine> ParseProbeCommandLine(
    std::span<const std::string_view> args);

// The name the program was started by, upper case, without folder and ".EXE".
[[nodiscard]] std::string ProgramName(std::string_view argv0);

void PrintUsage(Console& console, std::string_view program);

struct ProbeFiles {
  std::string testFile;
  std::string semaphoreFile;  // only for AUTO2
};

// Works out the test file (and the semaphore) from PATH; prints why and gives
// nothing when PATH is refused.
[[nodiscard]] std::optional<ProbeFiles> CheckProbePath(const std::string& path, ProbeMode mode,
                                                       Console& console);

}  // namespace sonarch
