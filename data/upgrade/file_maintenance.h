#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/catalogue/data_table.h"
#include "data/upgrade/table_version_manager.h"

namespace sonarch {

// The operations the maintenance window offers on its tagged tables.
enum class MaintenanceAction : uint8_t { kBuild, kPack, kUnlock, kFix, kRefresh, kUpgrade, kInfo };

// What the progress window says each operation does to a file.
std::string_view ActionText(MaintenanceAction action);

// "Checking " and the file name, a name longer than 50 characters cut to
// its first 47 and "...".
std::string CheckingText(std::string_view file);

// One table the operator may work on.
struct MaintenanceEntry {
  std::string label;               // the table's name in its file
  std::string diskName;            // the full file name
  std::optional<int64_t> records;  // none when the file cannot be read as it is
  bool tagged = false;
};

// The table files the operator can maintain, each with its version manager.
// Files are named as start-up names them: `files` gives each table's file
// (a file name relative to `folder`, or empty when none is chosen).
class FileMaintenance {
 public:
  // The tables in the order the operator sees them, before any sorting.
  static constexpr std::string_view kListed[] = {"BANDPLAN", "BANDS", "CWABV", "CALLPRE",
                                                 "CODE",     "ILGA",  "LOG",   "OPMODES",
                                                 "PRE",      "QSIG",  "QUERY"};

  FileMaintenance(UpgradeServices& services, ErrorCatalogue& messages,
                  const std::filesystem::path& folder,
                  const std::function<std::string(std::string_view prefix)>& files);
  ~FileMaintenance();
  FileMaintenance(const FileMaintenance&) = delete;
  FileMaintenance& operator=(const FileMaintenance&) = delete;

  // Opens each table once through the upgrade and closes it again; with
  // `onlyFile`, only the table whose file has that name. `checking` hears
  // each file before it is opened. True when every check succeeded.
  bool Check(std::string_view onlyFile, const std::function<void(const std::string&)>& checking);

  // Runs `action` on entry `index` and reads its figures again; true on
  // success (a failure has been shown).
  bool Run(MaintenanceAction action, size_t index);
  void Recompute(size_t index);

  [[nodiscard]] std::span<MaintenanceEntry> entries() { return entries_; }
  void UntagAll();

 private:
  struct Table;
  std::vector<std::unique_ptr<Table>> tables_;
  std::vector<MaintenanceEntry> entries_;  // beside tables_, one each
};

}  // namespace sonarch
