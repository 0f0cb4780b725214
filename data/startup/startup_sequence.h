#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/catalogue/data_table.h"
#include "data/startup/command_line.h"
#include "data/startup/debug_log.h"
#include "data/startup/error_catalogue.h"
#include "data/startup/ini_file.h"
#include "data/startup/instance_lock.h"
#include "data/startup/settings_store.h"
#include "data/upgrade/recovery_records.h"
#include "data/upgrade/table_version_manager.h"
#include "data/upgrade/upgrade_log.h"
#include "data/upgrade/upgrade_messages.h"
#include "data/upgrade/version_info_file.h"

namespace sonarch {

// The steps of start-up and shut-down that need windows or the engine; the
// frame implements them.
class StartupWindows {
 public:
  virtual ~StartupWindows() = default;
  virtual void ShowProgress(std::string_view text) = 0;
  virtual void CloseProgress() = 0;
  // The pens and brushes of the signal displays.
  virtual void CreateDisplayTools() = 0;
  [[nodiscard]] virtual bool ReserveEngineMemory() = 0;
  virtual void ReleaseEngineMemory() = 0;
  // Brings the windows of the instance already running to the front; false
  // when none could be.
  [[nodiscard]] virtual bool BringForward(pid_t otherInstance) = 0;
  // Runs the main window until it closes. Its opening calls LoadSettings and
  // PrepareDataFiles and closes the progress window. False when it could not
  // open; the cause has been shown.
  [[nodiscard]] virtual bool RunMainWindow() = 0;
};

// The crash-recovery check of one table; true when one of today's recovery
// records names another table.
using RecoveryCheck = std::function<bool(const TableDef&)>;

// The file the table lives in as the settings choose it (the logbook, the
// band plan); empty when none is chosen. Without settings, the defaults.
std::string TableFileName(const TableDef& def, const SettingsStore* settings);

struct StartupOptions {
  CommandLine commandLine;
  std::filesystem::path programPath;            // the running executable
  std::filesystem::path dataFolder;             // the program folder: ResolveDataFolder()
  RecoveryCheck recoveryCheck;                  // none: the tables' own managers check
  std::span<const uint8_t> shippedContainer{};  // the data container the program carries
};

// The program from launch to the main window and back: the steps run in
// their fixed order on the main thread.
class StartupSequence {
 public:
  enum class Outcome { kCompleted, kEnded, kOtherInstance };

  static constexpr std::string_view kHelpFile = "Radio.hlp";
  static constexpr std::string_view kProductName = "Veltrane Sonarch";
  static constexpr std::string_view kProductVersion = "Beta v2004.7.12.836";
  static constexpr std::string_view kInstanceLockFile = "radio.lck";

  StartupSequence(StartupOptions options, StartupWindows& windows, MessageSink& sink);
  ~StartupSequence();
  StartupSequence(const StartupSequence&) = delete;
  StartupSequence& operator=(const StartupSequence&) = delete;

  // Runs start-up, the main window and shut-down.
  Outcome Run();

  // For the main window's opening: registers and loads the persistent
  // settings. A failure has been shown and ends the program.
  [[nodiscard]] Status LoadSettings();
  // Rebuilds the CTCSS table, installs the delivered data files from the
  // data container and brings every table file to the current layout. A
  // failure of the first two has been shown and ends the program.
  [[nodiscard]] TableStatus PrepareDataFiles();

  [[nodiscard]] ErrorCatalogue& messages() { return messages_; }
  [[nodiscard]] const CommandLine& commandLine() const { return options_.commandLine; }
  [[nodiscard]] const DebugLog& debugLog() const { return debugLog_; }
  [[nodiscard]] const IniFile& windowPositions() const { return windowPositions_; }
  [[nodiscard]] const std::filesystem::path& settingsPath() const { return settingsPath_; }
  // Valid after LoadSettings.
  [[nodiscard]] SettingsStore& settings() { return *settings_; }
  // The table component of `prefix`; the dBase schedule table has none.
  [[nodiscard]] DataTable& table(std::string_view prefix);
  // The version manager beside that table.
  [[nodiscard]] TableVersionManager& manager(std::string_view prefix);
  [[nodiscard]] const UpgradeLog& upgradeLog() const { return upgradeLog_; }
  // Where the conversions, imports and repairs show how they go.
  void SetUpgradeProgress(UpgradeProgress* progress) { upgrade_.progress = progress; }
  // What the table-file operations work with, for file maintenance.
  [[nodiscard]] UpgradeServices& upgradeServices() { return upgrade_; }

 private:
  Outcome Start();
  void Shutdown();
  Outcome End(uint16_t message, std::string_view text = {});
  void LogStop(std::string_view why) const;
  [[nodiscard]] std::string Dump() const;
  [[nodiscard]] TableStatus InstallShippedData();
  void UpgradeDataFiles();
  // Starts the program again to go on with a file repair; this instance
  // ends with it.
  void Restart() const;

  StartupOptions options_;
  StartupWindows& windows_;
  ErrorCatalogue messages_;
  std::vector<std::unique_ptr<DataTable>> tables_;
  UpgradeLog upgradeLog_;
  UpgradeMessages upgradeMessages_;
  RecoveryRecords recovery_;
  VersionInfoFile versions_;
  UpgradeServices upgrade_;
  std::vector<std::unique_ptr<TableVersionManager>> managers_;  // one beside each table
  DebugLog debugLog_;
  IniFile windowPositions_;
  std::filesystem::path settingsPath_;
  std::optional<SettingsStore> settings_;
  InstanceLock instanceLock_;
  bool engineMemory_ = false;
  bool logging_ = false;  // the logs are ours: the data folder is entered and locked
};

}  // namespace sonarch
