#include "data/upgrade/file_maintenance.h"

#include "data/catalogue/table_catalogue.h"
#include "data/startup/command_line.h"

namespace sonarch {

struct FileMaintenance::Table {
  Table(const TableDef& def, ErrorCatalogue& messages, UpgradeServices& services)
      : data(def, messages), manager(data, services) {}
  DataTable data;
  TableVersionManager manager;
};

std::string_view ActionText(MaintenanceAction action) {
  switch (action) {
    case MaintenanceAction::kBuild:
      return "Building File";
    case MaintenanceAction::kPack:
      return "Packing File";
    case MaintenanceAction::kUnlock:
      return "Unlocking File";
    case MaintenanceAction::kFix:
      return "Repairing File";
    case MaintenanceAction::kRefresh:
      return "Refreshing File";
    case MaintenanceAction::kUpgrade:
      return "Upgrading file";
    case MaintenanceAction::kInfo:
      return "Getting File Info.";
  }
  return {};
}

std::string CheckingText(std::string_view file) {
  constexpr size_t kLongest = 50;
  constexpr size_t kKept = 47;
  std::string text = "Checking ";
  if (file.size() > kLongest) return text.append(file.substr(0, kKept)).append("...");
  return text.append(file);
}

// Schedule files are dBase files of their publisher, not table files of
// ours: no maintenance operation applies to them, so they are not listed.
FileMaintenance::FileMaintenance(UpgradeServices& services, ErrorCatalogue& messages,
                                 const std::filesystem::path& folder,
                                 const std::function<std::string(std::string_view prefix)>& files) {
  for (std::string_view prefix : kListed) {
    const TableDef& def = CatalogueTable(prefix);
    const std::string file = files(prefix);
    if (def.dBase || file.empty()) continue;
    auto table = std::make_unique<Table>(def, messages, services);
    const bool relative = DataTable::FilePart(file).is_relative();
    table->data.SetFileName(relative ? (folder / file).string() : file);
    if (!table->manager.FileExists()) continue;
    tables_.push_back(std::move(table));
    entries_.push_back({.label = std::string(def.name), .diskName = {}, .records = {}});
    Recompute(entries_.size() - 1);
  }
}

FileMaintenance::~FileMaintenance() = default;

bool FileMaintenance::Check(std::string_view onlyFile,
                            const std::function<void(const std::string&)>& checking) {
  const std::string only = std::filesystem::path(onlyFile).filename().string();
  bool passed = true;
  for (size_t i = 0; i < tables_.size(); ++i) {
    Table& table = *tables_[i];
    const std::string name = table.manager.File().filename().string();
    if (!only.empty() && !EqualsNoCase(name, only)) continue;
    checking(name);
    passed = table.manager.OpenWithUpgrade() == OpenResult::kOpened && passed;
    table.data.Close();
    Recompute(i);
  }
  return passed;
}

bool FileMaintenance::Run(MaintenanceAction action, size_t index) {
  Table& table = *tables_.at(index);
  bool done = true;
  switch (action) {
    case MaintenanceAction::kBuild:
      done = table.manager.Build();
      break;
    case MaintenanceAction::kPack:
      done = table.manager.Pack();
      break;
    case MaintenanceAction::kUnlock:
      done = table.manager.Release();
      break;
    case MaintenanceAction::kFix:
      done = table.manager.Repair(false, false);
      break;
    case MaintenanceAction::kRefresh:
      done = table.manager.Refresh();
      break;
    case MaintenanceAction::kUpgrade:
      done = table.manager.OpenWithUpgrade() == OpenResult::kOpened;
      break;
    case MaintenanceAction::kInfo:
      done = table.manager.Information().layout >= 0;
      break;
  }
  table.data.Close();
  Recompute(index);
  return done;
}

// A file the current layout cannot open (an earlier one, a damaged one)
// shows no count rather than a wrong one.
void FileMaintenance::Recompute(size_t index) {
  Table& table = *tables_.at(index);
  MaintenanceEntry& entry = entries_.at(index);
  entry.diskName = std::filesystem::absolute(table.manager.File()).lexically_normal().string();
  entry.records.reset();
  const bool wasOpen = table.data.IsOpen();
  if (wasOpen || table.manager.DetectVersion() == table.data.def().layout) {
    if (wasOpen || table.data.Open().ok()) entry.records = table.data.Count();
  }
  if (!wasOpen) table.data.Close();
}

void FileMaintenance::UntagAll() {
  for (MaintenanceEntry& entry : entries_) entry.tagged = false;
}

}  // namespace sonarch
