/*
 * Drives one run of the probe: banner, command line, path check, then the I/O layer. Manual modes
 * hand the test file to an operator session. AUTO and AUTO2 run the sharing and append tests, plus
 * the dual-session tests for AUTO2, all into one report whose summary sets the exit code.
 */
#include "lockprobe/lockprobe_run.h"

#include <new>
#include <optional>

#include "lockprobe/append_tests.h"
#include "lockprobe/command_line.h"
#include "lockprobe/dual_session_tests.h"
#include "lockprobe/manual_session.h"
#include "lockprobe/sharing_tests.h"

namespace sonarch {
namespace {

OpenKind ManualKind(ProbeMode mode) {
  switch (mode) {
    case ProbeMode::kReplace:
      return OpenKind::kReplace;
    case ProbeMode::kAppend:
      return OpenKind::kAppend;
    case ProbeMode::kModify:
      return OpenKind::kModify;
    // Called only for manual modes, so the default case is READ.
    default:
      return OpenKind::kRead;
  }
}

}  // namespace

int RunLockProbe(std::span<const std::string_view> args, Console& console, FileCalls& calls,
                 const ProbeTimings& timings) {
  console.Print(
      "LOCKPROBE 1.20 - Test network file-sharing, locking and related functions.\n"
      "Linux edition: sharing and region locks are open-file-description locks,\n"
      "and file commit is fsync().  See LOCKPROBE.TXT.\n"
      "\n");
  const std::string program = ProgramName(args.empty() ? "LockProbe32" : args.front());
  // Drops the program's own name; an empty list is passed on unchanged.
  const auto line = ParseProbeCommandLine(args.empty() ? args : args.subspan(1));
  if (!line) {
    PrintUsage(console, program);
    return 1;
  }
  const auto files = CheckProbePath(line->path, line->mode, console);
  if (!files) return 1;

  ProbeFlags flags;
  std::optional<ProbeIo> io;
  try {
    // ProbeIo allocates its write buffer when it is constructed; running out of memory ends the
    // run with exit code 2.
    io.emplace(console, calls, flags, timings, line->debug);
  } catch (const std::bad_alloc&) {
    console.Print("ERROR: could not allocate %u bytes from heap.  Aborting.\n",
                  ProbeIo::kBufferSize);
    return 2;
  }
  io->Debug("debug level", line->debugLevel);

  const bool automatic = line->mode == ProbeMode::kAuto || line->mode == ProbeMode::kAuto2;
  if (!automatic) return ManualSession(*io, files->testFile, ManualKind(line->mode)).Run();

  console.Print("-----------------------------\n\n");
  ProbeReport report;
  SharingTests(*io, files->testFile).Run(report);
  AppendTests(*io, files->testFile).Run(report);
  // The dual-session tests read test #7's result from the report, so they must run after the
  // others.
  if (line->mode == ProbeMode::kAuto2) {
    DualSessionTests(*io, files->testFile, files->semaphoreFile, program, line->path).Run(report);
  }
  return report.PrintSummary(console, flags) ? 0 : 1;
}

}  // namespace sonarch
