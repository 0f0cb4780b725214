#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "data/catalogue/data_table.h"
#include "data/startup/command_line.h"
#include "data/upgrade/recovery_records.h"
#include "data/upgrade/table_layouts.h"
#include "data/upgrade/upgrade_messages.h"
#include "data/upgrade/version_info_file.h"

namespace sonarch {

// Shows how a long file operation goes; the operator may cancel a
// conversion while its records are copied.
class UpgradeProgress {
 public:
  virtual ~UpgradeProgress() = default;
  virtual void Begin(std::string_view title) = 0;  // the title is already cut to fit
  virtual void Step(std::string_view text) = 0;
  virtual void Percent(int percent) = 0;
  [[nodiscard]] virtual bool Cancelled() = 0;
  virtual void End() = 0;
};

// A progress title longer than 30 characters: its first 27, then "...".
std::string ProgressTitle(std::string_view title);

// What the managers of all tables share.
struct UpgradeServices {
  UpgradeMessages& messages;
  RecoveryRecords& recovery;
  VersionInfoFile& versions;
  CommandLine commandLine{};
  // Starts the program again with its arguments and "/Restart
  // /RestartRepair", then ends this instance; none: no restart is possible.
  std::function<void()> restart{};
  UpgradeProgress* progress = nullptr;
  bool autoRepair = true;
};

enum class Conversion : uint8_t { kUpgrade, kImport, kRefresh };

// The result of an open with upgrade.
enum class OpenResult : int { kOpened = 0, kFailed = 3, kReported = 5 };

struct FileInformation {
  std::string file;
  int layout = -1;  // as detected
  VersionInfo recorded;
};

// Keeps one table's files readable across releases and crashes: converts
// earlier layouts, merges the operator's rows into a newly delivered file,
// repairs damaged files and completes or undoes operations a crash
// interrupted.
class TableVersionManager {
 public:
  static constexpr int kRecordsPerCommit = 1000;

  TableVersionManager(DataTable& table, UpgradeServices& services);

  // Opens the table, converting, merging or repairing its file first when
  // it needs it.
  OpenResult OpenWithUpgrade(bool report = true);
  // The layout of the existing file; -1 when none fits (or the file is not
  // a sound table file), -2 when another program holds it.
  int DetectVersion();
  // Converts the file from layout `fromVersion` (an import takes the
  // operator's rows into the delivered copy beside it). A failure has been
  // shown and logged.
  bool Convert(Conversion kind, int fromVersion);
  // Completes or undoes today's interrupted operations on this table; true
  // when a record of today names another table.
  bool RecoveryCheck();

  // Maintenance. Each shows its own failures; true on success.
  bool Build();    // rebuild the keys
  bool Pack();     // give back the space of deleted records
  bool Release();  // free a lock or roll back a transaction a crash left
  bool Repair(bool askQuestions, bool allowRestart);
  bool Refresh();  // copy every record into a fresh file
  [[nodiscard]] FileInformation Information();

  // Deletes the file in every layout; whether it exists in any layout.
  Status RemoveFile();
  [[nodiscard]] bool FileExists() const;

  [[nodiscard]] std::filesystem::path File() const;
  [[nodiscard]] std::string_view Label() const { return table_.def().name; }

 private:
  struct Operation;
  bool Failed(Conversion kind, const std::string& cause);
  // Whether maintenance may work on this table's file; messages 1 and 13.
  bool Candidate(std::string_view operation, bool show);
  bool Guarded(std::string_view name, const std::function<bool(sqlite3*)>& work);
  bool Restore(const RecoveryRecord& record, int slot);
  bool Salvage(int version, const std::filesystem::path& into, int64_t& kept);
  void RecordVersion(int layout);
  void Log(std::string_view message) const { services_.messages.log().Write(message); }
  std::string Described() const;
  // The layout this program writes the table in.
  int Current() const { return table_.def().layout; }

  DataTable& table_;
  UpgradeServices& services_;
  const TableLayouts& layouts_;
};

}  // namespace sonarch
