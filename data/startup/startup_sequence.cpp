#include "data/startup/startup_sequence.h"

#include <unistd.h>

#include <cctype>
#include <stdexcept>

#include "data/catalogue/ctcss_table.h"
#include "data/catalogue/table_catalogue.h"
#include "data/startup/data_folder.h"
#include "data/startup/preserved_settings.h"
#include "data/upgrade/shipped_install.h"

namespace sonarch {
namespace {

constexpr uint16_t kWrongName = 1028;
constexpr uint16_t kProgramError = 1046;
constexpr uint16_t kExtractError = 1056;
constexpr uint16_t kNotCreated = 1057;
constexpr std::string_view kInstallSection = "Install";
constexpr std::string_view kExtractKey = "Extract";

// The program answers to "radio" in any case; "radio.exe" is accepted too so
// that a copy brought over from elsewhere still starts.
bool ProperName(const std::filesystem::path& programPath) {
  std::string name = programPath.filename().string();
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name == "RADIO" || name == "RADIO.EXE";
}

}  // namespace

std::string TableFileName(const TableDef& def, const SettingsStore* settings) {
  const std::string_view prefix = def.prefix;
  if (prefix == "LOG") {
    return settings ? settings->Get(kLogbookFileSetting) : std::string(def.defaultFile);
  }
  if (prefix == "BANDPLAN" || prefix == "BANDS" || prefix == "OPMODES") {
    const std::string bandPlan = settings ? settings->Get(kBandPlanFileSetting) : "";
    if (bandPlan.empty() || prefix == "BANDPLAN") return bandPlan;
    return bandPlan + "\\!" + std::string(def.name);
  }
  return std::string(def.defaultFile);
}

StartupSequence::StartupSequence(StartupOptions options, StartupWindows& windows, MessageSink& sink)
    : options_(std::move(options)),
      windows_(windows),
      messages_(sink),
      upgradeLog_(options_.dataFolder),
      upgradeMessages_(messages_, upgradeLog_),
      recovery_(options_.dataFolder, options_.programPath.filename().string()),
      versions_(options_.dataFolder, std::string(kProductVersion)),
      upgrade_{upgradeMessages_, recovery_, versions_, options_.commandLine, [this] { Restart(); }},
      debugLog_(options_.dataFolder / options_.programPath.stem()),
      windowPositions_(options_.dataFolder / "RADIO.INI") {}

StartupSequence::~StartupSequence() = default;

StartupSequence::Outcome StartupSequence::Run() {
  Outcome outcome = Start();
  if (outcome == Outcome::kCompleted && !windows_.RunMainWindow()) outcome = Outcome::kEnded;
  Shutdown();
  return outcome;
}

StartupSequence::Outcome StartupSequence::End(uint16_t message, std::string_view text) {
  (void)messages_.Show(message, {}, text);
  LogStop("start-up ended after message " + std::to_string(message));
  return Outcome::kEnded;
}

void StartupSequence::LogStop(std::string_view why) const {
  if (logging_) (void)debugLog_.Write(LogKind::kStops, why);
}

// The state of every table file the catalogue knows, for the developer.
std::string StartupSequence::Dump() const {
  std::string text = "Data folder: " + options_.dataFolder.string() + "\n";
  text += "Settings: " + settingsPath_.string() + "\n";
  for (const auto& table : tables_) {
    const std::filesystem::path file = DataTable::FilePart(table->FileName());
    std::error_code error;
    const bool exists = std::filesystem::exists(file, error);
    text += std::string(table->def().prefix) + "\t" + table->FileName() + "\t" +
            (table->IsOpen() ? "open" : "closed") + "\t" + (exists ? "present" : "missing");
    if (debugLog_.longDump() && exists) {
      text += "\t" + std::to_string(std::filesystem::file_size(file, error)) + " bytes";
      if (table->IsOpen()) {
        if (const auto count = table->Count()) text += "\t" + std::to_string(*count) + " records";
      }
    }
    text += "\n";
  }
  return text;
}

// The steps run in their fixed order with one exception: the name check,
// the data folder and the single-instance check come before the logs are
// emptied and crash recovery runs, because on this system both live in the
// data folder, and a second instance must leave without touching it.
StartupSequence::Outcome StartupSequence::Start() {
  // Steps 1 and 2: the help file is a constant; one component per table, in
  // catalogue order.
  for (const TableDef& def : Catalogue()) {
    if (def.dBase) continue;
    tables_.push_back(std::make_unique<DataTable>(def, messages_));
    managers_.push_back(std::make_unique<TableVersionManager>(*tables_.back(), upgrade_));
  }
  debugLog_.Configure(options_.commandLine, DebugLog::DebuggerAttached());

  // Steps 11 to 14.
  if (!ProperName(options_.programPath)) return End(kWrongName);
  if (Status entered = EnterDataFolder(options_.dataFolder); !entered) {
    return End(kProgramError, entered.message());
  }
  settingsPath_ = options_.dataFolder / "SETTINGS.INI";
  // A restarted instance skips the check (its predecessor may still be
  // ending) but takes the lock when it is free.
  const InstanceLock::Result locked =
      instanceLock_.Acquire(options_.dataFolder / kInstanceLockFile);
  if (locked == InstanceLock::Result::kFailed) return End(kProgramError, instanceLock_.error());
  if (!options_.commandLine.HasSwitch(kSwitchRestart) && locked == InstanceLock::Result::kHeld) {
    if (!windows_.BringForward(instanceLock_.holder())) {
      (void)messages_.ShowText(Severity::kNotice, kProductName,
                               options_.programPath.string() + " is already running!");
    }
    return Outcome::kOtherInstance;
  }

  // Step 3, the logs; step 4, crash recovery table by table until one check
  // says false.
  (void)debugLog_.StartLogs();  // the developer logs are a convenience, never a reason to stop
  upgradeLog_.Start();
  messages_.SetLog(&debugLog_);
  logging_ = true;
  for (size_t i = 0; i < tables_.size(); ++i) {
    const bool others = options_.recoveryCheck ? options_.recoveryCheck(tables_[i]->def())
                                               : managers_[i]->RecoveryCheck();
    if (!others) break;
  }

  // Steps 5 to 8.
  windows_.ShowProgress("Initializing...");
  windows_.CreateDisplayTools();
  if (!windows_.ReserveEngineMemory()) {
    windows_.CloseProgress();
    (void)messages_.ShowText(Severity::kFatal, kProductName, "Memory Allocation Error!");
    return Outcome::kEnded;
  }
  engineMemory_ = true;
  return Outcome::kCompleted;
}

Status StartupSequence::LoadSettings() {
  settings_.emplace(settingsPath_, "Preserved", messages_);
  Status status = settings_->Prepare();
  if (status) status = RegisterPreservedSettings(*settings_);
  if (!status) {
    (void)messages_.ShowText(Severity::kFatal, kProductName, status.message());
    settings_.reset();
    return status;
  }
  // A locked file has been reported by the store; the defaults stand.
  return settings_->Load();
}

TableStatus StartupSequence::PrepareDataFiles() {
  TableStatus prepared = RebuildCtcssTable(messages_);
  if (!prepared) {
    (void)messages_.Show(kExtractError, prepared.message);
    (void)messages_.Show(kNotCreated);
  }
  if (prepared) prepared = InstallShippedData();
  if (!prepared) {
    LogStop("the data files could not be written");
    return prepared;
  }
  UpgradeDataFiles();
  return prepared;
}

// A container deleted here is written afresh from the program, which arms
// its extract-once entries again.
TableStatus StartupSequence::InstallShippedData() {
  const std::filesystem::path container = options_.dataFolder / kContainerFile;
  IniContents positions;
  (void)windowPositions_.Read(positions);  // unreadable: nothing asks for a fresh container
  const std::string asked = positions[std::string(kInstallSection)][std::string(kExtractKey)];
  const bool extract = options_.commandLine.HasSwitch(kSwitchExtract) || asked == "1";
  const bool create = options_.commandLine.HasSwitch(kSwitchCreate);
  if (extract || create) {
    if (Status removed = manager("COMP").RemoveFile(); !removed) {
      (void)messages_.Show(kExtractError, container.string(), removed.message());
    }
  }
  if (!sonarch::InstallShippedData(options_.dataFolder, options_.shippedContainer, create,
                                   messages_)) {
    return {TableError::kStorage, "The delivered data files could not be installed"};
  }
  if (!asked.empty())
    (void)windowPositions_.Write(kInstallSection, {{std::string(kExtractKey), ""}});
  return {};
}

// Each table file the program knows of comes through its manager once, so
// that the windows find every file in the current layout.
void StartupSequence::UpgradeDataFiles() {
  const SettingsStore* settings = settings_ ? &*settings_ : nullptr;
  for (size_t i = 0; i < tables_.size(); ++i) {
    DataTable& table = *tables_[i];
    const std::string_view prefix = table.def().prefix;
    if (LayoutsOf(prefix).option == UpgradeOption::kIgnored || prefix == "COMP") continue;
    const std::string name = TableFileName(table.def(), settings);
    if (name.empty()) continue;
    table.SetFileName(name);
    const std::filesystem::path file = DataTable::FilePart(table.FileName());
    std::error_code error;
    if (!std::filesystem::exists(file, error) &&
        !std::filesystem::exists(ImportName(file.string()), error)) {
      continue;
    }
    (void)managers_[i]->OpenWithUpgrade();  // a failure has been shown; the window reports it
    table.Close();
  }
}

void StartupSequence::Restart() const {
  std::vector<std::string> arguments{options_.programPath.string()};
  for (const std::string& token : options_.commandLine.Tokens()) arguments.push_back(token);
  arguments.emplace_back(kSwitchRestart);
  arguments.emplace_back(kSwitchRestartRepair);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  ::execv(options_.programPath.c_str(), argv.data());
  LogStop("the program could not be started again: " + options_.programPath.string());
}

DataTable& StartupSequence::table(std::string_view prefix) {
  for (const auto& table : tables_) {
    if (EqualsNoCase(table->def().prefix, prefix)) return *table;
  }
  throw std::out_of_range("No table component for " + std::string(prefix));
}

TableVersionManager& StartupSequence::manager(std::string_view prefix) {
  for (size_t i = 0; i < tables_.size(); ++i) {
    if (EqualsNoCase(tables_[i]->def().prefix, prefix)) return *managers_[i];
  }
  throw std::out_of_range("No version manager for " + std::string(prefix));
}

void StartupSequence::Shutdown() {
  if (logging_) (void)debugLog_.WriteDump(Dump());  // a dump nobody can write helps no one
  if (engineMemory_) windows_.ReleaseEngineMemory();
  engineMemory_ = false;
  for (const auto& table : tables_) table->Close();
  if (logging_) upgradeLog_.Finish();
  if (settings_) (void)settings_->Save();  // a failure has been shown by the store
  messages_.SetLog(nullptr);
  logging_ = false;
  instanceLock_.Release();
}

}  // namespace sonarch
