#include "data/upgrade/table_version_manager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "data/catalogue/table_catalogue.h"
#include "data/upgrade/table_layouts.h"
#include "upgrade_test_support.h"

namespace sonarch {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each test works inside its own data folder, as the program does.
class TableVersionManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::current_path(folder_.path()); }
  void TearDown() override { fs::current_path(previous_); }

  // A file of `prefix` in layout `version` holding `rows`.
  void MakeFile(const std::string& file, std::string_view prefix, int version,
                const std::vector<Row>& rows) {
    const TableDef& def = LayoutDef(prefix, version);
    ASSERT_TRUE(CreateLayoutFile(file, {&def}, version, rig_.catalogue).ok());
    ASSERT_TRUE(AddRows(file, def, rows));
  }

  fs::path previous_ = fs::current_path();
  TempFolder folder_;
  UpgradeRig rig_{folder_.path()};
};

Row OldPreset(std::string_view name, int64_t userRecord) {
  Record preset(LayoutDef("PRE", 0));
  preset.Set("PRESET", std::string(name));
  preset.Set("AGC", int64_t{1});
  preset.Set("LMSLEN", int64_t{24});
  preset.Set("LOWPASS", int64_t{1});
  preset.Set("LOWFREQ", 2800.0);
  preset.Set("SHIFTFREQ", 150.0);
  preset.Set("USERRECORD", userRecord);
  return RowOf(preset);
}

