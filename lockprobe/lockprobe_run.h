#pragma once

#include <span>
#include <string_view>

#include "lockprobe/console.h"
#include "lockprobe/file_calls.h"
#include "lockprobe/probe_io.h"

namespace sonarch {

// The whole of LockProbe32 for one command line (the program's own name
// first); gives the exit code.
int RunLockProbe(std::span<const std::string_view> args, Console& console, FileCalls& calls,
                 const ProbeTimings& timings = {});

}  // namespace sonarch
