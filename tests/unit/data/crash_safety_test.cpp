// Every file operation of the upgrade is killed at each of its steps in
// turn, and at a few moments in between; the next start must find every
// table file sound and holding either all the rows it held before or all
// the rows the operation makes, never a mix and never fewer.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "data/catalogue/table_catalogue.h"
#include "data/upgrade/table_layouts.h"
#include "upgrade_test_support.h"

namespace sonarch {
namespace {

namespace fs = std::filesystem;

// Dies, as a crash would, at its n-th report.
class DyingProgress final : public UpgradeProgress {
 public:
  explicit DyingProgress(int dieAt) : dieAt_(dieAt) {}
  void Begin(std::string_view) override { Tick(); }
  void Step(std::string_view) override { Tick(); }
  void Percent(int) override { Tick(); }
  bool Cancelled() override { return false; }
  void End() override { Tick(); }

 private:
  void Tick() {
    if (++reports_ == dieAt_) ::raise(SIGKILL);
  }
  int dieAt_;
  int reports_ = 0;
};

struct Scenario {
  std::string_view prefix;  // the table operated on
  std::function<void(UpgradeRig&)> prepare;
  std::function<void(TableVersionManager&)> operation;
};

bool IsDatabase(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string head(16, '\0');
  in.read(head.data(), 16);
  return head == std::string("SQLite format 3\0", 16);
}

class CrashSafetyTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::current_path(folder_.path()); }
  void TearDown() override { fs::current_path(previous_); }

  void Fresh(const Scenario& scenario) {
    for (const auto& entry : fs::directory_iterator(folder_.path())) fs::remove_all(entry.path());
    UpgradeRig rig(folder_.path());
    scenario.prepare(rig);
  }

