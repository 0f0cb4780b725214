/*
 * Drives a table's file through upgrade, import, repair, index rebuild, pack and crash recovery
 * for a DataTable. OpenWithUpgrade is the open path: it detects the stored layout with
 * DetectVersion, then converts through Convert or repairs through Repair before opening again.
 * Each operation that rewrites the file first writes a recovery record naming the operation and a
 * spare file such as a backup or working copy. It updates that record as steps finish and clears
 * it at the end. At the next start, RecoveryCheck and Restore read these records to finish or undo
 * what a crash interrupted. File work is done with the DataTable closed.
 */
#include "data/upgrade/table_version_manager.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "data/catalogue/sqlite_statement.h"
#include "data/upgrade/safe_file.h"
#include "data/upgrade/table_file.h"

namespace sonarch {
namespace {

namespace fs = std::filesystem;

// The operations a recovery record names.
constexpr std::string_view kConversion = "conversion";
// kConversion and the operation names Guarded writes (build, pack, release, refresh) all reach
// Restore's final branch.
constexpr std::string_view kReplaceWithCopy = "replace file with copy";
constexpr std::string_view kRemoveCopy = "remove file copy";
constexpr std::string_view kRepairRecover = "file repair recover";
constexpr std::string_view kRepairRestart = "file repair restart";
constexpr std::string_view kRepairedReplacement = "repaired file replacement";
constexpr std::string_view kFileBuild = "file build";

// Message numbers passed to services_.messages.Show.
constexpr uint16_t kNotACandidate = 1;
constexpr uint16_t kExclusiveAccess = 2;
constexpr uint16_t kUpgradeFailed = 3;
constexpr uint16_t kRepairFailed = 4;
constexpr uint16_t kImportFailed = 5;
constexpr uint16_t kRefreshFailed = 6;
constexpr uint16_t kVersionWarning = 7;
constexpr uint16_t kUnrecognised = 8;
constexpr uint16_t kRestartToContinue = 9;
constexpr uint16_t kRestartToRetry = 10;
constexpr uint16_t kPriorVersion = 11;
constexpr uint16_t kRecoveryFailed = 12;
constexpr uint16_t kNoFileName = 13;
constexpr uint16_t kProgramError = 1046;

fs::path Suffixed(const fs::path& file, std::string_view suffix) {
  return file.string() + std::string(suffix);
}
// Suffixes append to the full name: for "log.dat" the version 4 backup is "log.dat_V4", the
// working copy "log.dat.~upgrade" and the repaired copy "log.dat.~repair", while the repair backup
// replaces the extension, giving "log.tpx".
fs::path BackupName(const fs::path& file, int version) {
  return Suffixed(file, "_V" + std::to_string(version));
}
fs::path WorkingName(const fs::path& file) {
  return Suffixed(file, ".~upgrade");
}
fs::path RepairBackupName(const fs::path& file) {
  fs::path backup = file;
  return backup.replace_extension(".tpx");
}
fs::path RepairedName(const fs::path& file) {
  return Suffixed(file, ".~repair");
}

// Filesystem errors are swallowed and an empty path counts as absent, so a recovery record with no
// spare file name touches nothing.
bool Exists(const fs::path& path) {
  std::error_code error;
  return !path.empty() && fs::exists(path, error);
}
void Remove(const fs::path& path) {
  std::error_code error;
  if (!path.empty()) fs::remove(path, error);
}

// The progress window, when there is one.
class Progress {
 public:
  // Wraps a possibly null UpgradeProgress so callers need not test for it; End is sent on
  // destruction only if Begin was.
  explicit Progress(UpgradeProgress* progress) : progress_(progress) {}
  ~Progress() {
    if (progress_ != nullptr && begun_) progress_->End();
  }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  void Begin(std::string_view title) {
    if (progress_ == nullptr) return;
    progress_->Begin(ProgressTitle(title));
    begun_ = true;
  }
  void Step(std::string_view text) {
    if (progress_ != nullptr) progress_->Step(text);
  }
  void Percent(int64_t done, int64_t total) {
    // Example: 2500 of 10000 records shows 25; a total of 0 shows 0 instead of dividing by zero.
    if (progress_ != nullptr)
      progress_->Percent(total > 0 ? static_cast<int>(done * 100 / total) : 0);
  }
  bool Cancelled() { return progress_ != nullptr && progress_->Cancelled(); }