TEST_F(TableVersionManagerTest, PresetsOfLayoutZeroOpenConvertedWithTheLaterFieldsZero) {
  MakeFile("Default Presets.rap", "PRE", 0, {OldPreset("Old Voice", 1), OldPreset("Net", 0)});
  DataTable table(CatalogueTable("PRE"), rig_.catalogue);
  TableVersionManager manager(table, rig_.services);
  EXPECT_EQ(manager.DetectVersion(), 0);

  ASSERT_EQ(manager.OpenWithUpgrade(), OpenResult::kOpened);
  ASSERT_EQ(table.Count(), 2);
  Record key(CatalogueTable("PRE"));
  key.Set("PRESET", std::string("old voice"));
  ASSERT_TRUE(table.Fetch("KeyPresetSpeechPreset", key).ok());
  const Record& preset = table.Buffer();
  EXPECT_EQ(preset.Text("PRESET"), "Old Voice");
  EXPECT_EQ(preset.Integer("AGC"), 1);
  EXPECT_EQ(preset.Integer("LMSLEN"), 24);
  EXPECT_DOUBLE_EQ(preset.Real("LOWFREQ"), 2800.0);
  EXPECT_DOUBLE_EQ(preset.Real("SHIFTFREQ"), 150.0);
  EXPECT_EQ(preset.Integer("USERRECORD"), 1);
  for (const char* field : {"DECODEDTMF", "DECODECTCSS", "EXP", "EQ", "SPEECHPRESET", "NOISEGATE",
                            "COMPRESSORRATIO", "TXAGC", "TXEQ", "TXEQGAIN_1", "TXEQGAIN_7"}) {
    const auto column = static_cast<size_t>(preset.def().ColumnIndex(field));
    EXPECT_TRUE(preset.Value(column) == EmptyValue(preset.def().columns[column].type)) << field;
  }
  table.Close();

  EXPECT_EQ(LayoutOf("Default Presets.rap"), CatalogueTable("PRE").layout);
  EXPECT_EQ(LayoutOf("Default Presets.rap_V0"), 0) << "the file as it was is kept";
  EXPECT_EQ(rig_.versions.Read(4, "Default Presets.rap").layout, CatalogueTable("PRE").layout);
  const std::string log = ReadText(rig_.log.path());
  EXPECT_NE(log.find("--> Upgrading Default Presets.rap (file label Presets) from version 0"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Default Presets.rap (file label Presets) upgraded to version 4"),
            std::string::npos)
      << log;
  EXPECT_TRUE(rig_.sink.shown.empty());
  for (const RecoveryRecord& record : rig_.recovery.ReadAll()) EXPECT_TRUE(record.label.empty());
}

// Every earlier layout of every table opens converted, its rows kept.
TEST_F(TableVersionManagerTest, EveryEarlierLayoutOpensConvertedWithItsRows) {
  for (const TableDef& def : Catalogue()) {
    if (def.dBase) continue;
    const TableLayouts& layouts = LayoutsOf(def.prefix);
    if (layouts.option == UpgradeOption::kIgnored) continue;
    for (const int version : layouts.versions) {
      if (version == def.layout) continue;
      SCOPED_TRACE(std::string(def.prefix) + " version " + std::to_string(version));
      const TableDef& old = LayoutDef(def.prefix, version);
      std::vector<Row> rows;
      for (int n = 0; n < 3; ++n) {
        Record record(old);
        for (size_t i = 0; i < old.columns.size(); ++i) {
          if (IsText(old.columns[i].type)) record.SetValue(i, "R" + std::to_string(n));
        }
        rows.push_back(RowOf(record));
      }
      const std::string file = "file" + std::string(def.prefix) + std::to_string(version);
      MakeFile(file, def.prefix, version, rows);
      DataTable table(def, rig_.catalogue);
      table.SetFileName(file);
      TableVersionManager manager(table, rig_.services);
      ASSERT_EQ(manager.DetectVersion(), version);
      ASSERT_EQ(manager.OpenWithUpgrade(), OpenResult::kOpened);
      EXPECT_EQ(table.Count(), 3);
      EXPECT_EQ(manager.DetectVersion(), def.layout);
    }
  }
  EXPECT_TRUE(rig_.sink.shown.empty());
}

TEST_F(TableVersionManagerTest, TheOperatorsRowsAreMergedIntoTheDeliveredCopy) {
  // The operator's band plan: a delivered segment, a segment of their own
  // that the new delivery also holds, and one only they have; their own band.
  const TableDef& plan = CatalogueTable("BANDPLAN");
  const TableDef& bands = CatalogueTable("BANDS");
  auto segment = [&](std::string band, double start, double stop, std::string mode, int64_t own) {
    Record row(plan);
    row.Set("BAND", std::move(band));
    row.Set("STARTFREQ", start);
    row.Set("STOPFREQ", stop);
    row.Set("OPMODE", std::move(mode));
    row.Set("USERRECORD", own);
    return RowOf(row);
  };
  auto band = [&](std::string name, int64_t own) {
    Record row(bands);
    row.Set("BAND", std::move(name));
    row.Set("USERRECORD", own);
    return RowOf(row);
  };
  ASSERT_TRUE(CreateLayoutFile("Plan.rab", {&plan, &bands}, 4, rig_.catalogue).ok());
  ASSERT_TRUE(AddRows("Plan.rab", plan,
                      {segment("20m", 14.0, 14.07, "CW", 0), segment("20m", 14.1, 14.35, "SSB", 1),
                       segment("Local", 145.5, 145.6, "FM", 1)}));
  ASSERT_TRUE(AddRows("Plan.rab", bands, {band("20m", 0), band("Local", 1)}));
  ASSERT_TRUE(CreateLayoutFile("Plan.new", {&plan, &bands}, 4, rig_.catalogue).ok());
  ASSERT_TRUE(
      AddRows("Plan.new", plan,
              {segment("20m", 14.0, 14.06, "CW", 0), segment("20m", 14.1, 14.35, "SSB", 0)}));
  ASSERT_TRUE(AddRows("Plan.new", bands, {band("20m", 0)}));

  DataTable table(plan, rig_.catalogue);
  table.SetFileName("Plan.rab");
  TableVersionManager manager(table, rig_.services);
  ASSERT_EQ(manager.OpenWithUpgrade(), OpenResult::kOpened);
  table.Close();

  EXPECT_EQ(RowsOf("Plan.rab", plan),
            (std::multiset<std::string>{RowText(segment("20m", 14.0, 14.06, "CW", 0)),
                                        RowText(segment("20m", 14.1, 14.35, "SSB", 0)),
                                        RowText(segment("Local", 145.5, 145.6, "FM", 1))}));
  EXPECT_EQ(RowsOf("Plan.rab", bands),
            (std::multiset<std::string>{RowText(band("20m", 0)), RowText(band("Local", 1))}));
  EXPECT_FALSE(fs::exists("Plan.new"));
  const std::string log = ReadText(rig_.log.path());
  EXPECT_NE(log.find("Importing Plan.rab (file label BandPlan) version 4 user data"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Plan.rab (file label BandPlan) imported to version 4"), std::string::npos);

  // Without a file of its own the delivered copy simply becomes the file.
  fs::rename("Plan.rab", "Plan.new");
  ASSERT_EQ(manager.OpenWithUpgrade(), OpenResult::kOpened);
  EXPECT_EQ(table.Count(), 3);
  EXPECT_NE(ReadText(rig_.log.path()).find("Renaming Plan.rab"), std::string::npos);
}

TEST_F(TableVersionManagerTest, ADamagedFileIsRepairedAtItsNextOpenKeepingEveryReadableRecord) {
  const TableDef& log = CatalogueTable("LOG");
  std::vector<Row> rows;
  std::multiset<std::string> written;
  for (int n = 0; n < 3000; ++n) {
    Record entry(log);
    entry.Set("CALLSIGN", "VS" + std::to_string(n));
    entry.Set("QSLREQUESTED", std::string("No"));
    entry.Set("QSLSENT", std::string("No"));
    entry.Set("DATE", int64_t{n});
    rows.push_back(RowOf(entry));
  }
  MakeFile("Default Logbook.ral", "LOG", log.layout, rows);
  written = RowsOf("Default Logbook.ral", log);
  const auto size = fs::file_size("Default Logbook.ral");
  {
    std::fstream file("Default Logbook.ral", std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(size / 2 / 4096 * 4096 + 100));
    const std::string garbage(3000, '\x5a');
    file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
  }
  DataTable table(log, rig_.catalogue);
  TableVersionManager manager(table, rig_.services);
  EXPECT_EQ(manager.DetectVersion(), -1);

  ASSERT_EQ(manager.OpenWithUpgrade(), OpenResult::kOpened);
  table.Close();
  EXPECT_EQ(ExamineFile("Default Logbook.ral"), FileState::kSound);
  const std::multiset<std::string> kept = RowsOf("Default Logbook.ral", log);
  // At most the rows of the one page the garbage fell on are lost.
  EXPECT_GE(kept.size(), written.size() - 20);
  for (const std::string& row : kept) EXPECT_TRUE(written.contains(row)) << row;
  EXPECT_TRUE(fs::exists("Default Logbook.tpx")) << "the damaged file is kept";
  const std::string text = ReadText(rig_.log.path());
  EXPECT_NE(text.find("Attempting Default Logbook.ral (file label LogBook) auto-repair"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Default Logbook.ral (file label LogBook) repaired: " +
                      std::to_string(kept.size()) + " records kept"),
            std::string::npos)
      << text;
}

TEST_F(TableVersionManagerTest, AFileAnotherProgramIsWritingIsLeftAlone) {
  MakeFile("Default Presets.rap", "PRE", 0, {OldPreset("Net", 0)});
  const Database other = OpenDatabase("Default Presets.rap");
  ASSERT_TRUE(ExecSql(other.get(), "BEGIN IMMEDIATE"));
  DataTable table(CatalogueTable("PRE"), rig_.catalogue);
  TableVersionManager manager(table, rig_.services);
  EXPECT_EQ(manager.DetectVersion(), -2);
  EXPECT_EQ(manager.OpenWithUpgrade(), OpenResult::kReported);
  ASSERT_EQ(rig_.sink.shown.size(), 1u);
  EXPECT_EQ(rig_.sink.shown[0].title, "Exclusive File Access Required");
  EXPECT_EQ(rig_.sink.shown[0].text,
            "\"UPGRADE\" of Default Presets.rap could not be performed. Exclusive file access is "
            "required.");
  EXPECT_NE(ReadText(rig_.log.path()).find("Exclusive File Access Required: \"UPGRADE\""),
            std::string::npos);
  ASSERT_TRUE(ExecSql(other.get(), "ROLLBACK"));
  EXPECT_EQ(LayoutOf("Default Presets.rap"), 0);
}

TEST_F(TableVersionManagerTest, MaintenanceRunsOnlyOnACurrentFileItOwnsAlone) {
  const TableDef& code = CatalogueTable("CODE");
  DataTable table(code, rig_.catalogue);
  TableVersionManager manager(table, rig_.services);

  MakeFile("Morse Code.ram", "CODE", 0, {});
  EXPECT_FALSE(manager.Pack());
  std::ofstream("Morse Code.ram", std::ios::trunc) << "not a table file at all, just text";
  EXPECT_FALSE(manager.Build());
  ASSERT_EQ(rig_.sink.shown.size(), 2u);
  EXPECT_EQ(rig_.sink.shown[0].text,
            "Cannot \"PACK\" Morse Code.ram. This file is a prior file version not yet upgraded.");
  EXPECT_EQ(rig_.sink.shown[1].text,
            "Cannot \"BUILD\" Morse Code.ram. The file does not appear to be a valid version of "
            "this file.");

  std::vector<Row> rows;
  for (const char* character : {"A", "B", "C"}) {
    Record row(code);
    row.Set("CHARACTER", std::string(character));
    row.Set("MORSECODE", std::string(character) + ".-");
    rows.push_back(RowOf(row));
  }
  MakeFile("Morse Code.ram", "CODE", 4, rows);
  const auto before = RowsOf("Morse Code.ram", code);
  for (const auto& operation : {&TableVersionManager::Build, &TableVersionManager::Pack,
                                &TableVersionManager::Release, &TableVersionManager::Refresh}) {
    EXPECT_TRUE((manager.*operation)());
    EXPECT_EQ(RowsOf("Morse Code.ram", code), before);
  }
  EXPECT_TRUE(manager.Repair(true, false));
  EXPECT_EQ(RowsOf("Morse Code.ram", code), before);
  EXPECT_EQ(rig_.sink.shown.size(), 2u);

  DataTable tones(CatalogueTable("CTCSS"), rig_.catalogue);
  EXPECT_FALSE(TableVersionManager(tones, rig_.services).Pack());
  DataTable package(CatalogueTable("BLOB"), rig_.catalogue);
  EXPECT_FALSE(TableVersionManager(package, rig_.services).Build());
  ASSERT_EQ(rig_.sink.shown.size(), 4u);
  EXPECT_EQ(rig_.sink.shown[2].text, "The CTCSS file is not a candidate for file upgrades.");
  EXPECT_EQ(rig_.sink.shown[3].text,
            "Cannot \"BUILD\" Blobs because it does not have a variable name attribute.");

  const FileInformation information = manager.Information();
  EXPECT_EQ(information.layout, code.layout);
  EXPECT_EQ(information.recorded.layout, code.layout);
  EXPECT_EQ(information.recorded.dictionary, "RADIO v4");
  for (const RecoveryRecord& record : rig_.recovery.ReadAll()) EXPECT_TRUE(record.label.empty());
}

TEST_F(TableVersionManagerTest, RecoveryActsOnTodaysRecordsOnlyAndKeepsOtherTablesRecords) {
  std::ofstream("Default Presets.rap") << "half converted";
  std::ofstream("Default Presets.rap_V0") << "as it was";
  std::ofstream("Morse Code.ram") << "untouched";
  std::ofstream("Morse Code.ram_V0") << "an older copy";
  ASSERT_TRUE(rig_.recovery.Replace(
      0, {"conversion", "Presets", 0, "Default Presets.rap", "Default Presets.rap_V0", ""}));
  ASSERT_TRUE(rig_.recovery.Replace(
      3, {"conversion", "Code", 0, "Morse Code.ram", "Morse Code.ram_V0", ""}));
  // Rewrite slot 3's date to yesterday.
  std::string text = ReadText(rig_.recovery.path());
  const std::string today = RecoveryRecords::Today();
  const size_t at = text.find("Op3RecoveryDate=" + today);
  ASSERT_NE(at, std::string::npos) << text;
  text.replace(at, 16 + today.size(), "Op3RecoveryDate=01/01/2000");
  std::ofstream(rig_.recovery.path(), std::ios::trunc) << text;

  DataTable code(CatalogueTable("CODE"), rig_.catalogue);
  EXPECT_TRUE(TableVersionManager(code, rig_.services).RecoveryCheck())
      << "today's presets record names another table";
  EXPECT_EQ(ReadText("Morse Code.ram"), "untouched") << "yesterday's record is void";
  EXPECT_TRUE(fs::exists("Morse Code.ram_V0"));
  EXPECT_TRUE(rig_.recovery.ReadAll()[3].label.empty());
  EXPECT_EQ(rig_.recovery.ReadAll()[0].label, "Presets");

  DataTable presets(CatalogueTable("PRE"), rig_.catalogue);
  EXPECT_FALSE(TableVersionManager(presets, rig_.services).RecoveryCheck());
  EXPECT_EQ(ReadText("Default Presets.rap"), "as it was");
  EXPECT_FALSE(fs::exists("Default Presets.rap_V0"));
  EXPECT_TRUE(rig_.recovery.ReadAll()[0].label.empty());
  EXPECT_NE(ReadText(rig_.recovery.path()).find("[radio File Upgrade Manager]"), std::string::npos);
}

TEST(UpgradeLogTest, LinesCarryDateTimeAndComputerAndAnEmptyLogIsRemoved) {
  std::tm when{};
  when.tm_year = 2026 - 1900;
  when.tm_mon = 11;
  when.tm_mday = 3;
  when.tm_hour = 7;
  when.tm_min = 5;
  when.tm_sec = 9;
  when.tm_isdst = -1;
  const auto time = std::chrono::system_clock::from_time_t(std::mktime(&when));
  EXPECT_EQ(UpgradeLog::Line(time, "shack", "Renaming Plan.rab"),
            "12/03/2026 @ 07:05:09 -- shack --> Renaming Plan.rab");

  TempFolder folder;
  const UpgradeLog log(folder.path());
  std::ofstream(log.path()) << "from the last run\n";
  log.Start();
  EXPECT_FALSE(fs::exists(log.path()));
  std::ofstream(log.path()).close();
  log.Finish();
  EXPECT_FALSE(fs::exists(log.path())) << "an empty log does not outlive the program";
  log.Write("Renaming Plan.rab");
  log.Finish();
  EXPECT_NE(ReadText(log.path()).find(" -- " + HostName() + " --> Renaming Plan.rab\n"),
            std::string::npos);
}

TEST(ProgressTitleTest, LongTitlesAreCutTo27CharactersAndAnEllipsis) {
  EXPECT_EQ(ProgressTitle("Upgrading Default Presets.rapx"), "Upgrading Default Presets.rapx");
  EXPECT_EQ(ProgressTitle("Upgrading Default Logbook.ral12"), "Upgrading Default Logbook.r...");
  EXPECT_EQ(ProgressTitle("Upgrading Default Logbook.ral12").size(), 30u);
  EXPECT_THROW((void)LayoutDef("PRE", -1), std::invalid_argument);
  EXPECT_EQ(ImportName("Bands of Region 1.RAB"), "Bands of Region 1.new");
}

}  // namespace
}  // namespace sonarch