  // Runs the operation in a child process; `die` decides how the child
  // ends. True when the child was killed before it finished.
  bool RunChild(const Scenario& scenario, int dieAt, std::chrono::milliseconds killAfter) {
    const pid_t child = ::fork();
    if (child == 0) {
      UpgradeRig rig(folder_.path());
      DyingProgress progress(dieAt);
      rig.services.progress = &progress;
      DataTable table(CatalogueTable(scenario.prefix), rig.catalogue);
      TableVersionManager manager(table, rig.services);
      scenario.operation(manager);
      ::_exit(0);
    }
    if (killAfter.count() >= 0) {
      std::this_thread::sleep_for(killAfter);
      ::kill(child, SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status);
  }

  // The next start: crash recovery, then the open with upgrade.
  std::multiset<std::string> StartAgain(const Scenario& scenario) {
    UpgradeRig rig(folder_.path());
    DataTable table(CatalogueTable(scenario.prefix), rig.catalogue);
    TableVersionManager manager(table, rig.services);
    (void)manager.RecoveryCheck();
    EXPECT_EQ(manager.OpenWithUpgrade(), OpenResult::kOpened);
    table.Close();
    for (const RecoveryRecord& record : rig.recovery.ReadAll()) EXPECT_EQ(record.label, "");
    for (const auto& entry : fs::directory_iterator(folder_.path())) {
      // The repair's backup keeps the damaged file as it was found.
      if (entry.path().extension() == ".tpx" || !IsDatabase(entry.path())) continue;
      const Database db = OpenDatabase(entry.path());
      SqliteStatement check(db.get(), "PRAGMA integrity_check");
      EXPECT_EQ(check.Step(), SQLITE_ROW);
      EXPECT_EQ(std::get<std::string>(check.Read(0, FieldType::kCString)), "ok") << entry.path();
    }
    return RowsOf(table.FileName(), CatalogueTable(scenario.prefix));
  }

  void KillEverywhere(const Scenario& scenario) {
    Fresh(scenario);
    const std::multiset<std::string> before =
        RowsOf(DataTable::FilePart(CatalogueTable(scenario.prefix).defaultFile),
               CatalogueTable(scenario.prefix));
    ASSERT_FALSE(RunChild(scenario, 0, std::chrono::milliseconds(-1)));
    const std::multiset<std::string> after = StartAgain(scenario);
    ASSERT_FALSE(after.empty());

    int steps = 0;
    for (int dieAt = 1; dieAt < 100; ++dieAt) {
      SCOPED_TRACE("killed at report " + std::to_string(dieAt));
      Fresh(scenario);
      if (!RunChild(scenario, dieAt, std::chrono::milliseconds(-1))) break;
      ++steps;
      const std::multiset<std::string> rows = StartAgain(scenario);
      EXPECT_TRUE(rows == after || (!before.empty() && rows == before)) << rows.size();
    }
    EXPECT_GE(steps, 3);
    for (const int ms : {2, 20}) {
      SCOPED_TRACE("killed after " + std::to_string(ms) + " ms");
      Fresh(scenario);
      (void)RunChild(scenario, 0, std::chrono::milliseconds(ms));
      const std::multiset<std::string> rows = StartAgain(scenario);
      EXPECT_TRUE(rows == after || (!before.empty() && rows == before)) << rows.size();
    }
  }

  fs::path previous_ = fs::current_path();
  TempFolder folder_;
};

Row Preset(const TableDef& def, const std::string& name, int64_t own) {
  Record preset(def);
  preset.Set("PRESET", name);
  preset.Set("AGC", int64_t{1});
  preset.Set("LOWFREQ", 2700.0);
  preset.Set("USERRECORD", own);
  return RowOf(preset);
}

std::vector<Row> LogEntries(int count) {
  std::vector<Row> rows;
  for (int n = 0; n < count; ++n) {
    Record entry(CatalogueTable("LOG"));
    entry.Set("CALLSIGN", "VS" + std::to_string(n));
    entry.Set("QSLREQUESTED", std::string("No"));
    entry.Set("QSLSENT", std::string("No"));
    entry.Set("FREQUENCY", 14.0 + n * 1e-4);
    rows.push_back(RowOf(entry));
  }
  return rows;
}

void MakeFile(UpgradeRig& rig, const std::string& file, std::string_view prefix, int version,
              const std::vector<Row>& rows) {
  const TableDef& def = LayoutDef(prefix, version);
  ASSERT_TRUE(CreateLayoutFile(file, {&def}, version, rig.catalogue).ok());
  ASSERT_TRUE(AddRows(file, def, rows));
}

TEST_F(CrashSafetyTest, UpgradeOfAnEarlierLayout) {
  KillEverywhere({"PRE",
                  [](UpgradeRig& rig) {
                    std::vector<Row> rows;
                    for (int n = 0; n < 1200; ++n) {
                      rows.push_back(Preset(LayoutDef("PRE", 0), "P" + std::to_string(n), n % 2));
                    }
                    MakeFile(rig, "Default Presets.rap", "PRE", 0, rows);
                  },
                  [](TableVersionManager& manager) { (void)manager.OpenWithUpgrade(); }});
}

TEST_F(CrashSafetyTest, ImportOfTheOperatorsRows) {
  KillEverywhere({"PRE",
                  [](UpgradeRig& rig) {
                    const TableDef& def = CatalogueTable("PRE");
                    std::vector<Row> own;
                    for (int n = 0; n < 1100; ++n) {
                      own.push_back(Preset(def, "Own " + std::to_string(n), n < 1050 ? 1 : 0));
                    }
                    MakeFile(rig, "Default Presets.rap", "PRE", 4, own);
                    std::vector<Row> delivered;
                    for (int n = 0; n < 100; n += 2) {
                      delivered.push_back(Preset(def, "Own " + std::to_string(n), 0));
                    }
                    MakeFile(rig, "Default Presets.new", "PRE", 4, delivered);
                  },
                  [](TableVersionManager& manager) { (void)manager.OpenWithUpgrade(); }});
}

TEST_F(CrashSafetyTest, RepairOfADamagedFile) {
  KillEverywhere({"LOG",
                  [](UpgradeRig& rig) {
                    MakeFile(rig, "Default Logbook.ral", "LOG", CatalogueTable("LOG").layout,
                             LogEntries(1500));
                    std::fstream file("Default Logbook.ral",
                                      std::ios::in | std::ios::out | std::ios::binary);
                    file.seekp(static_cast<std::streamoff>(
                        fs::file_size("Default Logbook.ral") / 3 / 4096 * 4096 + 50));
                    file.write(std::string(2000, '\x33').data(), 2000);
                  },
                  [](TableVersionManager& manager) { (void)manager.Repair(false, false); }});
}

TEST_F(CrashSafetyTest, PackOfAFileWithDeletedRecords) {
  KillEverywhere({"LOG",
                  [](UpgradeRig& rig) {
                    MakeFile(rig, "Default Logbook.ral", "LOG", CatalogueTable("LOG").layout,
                             LogEntries(1500));
                    const Database db = OpenDatabase("Default Logbook.ral");
                    ASSERT_TRUE(ExecSql(db.get(), "DELETE FROM LogBook WHERE rowid % 3 = 0"));
                  },
                  [](TableVersionManager& manager) { (void)manager.Pack(); }});
}

}  // namespace
}  // namespace sonarch