 private:
  UpgradeProgress* progress_;
  bool begun_ = false;
};

}  // namespace

std::string ProgressTitle(std::string_view title) {
  // Longer titles keep 27 characters plus "...", so no title exceeds 30.
  if (title.size() <= 30) return std::string(title);
  return std::string(title.substr(0, 27)) + "...";
}

TableVersionManager::TableVersionManager(DataTable& table, UpgradeServices& services)
    : table_(table), services_(services), layouts_(LayoutsOf(table.def().prefix)) {}

fs::path TableVersionManager::File() const {
  return DataTable::FilePart(table_.FileName());
}

std::string TableVersionManager::Described() const {
  return File().string() + " (file label " + std::string(Label()) + ")";
}

void TableVersionManager::RecordVersion(int layout) {
  // The write is skipped when layout, data dictionary version and product version already match,
  // so an ordinary open rewrites nothing.
  const VersionInfo recorded = services_.versions.Read(layouts_.fileId, File().string());
  if (recorded.layout == layout && recorded.dictionary == kDictionaryVersion &&
      recorded.product == services_.versions.productVersion()) {
    return;
  }
  if (Status written = services_.versions.Write(layouts_.fileId, File().string(), layout);
      !written) {
    // A failed write is only logged; the open or conversion still counts as done.
    Log("Version information of " + Described() + " not written: " + written.message());
  }
}

int TableVersionManager::DetectVersion() {
  // An open table is taken to hold the current layout without looking at the file.
  if (table_.IsOpen()) return Current();
  const fs::path file = File();
  // Results: -2 when another connection holds the file, -1 for a missing, damaged or unrecognised
  // file, else the stored layout.
  if (!Exists(file)) return -1;
  switch (ExamineFile(file)) {
    case FileState::kLocked:
      return -2;
    case FileState::kDamaged:
      return -1;
    case FileState::kSound:
      break;
  }
  const Database db = OpenDatabase(file);
  if (!db) return -1;
  const int layout = StoredLayout(db.get());
  // The stored layout must be one this table lists, and the column names must match that layout's
  // definition one by one; a file with an extra or renamed column reads as -1.
  if (std::ranges::find(layouts_.versions, layout) == layouts_.versions.end()) return -1;
  const TableDef& def = LayoutDef(table_.def().prefix, layout);
  const std::vector<std::string> stored = StoredColumns(db.get(), def.name);
  if (stored.size() != def.columns.size()) return -1;
  for (size_t i = 0; i < stored.size(); ++i) {
    if (!EqualsNoCase(stored[i], def.columns[i].name)) return -1;
  }
  return layout;
}

OpenResult TableVersionManager::OpenWithUpgrade(bool report) {
  // Temporary tables are opened as they are, whatever layout their file holds.
  if (layouts_.option == UpgradeOption::kIgnored) {
    return table_.Open() ? OpenResult::kOpened : OpenResult::kFailed;
  }
  const fs::path file = File();
  const fs::path import = ImportName(file.string());
  // A delivered copy only matters for import tables; for the others a file with the import name is
  // ignored.
  const bool importMode = layouts_.option == UpgradeOption::kImport && Exists(import);

  if (!Exists(file)) {
    if (!importMode) return table_.Open() ? OpenResult::kOpened : OpenResult::kFailed;
    Log("Renaming " + file.string());
    // With no file but a delivered copy, the copy simply becomes the file; there are no operator
    // rows to merge.
    if (Status renamed = ReplaceFile(import, file); !renamed) {
      Log(renamed.message());
      return OpenResult::kFailed;
    }
    return table_.Open() ? OpenResult::kOpened : OpenResult::kFailed;
  }
  // On this storage engine a damaged page does not stop the open; the
  // file is examined as well.
  if (table_.Open()) {
    // A sound file that opens needs nothing more; with a delivered copy waiting, the file is
    // closed so the operator's rows can be merged below.
    if (!importMode && ExamineFile(file) == FileState::kSound) {
      RecordVersion(Current());
      return OpenResult::kOpened;
    }
    table_.Close();
  }

  bool repairTried = false;
  for (;;) {
    const int version = DetectVersion();
    // Older layouts are upgraded; in import mode even a current layout is converted, since the
    // delivered copy must take its place.
    if (version >= 0 && (version < Current() || importMode)) {
      Log(importMode
              ? "Importing " + Described() + " version " + std::to_string(version) + " user data"
              : "Upgrading " + Described() + " from version " + std::to_string(version));
      if (!Convert(importMode ? Conversion::kImport : Conversion::kUpgrade, version)) {
        // Convert has shown its own message, so kReported tells the caller not to report again.
        return OpenResult::kReported;
      }
      break;
    }
    if (version == Current()) break;  // the open below fails or succeeds as usual
    if (version == -2) {
      (void)services_.messages.Show(kExclusiveAccess, file.string(),
                                    UpgradeMessages::Operation("UPGRADE"), report);
      return OpenResult::kReported;
    }
    // A file a later program wrote is not repaired into this program's
    // layout: the repair would throw away what this program cannot read.
    const VersionInfo recorded = services_.versions.Read(layouts_.fileId, file.string());
    // recorded.layout is empty when no version was recorded, which does not block a repair.
    const bool fromLaterProgram = recorded.layout && *recorded.layout > Current();
    // Auto-repair runs at most once; afterwards the loop detects again, and a file still
    // unrecognised ends in kFailed.
    if (version == -1 && services_.autoRepair && !repairTried && !fromLaterProgram) {
      Log("Attempting " + Described() + " auto-repair");
      repairTried = true;
      (void)Repair(false, false);
      continue;
    }
    return OpenResult::kFailed;
  }
  // Reached after a successful conversion or when the file already holds the current layout.
  if (!table_.Open()) return OpenResult::kFailed;
  RecordVersion(Current());
  return OpenResult::kOpened;
}

bool TableVersionManager::Failed(Conversion kind, const std::string& cause) {
  // Refresh is the remaining kind. Always returns false so callers can return its result directly.
  const uint16_t number = kind == Conversion::kUpgrade  ? kUpgradeFailed
                          : kind == Conversion::kImport ? kImportFailed
                                                        : kRefreshFailed;
  (void)services_.messages.Show(number, File().string(), cause);
  return false;
}

// The source file stays untouched until the finished copy is renamed over
// it; the backup and the recovery record undo whatever a crash leaves.
bool TableVersionManager::Convert(Conversion kind, int fromVersion) {
  const fs::path file = File();
  // The backup name carries the source version, e.g. "log.dat_V4".
  const fs::path backup = BackupName(file, fromVersion);
  const fs::path working = WorkingName(file);
  const fs::path import = ImportName(file.string());
  const std::string name = file.filename().string();
  // The table must be closed before the file is read, copied and finally replaced.
  table_.Close();

  Progress progress(services_.progress);
  progress.Begin(kind == Conversion::kRefresh ? "Refreshing " + name
                 : kind == Conversion::kImport
                     ? "Importing " + std::string(Label()) + " User Records"
                     : "Upgrading " + name);
  // A refresh keeps the same layout and makes no backup; its recovery record names no spare file,
  // so after a crash Restore only removes the working copy and clears the record.
  if (kind != Conversion::kRefresh) {
    progress.Step("Making backup");
    if (Status copied = CopyFileSafely(file, backup); !copied) {
      return Failed(kind, "original file could not be backed up - " + copied.message());
    }
  }
  progress.Step("Making working copy");
  // Written before the working copy exists, so after a crash from here on Restore copies the
  // backup back and deletes the working copy.
  const std::optional<int> slot = services_.recovery.Add(
      {std::string(kConversion), std::string(Label()), fromVersion, file.string(),
       kind == Conversion::kRefresh ? "" : backup.string(), ""});
  if (!slot) return Failed(kind, "the recovery record could not be written");
  // Every failure after the record exists goes through here: working copy removed, record cleared,
  // message shown; the backup is kept.
  auto abandon = [&](const std::string& cause) {
    Remove(working);
    (void)services_.recovery.Clear(*slot);
    return Failed(kind, cause);
  };
  const std::string described = Described() + " version " + std::to_string(fromVersion) + " - ";

  progress.Step("Unlocking file");
  std::string error;
  Database in = OpenDatabase(file, &error);
  if (!in || StoredLayout(in.get()) < 0) {
    return abandon("input file could not be opened - " + described +
                   (in ? LastError(in.get()) : error));
  }
  // A working copy left by an earlier run is discarded first.
  Remove(working);
  if (kind == Conversion::kImport) {
    // For an import the working copy starts as the delivered file, so its shipped rows are already
    // there and only the operator's rows are added.
    if (Status copied = CopyFileSafely(import, working); !copied) {
      return abandon("output file could not be created - " + described + copied.message());
    }
  }
  const std::vector<std::string_view> tables = StoredTables(in.get(), Label());
  for (const std::string_view table : tables) {
    DataTable output(TableNamed(table), services_.messages.catalogue());
    output.SetFileName(working.string());
    // OpenOrCreate for each table present in the input makes the working file hold it in the
    // current layout before rows are written.
    if (TableStatus created = output.OpenOrCreate(); !created) {
      return abandon("output file could not be created - " + described + created.message);
    }
  }
  Database out = OpenWorkingCopy(working, &error);
  if (!out) return abandon("output file could not be opened - " + described + error);

  // Reading: the operator's rows of an import are taken out first, a few
  // records; an upgrade or refresh streams every record.
  struct Source {
    const TableDef* from;
    const TableDef* to;
    std::vector<Row> rows;
    int64_t count = 0;
  };
  std::vector<Source> sources;
  int64_t total = 0;
  for (const std::string_view table : tables) {
    const TableDef& to = TableNamed(table);
    // `from` is the layout the input file holds; `to` is the catalogue layout being written.
    Source source{&LayoutDef(to.prefix, fromVersion), &to, {}, 0};
    if (kind == Conversion::kImport) {
      // A table whose old layout has no USERRECORD column holds no operator rows and is left out
      // of an import.
      if (source.from->ColumnIndex("USERRECORD") < 0) continue;
      progress.Step("Exporting " + std::string(table) + " User Records");
      // Only the operator's rows (USERRECORD = 1) are kept in memory for the merge.
      const int rc = ReadRows(in.get(), *source.from, "USERRECORD = 1", [&](Row&& row) {
        source.rows.push_back(std::move(row));
        return true;
      });
      if (rc != SQLITE_DONE) return abandon(LastError(in.get()) + " processing record");
      source.count = static_cast<int64_t>(source.rows.size());
    } else {
      source.count = CountRows(in.get(), table);
    }
    // A count of -1 from an unreadable table adds nothing to the total.
    total += std::max<int64_t>(source.count, 0);
    sources.push_back(std::move(source));
  }

  progress.Step("Processing data");
  if (!ExecSql(out.get(), "BEGIN")) {
    return abandon("unable to start file upgrade transaction - " + LastError(out.get()));
  }
  int64_t done = 0;
  int64_t leftOut = 0;
  std::string failure;
  auto add = [&](RowWriter& writer, const Row& row) {
    ++done;
    // For an import, a delivered row with the same key is kept and the operator's row is dropped,
    // still counted in done.
    if (kind == Conversion::kImport && writer.KeyExists(row)) return true;  // the shipped row wins
    const int rc = writer.Insert(row);
    // Duplicate keys are tolerated for imports and refreshes and counted in leftOut; in an upgrade
    // they fail the conversion.
    if (rc == SQLITE_CONSTRAINT && kind != Conversion::kUpgrade) {
      ++leftOut;
    } else if (rc != SQLITE_DONE) {
      failure = LastError(out.get()) + " processing record";
      return false;
    }
    // Commits after every kRecordsPerCommit rows, e.g. after rows 1000, 2000 and so on if that
    // constant is 1000; progress and cancellation are checked only at these points.
    if (done % kRecordsPerCommit == 0) {
      if (!ExecSql(out.get(), "COMMIT") || !ExecSql(out.get(), "BEGIN")) {
        failure = "records processed could not be commited to disk - " + LastError(out.get());
        return false;
      }
      progress.Percent(done, total);
      if (progress.Cancelled()) {
        failure = "canceled while processing record " + std::to_string(done);
        return false;
      }
    }
    return true;
  };
  for (Source& source : sources) {
    // A failure in one table skips all the tables after it.
    if (!failure.empty()) break;
    RowWriter writer(out.get(), *source.to);
    if (kind == Conversion::kImport) {
      for (const Row& row : source.rows) {
        if (!add(writer, ConvertRow(*source.from, *source.to, row))) break;
      }
      continue;
    }
    const int rc = ReadRows(in.get(), *source.from, {}, [&](Row&& row) {
      return add(writer, ConvertRow(*source.from, *source.to, row));
    });
    // When add stopped the read, failure is already set and ReadRows returned SQLITE_DONE; this
    // catches errors reading the input itself.
    if (failure.empty() && rc != SQLITE_DONE) failure = LastError(in.get()) + " processing record";
  }
  progress.Step(failure.empty() ? "Flushing data" : "Recovering");
  if (failure.empty() && !ExecSql(out.get(), "COMMIT")) {
    failure = "records processed could not be commited to disk - " + LastError(out.get());
  }
  if (!failure.empty()) {
    (void)ExecSql(out.get(), "ROLLBACK");
    return abandon(failure);
  }
  if (kind != Conversion::kImport) {
    int64_t written = 0;
    for (const Source& source : sources) written += CountRows(out.get(), source.to->name);
    // Example: 5000 rows counted and 3 left out as duplicates, so the output must hold 4997.
    // Imports skip this check because the working copy already held shipped rows.
    if (written != total - leftOut) return abandon("not all records could be processed");
  }
  // Both handles close before the rename, so neither file is held open while it is replaced.
  in.reset();
  out.reset();

  progress.Step("Replacing file");
  // From here the working copy is the complete result, and a record under this name makes Restore
  // only clear it, not undo.
  if (Status recorded =
          services_.recovery.Replace(*slot, {std::string(kReplaceWithCopy), std::string(Label()),
                                             fromVersion, file.string(), working.string(), ""});
      !recorded) {
    return abandon("the recovery record could not be written");
  }
  if (Status replaced = ReplaceFile(working, file); !replaced) {
    return abandon("The original file could not be replaced  - " + replaced.message());
  }
  // The delivered copy has been merged, so it is deleted to keep the next open from importing it
  // again.
  if (kind == Conversion::kImport) Remove(import);
  (void)services_.recovery.Clear(*slot);

  progress.Step("Cleaning up");
  // Backups of other versions are removed; the one just made from fromVersion stays.
  for (const int version : layouts_.versions) {
    if (version != fromVersion) Remove(BackupName(file, version));
  }
  RecordVersion(Current());
  Log(Described() +
      (kind == Conversion::kImport ? " imported to version " : " upgraded to version ") +
      std::to_string(Current()));
  return true;
}

bool TableVersionManager::Salvage(int version, const fs::path& into, int64_t& kept) {
  // kept counts only rows inserted; rows a constraint refuses are read but not kept.
  kept = 0;
  const fs::path file = File();
  const Database in = OpenDatabase(file);
  std::vector<const TableDef*> defs;
  // When the damaged file will not open, only the table's own definition is used, which leaves an
  // empty file of the chosen layout.
  for (const std::string_view table :
       in ? StoredTables(in.get(), Label()) : std::vector<std::string_view>{Label()}) {
    defs.push_back(&LayoutDef(TableNamed(table).prefix, version));
  }
  // The target is created empty and tagged with `version`, so DetectVersion accepts it once it
  // replaces the file.
  if (Status created = CreateLayoutFile(into, defs, version, services_.messages.catalogue());
      !created) {
    Log(created.message());
    return false;
  }
  const Database out = OpenWorkingCopy(into);
  if (!out || !ExecSql(out.get(), "BEGIN")) return false;
  Progress progress(services_.progress);
  int64_t read = 0;
  for (const TableDef* def : defs) {
    if (!in) break;
    RowWriter writer(out.get(), *def);
    SalvageRows(in.get(), *def, [&](Row&& row) {
      if (writer.Insert(row) == SQLITE_DONE) ++kept;
      // Batch commit results are not checked; only the final commit decides the result.
      if (++read % kRecordsPerCommit == 0) {
        (void)ExecSql(out.get(), "COMMIT");
        (void)ExecSql(out.get(), "BEGIN");
        progress.Step("Processing record " + std::to_string(read));
      }
    });
  }
  return ExecSql(out.get(), "COMMIT");
}

bool TableVersionManager::Candidate(std::string_view operation, bool show) {
  // Tables flagged dBase and temporary tables have no file for these operations.
  if (table_.def().dBase || layouts_.option == UpgradeOption::kIgnored) {
    (void)services_.messages.Show(kNotACandidate, Label(), {}, show);
    return false;
  }
  if (File().empty()) {
    (void)services_.messages.Show(kNoFileName, Label(), UpgradeMessages::Operation(operation),
                                  show);
    return false;
  }
  return true;
}

bool TableVersionManager::Repair(bool askQuestions, bool allowRestart) {
  if (!Candidate("repair", askQuestions)) return false;
  const fs::path file = File();
  const std::string name = file.string();
  // Closing first makes DetectVersion examine the file instead of assuming the current layout for
  // an open table.
  table_.Close();
  int version = DetectVersion();
  if (version == -2) {
    (void)services_.messages.Show(kExclusiveAccess, name, UpgradeMessages::Operation("REPAIR"),
                                  askQuestions);
    return false;
  }
  // An unrecognised file takes the layout recorded for it when that is a listed version; otherwise
  // the current layout, after asking first when the recorded data dictionary is known and differs
  // from this program's.
  if (version == -1) {
    const VersionInfo recorded = services_.versions.Read(layouts_.fileId, name);
    if (recorded.layout &&
        std::ranges::find(layouts_.versions, *recorded.layout) != layouts_.versions.end()) {
      version = *recorded.layout;
    } else if (recorded.dictionary != kUnknownVersion &&
               recorded.dictionary != kDictionaryVersion) {
      const std::string versions = recorded.product + " Data Dictionary " + recorded.dictionary +
                                   " vs " + services_.versions.productVersion() +
                                   " Data Dictionary " + std::string(kDictionaryVersion);
      // Anything but a yes stops the repair.
      if (services_.messages.Show(kVersionWarning, name, versions, askQuestions) != Answer::kYes) {
        return false;
      }
      version = Current();
    } else {
      version = Current();
    }
  }

  const fs::path backup = RepairBackupName(file);
  const fs::path repaired = RepairedName(file);
  // This first record only deletes the backup if a crash strikes while it is being made; once the
  // backup is complete it becomes kRepairRecover, under which Restore copies the backup back and
  // repairs again.
  const std::optional<int> slot = services_.recovery.Add(
      {std::string(kRemoveCopy), std::string(Label()), version, name, backup.string(), ""});
  if (!slot) {
    (void)services_.messages.Show(kRepairFailed, name, "the recovery record could not be written",
                                  askQuestions);
    return false;
  }
  Progress progress(services_.progress);
  progress.Begin("Repairing " + file.filename().string());
  progress.Step("Making backup");
  if (Status copied = CopyFileSafely(file, backup); !copied) {
    (void)services_.recovery.Clear(*slot);
    (void)services_.messages.Show(kRepairFailed, name, "could not create backup file",
                                  askQuestions);
    return false;
  }
  (void)services_.recovery.Replace(*slot, {std::string(kRepairRecover), std::string(Label()),
                                           version, name, backup.string(), ""});
  progress.Step("Processing data");
  int64_t kept = 0;
  bool repairedOk = Salvage(version, repaired, kept);
  progress.Step("Replacing file");
  // The salvaged file replaces the original only if salvage succeeded; the damaged original
  // survives as the .tpx backup either way.
  if (repairedOk) repairedOk = ReplaceFile(repaired, file).ok();
  // Restarting needs both the caller's consent and a restart service.
  const bool restart = allowRestart && static_cast<bool>(services_.restart);
  if (repairedOk) {
    (void)services_.recovery.Clear(*slot);
    Log(Described() + " repaired: " + std::to_string(kept) +
        " records kept, the damaged file "
        "saved as " +
        backup.string());
    // If the repaired file still does not check sound, a file build record is left so the next
    // start runs Build on it.
    if (restart && ExamineFile(file) != FileState::kSound &&
        (!askQuestions || services_.messages.Show(kRestartToContinue, name, {}) == Answer::kYes)) {
      (void)services_.recovery.Add(
          {std::string(kFileBuild), std::string(Label()), version, name, "", ""});
      services_.restart();
    }
    return true;
  }
  (void)services_.messages.Show(kRepairFailed, name, "the records could not be rebuilt",
                                askQuestions);
  if (restart &&
      (!askQuestions || services_.messages.Show(kRestartToRetry, name, {}) == Answer::kYes)) {
    // At the next start, Restore puts a repaired copy in place and rebuilds its indexes; without a
    // copy, Restore runs the repair again.
    const bool copyExists = Exists(repaired);
    (void)services_.recovery.Replace(
        *slot, {std::string(copyExists ? kRepairedReplacement : kRepairRestart),
                std::string(Label()), version, name, copyExists ? repaired.string() : "", ""});
    services_.restart();
    return false;
  }
  // With no restart, the partial copy and the record go; the file stays as it was, with its .tpx
  // backup beside it.
  Remove(repaired);
  (void)services_.recovery.Clear(*slot);
  return false;
}

bool TableVersionManager::Guarded(std::string_view operation,
                                  const std::function<bool(sqlite3*)>& work) {
  if (!Candidate(operation, true)) return false;
  const std::string name = File().string();
  const std::string quoted = UpgradeMessages::Operation(operation);
  table_.Close();
  const int version = DetectVersion();
  if (version == -2) {
    (void)services_.messages.Show(kExclusiveAccess, name, quoted);
    return false;
  }
  if (version == -1) {
    (void)services_.messages.Show(kUnrecognised, name, quoted);
    return false;
  }
  // These operations need a file already in the current layout; an older file must be upgraded
  // first.
  if (version < Current()) {
    (void)services_.messages.Show(kPriorVersion, name, quoted);
    return false;
  }
  Progress progress(services_.progress);
  progress.Begin(std::string(operation) + " " + File().filename().string());
  const std::optional<int> slot =
      services_.recovery.Add({std::string(operation), std::string(Label()), version, name, "", ""});
  progress.Step("Processing data");
  std::string error;
  Database db = OpenDatabase(File(), &error);
  // A record that could not be written counts as failure, and the work is not run.
  const bool done = slot && db && work(db.get());
  if (!done && db) error = LastError(db.get());
  db.reset();
  progress.Step("Cleaning up");
  if (!done) {
    Log(std::string(operation) + " of " + Described() + " failed: " + error);
    (void)services_.messages.catalogue().Show(kProgramError, {},
                                              std::string(operation) + " of " + name + " failed");
  }
  if (slot) (void)services_.recovery.Clear(*slot);
  return done;
}

bool TableVersionManager::Build() {
  // REINDEX rebuilds every index from the table rows.
  return Guarded("build", [](sqlite3* db) { return ExecSql(db, "REINDEX"); });
}

bool TableVersionManager::Pack() {
  // VACUUM rewrites the whole file without its free pages.
  return Guarded("pack", [](sqlite3* db) { return ExecSql(db, "VACUUM"); });
}

// Opening for writing has rolled back a transaction a crash left; a lock
// left behind dies with its process on this system.
bool TableVersionManager::Release() {
  return Guarded("release", [](sqlite3* db) {
    // Succeeds only when no other connection holds a lock that blocks a writer.
    return ExecSql(db, "BEGIN IMMEDIATE") && ExecSql(db, "ROLLBACK");
  });
}

bool TableVersionManager::Refresh() {
  // The Guarded pass only checks the file and records the operation; Convert then rewrites it at
  // the current layout, leaving out rows with duplicate keys.
  return Guarded("refresh", [](sqlite3*) { return true; }) &&
         Convert(Conversion::kRefresh, Current());
}

FileInformation TableVersionManager::Information() {
  // The version is -2 or -1 for a locked or unrecognised file, as DetectVersion gives it.
  return {File().string(), DetectVersion(),
          services_.versions.Read(layouts_.fileId, File().string())};
}

Status TableVersionManager::RemoveFile() {
  // Closed first so the table does not hold the file being removed.
  table_.Close();
  TableStatus removed = DataTable::RemoveFile(File().string());
  return removed ? Status::Ok() : Status::Error(removed.message);
}

bool TableVersionManager::FileExists() const {
  return Exists(File());
}

bool TableVersionManager::RecoveryCheck() {
  bool others = false;
  const std::string today = RecoveryRecords::Today();
  const auto records = services_.recovery.ReadAll();
  for (int slot = 0; slot < RecoveryRecords::kSlots; ++slot) {
    const RecoveryRecord& record = records[static_cast<size_t>(slot)];
    // Records with no label or not dated today are cleared, unless the slot is already blank.
    if (record.label.empty() || record.date != today) {
      if (!record.label.empty() || !record.operation.empty()) {
        (void)services_.recovery.Clear(slot);
      }
      continue;
    }
    // Records of other tables are left for their own managers; the return value tells the caller
    // some remain.
    if (!EqualsNoCase(record.label, Label())) {
      others = true;
      continue;
    }
    Progress progress(services_.progress);
    progress.Begin("file crash recovery");
    const std::string fileName = table_.FileName();
    table_.Close();
    // The table is pointed at the file the record names, so File and Described refer to it during
    // the restore; it is then pointed back.
    table_.SetFileName(record.file);
    const bool restored = Restore(record, slot);
    table_.SetFileName(fileName);
    if (!restored) {
      (void)services_.messages.Show(kRecoveryFailed, record.file,
                                    "The operation " + record.operation + " was not completed.");
    }
  }
  return others;
}

bool TableVersionManager::Restore(const RecoveryRecord& record, int slot) {
  const fs::path file = record.file;
  const fs::path copy = record.secondary;
  Log("Recovering " + Described() + " from an interrupted " + record.operation);
  // Several branches act only when both the file and its spare exist; with one missing there is
  // nothing to put back.
  const bool both = Exists(file) && Exists(copy);
  if (record.operation == kRepairRecover) {
    if (!both) {
      Remove(copy);
      return services_.recovery.Clear(slot).ok();
    }
    // The backup holds the file as it was before the repair began, so it is copied back and the
    // repair starts over.
    if (!CopyFileSafely(copy, file)) return false;
    (void)services_.recovery.Clear(slot);
    return Repair(false, false);
  }
  if (record.operation == kRepairRestart) {
    (void)services_.recovery.Clear(slot);
    return Repair(false, false);
  }
  if (record.operation == kRepairedReplacement) {
    if (!both) {
      Remove(copy);
      return services_.recovery.Clear(slot).ok();
    }
    // The repaired copy was complete, so it replaces the file and its indexes are rebuilt.
    if (!ReplaceFile(copy, file)) return false;
    (void)services_.recovery.Clear(slot);
    return Build();
  }
  if (record.operation == kFileBuild) {
    (void)services_.recovery.Clear(slot);
    return Build();
  }
  if (record.operation == kRemoveCopy) {
    Remove(copy);
    return services_.recovery.Clear(slot).ok();
  }
  // Only the record is cleared; neither file is touched.
  if (record.operation == kReplaceWithCopy) return services_.recovery.Clear(slot).ok();
  // Any other operation is undone: the copy saved before it goes back.
  if (both && !CopyFileSafely(copy, file)) return false;
  Remove(copy);
  // After a conversion the backup, when there was one, has been copied back, so the working copy
  // the interrupted run left is deleted too.
  if (record.operation == kConversion) Remove(WorkingName(file));
  return services_.recovery.Clear(slot).ok();
}

}  // namespace sonarch
