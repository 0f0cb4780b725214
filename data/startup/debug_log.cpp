/*
 * Keeps the developer's four log files and the optional dump file. The constructor names the logs
 * after the program path. Configure then turns flags on from command-line switches and picks the
 * dump file. StartLogs reads the flags and names Configure has set, so calling it afterwards
 * empties the files the command line named. Write, WriteShown and WriteDriver each decide from the
 * flags whether a line is kept, and route it to Append.
 */
#include "data/startup/debug_log.h"

#include <ctime>
#include <fstream>
#include <string>

#include "data/startup/time_text.h"

namespace sonarch {

// The array order follows LogKind's values, which file() uses as indexes. For example,
// "/data/radio" gives folder "/data" and "/data/radio Stops.log".
DebugLog::DebugLog(const std::filesystem::path& programBase) : folder_(programBase.parent_path()) {
  const std::string base = programBase.string();
  files_[0] = base + " Stops.log";
  files_[1] = base + " Asserts.log";
  files_[2] = base + " Messages.log";
  files_[3] = base + " SQL.log";
}

void DebugLog::Configure(const CommandLine& commandLine, bool debuggerAttached) {
  // Nothing shown here clears overridesAllowed. When it is off, no switch is read, but the
  // debugger check below still applies.
  if (flags_.overridesAllowed) {
    const struct {
      std::string_view name;
      // A pointer to a Flags member lets one loop set any of the flags by name.
      bool Flags::*flag;
    } switches[] = {
        {"/IgnoreStops", &Flags::ignoreStops},   {"/IgnoreAsserts", &Flags::ignoreAsserts},
        {"/IgnoreErrors", &Flags::ignoreErrors}, {"/DebugMessages", &Flags::debugMessages},
        {"/LogStops", &Flags::logStops},         {"/LogAsserts", &Flags::logAsserts},
        {"/LogMessages", &Flags::logMessages},   {"/LogErrors", &Flags::logErrors},
        {"/LogDrivers", &Flags::logDrivers},     {"/LogSQL", &Flags::logSql},
        {"/NewLogs", &Flags::newLogs},
    };
    for (const auto& s : switches) {
      if (commandLine.HasSwitch(s.name)) flags_.*s.flag = true;
    }
    // Kept in LogKind order so that each name lines up with its slot in files_. The current name
    // is passed as the fallback value.
    const std::string_view names[] = {"/StopLog=", "/AssertLog=", "/MessageLog=", "/SQLLog="};
    for (int i = 0; i < 4; ++i) {
      files_[i] = commandLine.SwitchValue(names[i], files_[i].string());
    }
    const std::filesystem::path defaultDump = folder_ / "Debug.txt";
    if (commandLine.HasSwitch("/DebugDump+") || commandLine.HasSwitch("/DebugDump")) {
      dumpFile_ = defaultDump;
      // Only the plus form asks for the long dump.
      longDump_ = commandLine.HasSwitch("/DebugDump+");
    }
    // The plus forms are tested first: "/DebugDump=" is not a prefix of them.
    if (std::string named = commandLine.SwitchValue("/DebugDump+=", ""); !named.empty()) {
      dumpFile_ = named;
      longDump_ = true;
    } else if (named = commandLine.SwitchValue("/DebugDump=", ""); !named.empty()) {
      dumpFile_ = named;
      longDump_ = false;
    }
  }
  // Applied whether or not switches were read, so debug messages are off without a debugger even
  // when "/DebugMessages" was given.
  if (!debuggerAttached) flags_.debugMessages = false;
}

bool DebugLog::Enabled(LogKind kind) const {
  switch (kind) {
    case LogKind::kStops:
      return flags_.logStops;
    case LogKind::kAsserts:
      return flags_.logAsserts;
    case LogKind::kMessages:
      return flags_.logMessages;
    case LogKind::kSql:
      return flags_.logSql;
  }
  // Reached only for a LogKind value outside the four cases.
  return false;
}

Status DebugLog::StartLogs() const {
  if (!flags_.newLogs) return Status::Ok();
  for (const auto& path : files_) {
    std::ofstream out(path, std::ios::trunc);
    // Stops at the first file that cannot be opened, leaving the later files as they were.
    if (!out) return Status::Error("Cannot empty " + path.string());
  }
  return Status::Ok();
}

Status DebugLog::Write(LogKind kind, std::string_view line) const {
  return Enabled(kind) ? Append(kind, line) : Status::Ok();
}

// Error lines bypass the messages-log flag by calling Append directly. Only logErrors governs
// them.
void DebugLog::WriteShown(bool fatal, std::string_view line) const {
  // The logs serve the developer; a log that cannot be written is no reason
  // to bother the operator.
  if (flags_.logErrors) (void)Append(LogKind::kMessages, line);
  if (fatal) (void)Write(LogKind::kStops, line);
}

void DebugLog::WriteDriver(std::string_view line) const {
  if (flags_.logDrivers) (void)Append(LogKind::kMessages, line);
}

// The time stamp is taken before the lock to keep the locked part short. The file is reopened on
// each call, so no handle stays open between lines.
Status DebugLog::Append(LogKind kind, std::string_view line) const {
  const std::string stamp = LocalTimeText(std::time(nullptr), "%F %T ");
  const std::lock_guard lock(writing_);
  const auto& path = file(kind);
  std::ofstream out(path, std::ios::app);
  out << stamp << line << '\n';
  return out ? Status::Ok() : Status::Error("Cannot write " + path.string());
}

Status DebugLog::WriteDump(std::string_view text) const {
  if (!dumpFile_) return Status::Ok();
  std::ofstream out(*dumpFile_, std::ios::trunc);
  out << text;
  return out ? Status::Ok() : Status::Error("Cannot write " + dumpFile_->string());
}

bool DebugLog::DebuggerAttached() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // "TracerPid:" is 10 characters long. stoi skips the spaces after it, and a nonzero id means a
    // tracer is attached.
    if (line.rfind("TracerPid:", 0) == 0) return std::stoi(line.substr(10)) != 0;
  }
  // No status file, or no such line, counts as no debugger.
  return false;
}

}  // namespace sonarch
