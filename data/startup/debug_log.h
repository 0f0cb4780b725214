#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>

#include "data/startup/command_line.h"
#include "data/startup/status.h"

namespace sonarch {

enum class LogKind { kStops, kAsserts, kMessages, kSql };

// The developer logs. Set up at start from fixed defaults, then from the
// command line; the log files are named after the program with
// " Stops.log", " Asserts.log", " Messages.log" and " SQL.log".
class DebugLog {
 public:
  struct Flags {
    bool ignoreStops = false;
    bool ignoreAsserts = false;
    bool ignoreErrors = false;
    bool debugMessages = true;
    bool logStops = true;
    bool logAsserts = true;
    bool logMessages = true;
    bool logErrors = true;
    bool logDrivers = false;
    bool logSql = false;
    bool newLogs = true;
    bool overridesAllowed = true;
  };

  // `programBase` is the program's path without extension, in the data
  // folder (for example "<data folder>/radio").
  explicit DebugLog(const std::filesystem::path& programBase);

  // Applies the switches; switches only turn things on. Debug messages stay
  // on only while a debugger is attached.
  void Configure(const CommandLine& commandLine, bool debuggerAttached);
  // Empties the four log files when the start-new-logs flag is on.
  [[nodiscard]] Status StartLogs() const;
  // Appends one time-stamped line to the log of `kind` when that log is on.
  // Safe from any thread.
  [[nodiscard]] Status Write(LogKind kind, std::string_view line) const;
  // A message the operator was shown goes to the messages log while errors
  // are logged; a fatal one is a stop as well.
  void WriteShown(bool fatal, std::string_view line) const;
  // The sound system's own diagnostics go to the messages log while drivers
  // are logged.
  void WriteDriver(std::string_view line) const;
  // Writes `text` to the dump file the command line asked for, if any.
  [[nodiscard]] Status WriteDump(std::string_view text) const;

  [[nodiscard]] const Flags& flags() const { return flags_; }
  [[nodiscard]] const std::filesystem::path& file(LogKind kind) const {
    return files_[static_cast<int>(kind)];
  }
  [[nodiscard]] const std::optional<std::filesystem::path>& dumpFile() const { return dumpFile_; }
  [[nodiscard]] bool longDump() const { return longDump_; }

  // True while a debugger traces this process.
  static bool DebuggerAttached();

 private:
  [[nodiscard]] bool Enabled(LogKind kind) const;
  [[nodiscard]] Status Append(LogKind kind, std::string_view line) const;

  std::filesystem::path folder_;
  Flags flags_;
  std::filesystem::path files_[4];
  std::optional<std::filesystem::path> dumpFile_;
  bool longDump_ = false;
  mutable std::mutex writing_;
};

}  // namespace sonarch
