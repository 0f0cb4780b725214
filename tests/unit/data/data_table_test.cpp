#include "data/catalogue/data_table.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>

#include "data/catalogue/sqlite_statement.h"
#include "data/catalogue/table_catalogue.h"
#include "data_test_support.h"

namespace sonarch {
namespace {

class DataTableTest : public ::testing::Test {
 protected:
  // Opens the table of `prefix` on `file` in the temporary folder.
  // Creates it afresh when `create` is set.
  std::unique_ptr<DataTable> OpenTable(std::string_view prefix, const std::string& file,
                                       bool create = false) {
    auto table = std::make_unique<DataTable>(CatalogueTable(prefix), messages_);
    table->SetFileName(folder_.File(file));
    const TableStatus opened = create ? table->Create() : table->Open();
    EXPECT_TRUE(opened.ok()) << opened.message;
    return table;
  }

  // Reads every record in `key` order and returns `field` of each.
  static std::vector<std::string> ReadAll(DataTable& table, std::string_view key,
                                          std::string_view field, bool forward = true) {
    EXPECT_TRUE(table.SetOrder(key).ok());
    std::vector<std::string> seen;
    while ((forward ? table.Next() : table.Previous()).ok())
      seen.push_back(table.Buffer().Text(field));
    return seen;
  }

  TempFolder folder_;
  RecordingSink sink_;
  ErrorCatalogue messages_{sink_};
};

TEST(CatalogueTest, TablesInOrderWithTheirRecordSizes) {
  const std::vector<std::pair<std::string_view, size_t>> expected = {
      {"LOG", 386},     {"QUERY", 8448},   {"CITY", 153}, {"COMP", 132},
      {"CODE", 25},     {"CALLPRE", 88},   {"QSIG", 261}, {"BLOB", 256},
      {"CWABV", 108},   {"BANDGRAPH", 85}, {"BANDS", 22}, {"OPMODES", 32},
      {"BANDPLAN", 69}, {"PRE", 117},      {"ILGA", 290}, {"CTCSS", 4}};
  const auto catalogue = Catalogue();
  ASSERT_EQ(catalogue.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(catalogue[i].prefix, expected[i].first);
    EXPECT_EQ(catalogue[i].RecordBytes(), expected[i].second) << expected[i].first;
  }
  EXPECT_EQ(CatalogueTable("PRE").fields.size(), 39u);
}

// Keys built by another program with SQLite's own NOCASE must read the
// same through ours: every pair orders alike, across the eight-byte steps,
// blanks, NULs, bytes between the cases and non-ASCII letters.
TEST(QuickNoCaseTest, OrdersLikeSqlitesOwn) {
  using namespace std::string_literals;
  const std::vector<std::string> texts{""s,
                                       "a"s,
                                       "A"s,
                                       "ab"s,
                                       "abc"s,
                                       "abc "s,
                                       "ABD"s,
                                       "abcdefgh"s,
                                       "ABCDEFGH"s,
                                       "abcdefghi"s,
                                       "ABCDEFGHJ"s,
                                       "abcdefgh"s + "ijklmnop"s + "Q",
                                       "ABCDEFGHIJKLMNOPq"s,
                                       "abcdeFgh1"s,
                                       "abcdefgh2"s,
                                       "abcdefgh"s + "ijkLmn"s,
                                       "City 12"s + std::string(18, ' '),
                                       "city 12"s + std::string(18, ' '),
                                       "City 120"s,
                                       "ab\0c"s,
                                       "ab\0d"s,
                                       "ab\0"s,
                                       "abcdefg\0h"s,
                                       "ABCDEFG\0i"s,
                                       "[x"s,
                                       "zx"s,
                                       "_x"s,
                                       "J\xc3\xbcrgen"s,
                                       "J\xc3\x9cRGEN"s,
                                       "\xff"s,
                                       "~"s,
                                       std::string(40, ' ')};
  sqlite3* own = nullptr;
  sqlite3* quick = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &own), SQLITE_OK);
  ASSERT_EQ(sqlite3_open(":memory:", &quick), SQLITE_OK);
  UseQuickNoCase(quick);
  const auto order = [](sqlite3* db, const std::string& a, const std::string& b) {
    sqlite3_stmt* compare = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT CASE WHEN ?1 = ?2 COLLATE NOCASE THEN 0 "
                       "WHEN ?1 < ?2 COLLATE NOCASE THEN -1 ELSE 1 END",
                       -1, &compare, nullptr);
    sqlite3_bind_text(compare, 1, a.data(), static_cast<int>(a.size()), SQLITE_STATIC);
    sqlite3_bind_text(compare, 2, b.data(), static_cast<int>(b.size()), SQLITE_STATIC);
    EXPECT_EQ(sqlite3_step(compare), SQLITE_ROW);
    const int result = sqlite3_column_int(compare, 0);
    sqlite3_finalize(compare);
    return result;
  };
  for (const std::string& a : texts) {
    for (const std::string& b : texts) {
      EXPECT_EQ(order(quick, a, b), order(own, a, b)) << '"' << a << "\" and \"" << b << '"';
    }
  }
  EXPECT_EQ(order(quick, "Abc", "aBC"), 0);
  sqlite3_close(own);
  sqlite3_close(quick);
}

TEST_F(DataTableTest, MissingFileIsCreatedOnlyWhereTheCatalogueSaysSo) {
  DataTable code(CatalogueTable("CODE"), messages_);
  code.SetFileName(folder_.File("Morse Code.ram"));
  EXPECT_EQ(code.Open().error, TableError::kNoFile);
  EXPECT_FALSE(std::filesystem::exists(folder_.File("Morse Code.ram")));

  auto log = OpenTable("LOG", "Default Logbook.ral");
  EXPECT_TRUE(std::filesystem::exists(folder_.File("Default Logbook.ral")));
  EXPECT_EQ(log->Count(), 0);
}

TEST_F(DataTableTest, DuplicateUniqueKeyShowsMessage13AndKeepsTheBuffer) {
  auto table = OpenTable("CWABV", "CW Abbreviations.rai", true);
  table->Prime();
  table->Buffer().Set("ABV", std::string("73"));
  table->Buffer().Set("MEANING", std::string("Best regards"));
  ASSERT_TRUE(table->Insert().ok());

  table->Prime();
  table->Buffer().Set("ABV", std::string("73"));
  table->Buffer().Set("MEANING", std::string("again"));
  EXPECT_EQ(table->Insert().error, TableError::kDuplicate);
  ASSERT_EQ(sink_.shown.size(), 1u);
  EXPECT_EQ(sink_.shown[0].title, "Entry already exists");
  EXPECT_EQ(sink_.shown[0].text, "This entry must be a unique (previously non-existing) item");
  EXPECT_EQ(table->Buffer().Text("MEANING"), "again");
  EXPECT_EQ(table->Count(), 1);
}

TEST_F(DataTableTest, MorseRowsDifferingOnlyInCaseOrSharingACodeAreRefused) {
  DataTable table(CatalogueTable("CODE"), messages_);
  table.SetFileName(folder_.File("Morse Code.ram"));
  ASSERT_TRUE(table.Create().ok());
  auto add = [&](const char* character, const char* code) {
    table.Prime();
    table.Buffer().Set("CODE:CHARACTER", std::string(character));
    table.Buffer().Set("CODE:MORSECODE", std::string(code));
    return table.Insert().error;
  };
  EXPECT_EQ(add("A", ".-"), TableError::kNone);
  EXPECT_EQ(add("a", "..--.."), TableError::kDuplicate);
  EXPECT_EQ(add("Z", ".-"), TableError::kDuplicate);
  EXPECT_EQ(add("N", "-."), TableError::kNone);
  EXPECT_EQ(table.Count(), 2);
  EXPECT_EQ(sink_.shown.size(), 2u);
}

TEST_F(DataTableTest, KeyOrdersIgnoreCaseBothWays) {
  auto table = OpenTable("BANDS", "plan.rab\\!Bands");
  for (const char* band : {"b20m", "A40m", "c10m", "B80m"}) {
    table->Prime();
    table->Buffer().Set("BAND", std::string(band));
    ASSERT_TRUE(table->Insert().ok());
  }
  EXPECT_EQ(ReadAll(*table, "KeyBand", "BAND"),
            (std::vector<std::string>{"A40m", "b20m", "B80m", "c10m"}));
  EXPECT_EQ(ReadAll(*table, "KeyBand", "BAND", false),
            (std::vector<std::string>{"c10m", "B80m", "b20m", "A40m"}));
  // Duplicates in a key come in the order they were added.
  Record start(table->def());
  start.Set("BAND", std::string("B"));
  ASSERT_TRUE(table->SetOrder("KeyBand").ok());
  table->StartFrom(start);
  ASSERT_TRUE(table->Next().ok());
  EXPECT_EQ(table->Buffer().Text("BAND"), "b20m");
  table->StartFrom(start);
  ASSERT_TRUE(table->Previous().ok());
  EXPECT_EQ(table->Buffer().Text("BAND"), "A40m");
}

// A pass through a key order reads on from where it is, also when the
// operator changes the table or turns back midway.
TEST_F(DataTableTest, ReadingOnAfterAWriteOrATurn) {
  auto table = OpenTable("BANDS", "plan.rab\\!Bands");
  const auto add = [&](const char* band) {
    table->Prime();
    table->Buffer().Set("BAND", std::string(band));
    ASSERT_TRUE(table->Insert().ok());
  };
  for (const char* band : {"10m", "20m", "40m", "80m"}) add(band);
  ASSERT_TRUE(table->SetOrder("KeyBand").ok());
  ASSERT_TRUE(table->Next().ok());
  ASSERT_TRUE(table->Next().ok());
  EXPECT_EQ(table->Buffer().Text("BAND"), "20m");
  add("30m");  // sorts after the record read last
  ASSERT_TRUE(table->SetOrder("KeyBand").ok());
  Record start(table->def());
  start.Set("BAND", std::string("20m"));
  table->StartFrom(start);
  std::vector<std::string> seen;
  while (table->Next().ok()) seen.push_back(table->Buffer().Text("BAND"));
  EXPECT_EQ(seen, (std::vector<std::string>{"20m", "30m", "40m", "80m"}));
  ASSERT_TRUE(table->Previous().ok());  // turning back from the end
  EXPECT_EQ(table->Buffer().Text("BAND"), "40m");
  ASSERT_TRUE(table->Next().ok());
  EXPECT_EQ(table->Buffer().Text("BAND"), "80m");
}

TEST_F(DataTableTest, OptionalKeysLeaveOutBlankRecords) {
  DataTable table(CatalogueTable("CITY"), messages_);
  table.SetFileName(folder_.File("Zips.tps"));
  ASSERT_TRUE(table.Create().ok());
  const std::vector<std::pair<const char*, const char*>> rows = {
      {"", "Paris"}, {"", "Lyon"}, {"75001", ""}, {"", ""}};
  for (const auto& [zip, city] : rows) {
    table.Prime();
    table.Buffer().Set("ZIPCODE", std::string(zip));
    table.Buffer().Set("CITY", std::string(city));
    ASSERT_TRUE(table.Insert().ok()) << zip << city;  // blank zip codes are not unique values
  }
  EXPECT_EQ(ReadAll(table, "ByZipcode", "CITY"), (std::vector<std::string>{""}));
  EXPECT_EQ(ReadAll(table, "ByCity", "CITY"), (std::vector<std::string>{"Lyon", "Paris"}));
  EXPECT_EQ(table.Count(), 4);

  table.Prime();
  table.Buffer().Set("ZIPCODE", std::string("75001"));
  EXPECT_EQ(table.Insert().error, TableError::kDuplicate);
}

TEST_F(DataTableTest, LogKeepsDuplicateEntriesAndChecksItsQslFields) {
  auto log = OpenTable("LOG", "Default Logbook.ral");
  for (int i = 0; i < 2; ++i) {
    log->Prime();
    EXPECT_EQ(log->Buffer().Text("LOG:QSLREQUESTED"), "No");
    EXPECT_EQ(log->Buffer().Text("LOG:QSLSENT"), "No");
    log->Buffer().Set("CALLSIGN", std::string("DL1ABC"));
    log->Buffer().Set("DATE", int64_t{80000});
    log->Buffer().Set("TIMEON", int64_t{360000});
    ASSERT_TRUE(log->Insert().ok());
  }
  EXPECT_EQ(ReadAll(*log, "by Call Sign", "CALLSIGN").size(), 2u);

  log->Prime();
  log->Buffer().Set("QSLSENT", std::string("Maybe"));
  EXPECT_EQ(log->Insert().error, TableError::kInvalidValue);
  ASSERT_EQ(sink_.shown.size(), 1u);
  EXPECT_EQ(sink_.shown[0].title, "Value Error");
  EXPECT_EQ(sink_.shown[0].text, "The value of LOG:QSLSent must be in the list : 'Yes','No'.");
  EXPECT_EQ(log->Count(), 2);

  // The rule also guards a change.
  ASSERT_TRUE(log->SetOrder("KeyDate").ok());
  ASSERT_TRUE(log->Next().ok());
  log->Buffer().Set("QSLREQUESTED", std::string("yes"));
  EXPECT_EQ(log->Update().error, TableError::kInvalidValue);
  log->Buffer().Set("QSLREQUESTED", std::string("Yes"));
  EXPECT_TRUE(log->Update().ok());
}

TEST_F(DataTableTest, LogEntryWithoutQslAnswersIsOnlyLeftOutOfTheQslOrders) {
  {
    auto log = OpenTable("LOG", "Default Logbook.ral");
    log->Prime();
    log->Buffer().Set("CALLSIGN", std::string("G3XYZ"));
    ASSERT_TRUE(log->Insert().ok());
  }
  // Such rows come from files written before the rule existed.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(folder_.File("Default Logbook.ral").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "INSERT INTO LogBook (CALLSIGN, QSLREQUESTED, QSLSENT) "
                         "VALUES ('K1ABC', '   ', '   ')",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  auto log = OpenTable("LOG", "Default Logbook.ral");
  EXPECT_EQ(ReadAll(*log, "By QSL Requested", "CALLSIGN"), (std::vector<std::string>{"G3XYZ"}));
  EXPECT_EQ(ReadAll(*log, "KeyQSLSent", "CALLSIGN"), (std::vector<std::string>{"G3XYZ"}));
  EXPECT_EQ(ReadAll(*log, "KeyCallSign", "CALLSIGN"), (std::vector<std::string>{"G3XYZ", "K1ABC"}));
  EXPECT_EQ(ReadAll(*log, "by Name", "CALLSIGN").size(), 2u);
}

TEST_F(DataTableTest, TextWidthsAreEnforcedOnWrite) {
  DataTable code(CatalogueTable("CODE"), messages_);
  code.SetFileName(folder_.File("Morse Code.ram"));
  ASSERT_TRUE(code.Create().ok());
  code.Prime();
  code.Buffer().Set("CHARACTER", std::string("<ABCDEFGHIJ>"));  // 12: the most a CSTRING(13) holds
  code.Buffer().Set("MORSECODE", std::string("-.-.-.-.-."));
  EXPECT_TRUE(code.Insert().ok());
  code.Prime();
  code.Buffer().Set("CHARACTER", std::string("<ABCDEFGHIJK>"));
  code.Buffer().Set("MORSECODE", std::string("."));
  EXPECT_EQ(code.Insert().error, TableError::kFieldSize);
  code.Buffer().Set("CHARACTER", std::string("E"));
  code.Buffer().Set("USERRECORD", int64_t{256});
  EXPECT_EQ(code.Insert().error, TableError::kFieldSize);

  // STRING fields are stored padded to their width and read back trimmed.
  auto presets = std::make_unique<DataTable>(CatalogueTable("PRE"), messages_);
  presets->SetFileName(folder_.File("p.rap"));
  ASSERT_TRUE(presets->Create().ok());
  presets->Prime();
  presets->Buffer().Set("PRE:PRESET", std::string(26, 'x'));
  EXPECT_EQ(presets->Insert().error, TableError::kFieldSize);
  presets->Buffer().Set("PRE:PRESET", std::string("DEFAULT"));
  ASSERT_TRUE(presets->Insert().ok());
  EXPECT_EQ(std::get<std::string>(presets->Buffer().Value(0)), "DEFAULT" + std::string(18, ' '));
  EXPECT_EQ(presets->Buffer().Text("PRESET"), "DEFAULT");
}

TEST_F(DataTableTest, PresetNamesAreUniquePerKindWithoutRegardToCase) {
  DataTable presets(CatalogueTable("PRE"), messages_);
  presets.SetFileName(folder_.File("Default Presets.rap"));
  ASSERT_TRUE(presets.Create().ok());
  auto add = [&](const char* name, int64_t speech) {
    presets.Prime();
    presets.Buffer().Set("PRESET", std::string(name));
    presets.Buffer().Set("SPEECHPRESET", speech);
    return presets.Insert().error;
  };
  EXPECT_EQ(add("DEFAULT", 0), TableError::kNone);
  EXPECT_EQ(add("DEFAULT", 1), TableError::kNone);
  EXPECT_EQ(add("Default", 0), TableError::kDuplicate);

  Record wanted(presets.def());
  wanted.Set("PRESET", std::string("default"));
  wanted.Set("SPEECHPRESET", int64_t{1});
  ASSERT_TRUE(presets.Fetch("KeyPresetSpeechPreset", wanted).ok());
  EXPECT_EQ(presets.Buffer().Integer("SPEECHPRESET"), 1);
  EXPECT_EQ(presets.Buffer().Integer("USERRECORD"), 1);  // primed as the operator's own
  wanted.Set("PRESET", std::string("Missing"));
  EXPECT_EQ(presets.Fetch("KeyPresetSpeechPreset", wanted).error, TableError::kNotFound);
}

// A band plan file holding its three tables.
class BandPlanTest : public DataTableTest {
 protected:
  void SetUp() override {
    const std::string file = "Plan.rab";
    bands_ = OpenTable("BANDS", file + "\\!Bands");
    modes_ = OpenTable("OPMODES", file + "\\!OpModes");
    plan_ = OpenTable("BANDPLAN", file);
    for (const char* band : {"20m", "40m"}) AddBand(band);
    for (const char* mode : {"CW", "SSB"}) {
      modes_->Prime();
      modes_->Buffer().Set("OPMODE", std::string(mode));
      ASSERT_TRUE(modes_->Insert().ok());
    }
    AddSegment("20m", 14000, 14070, "CW");
    AddSegment("20m", 14100, 14350, "SSB");
    AddSegment("40m", 7000, 7040, "CW");
  }

  void AddBand(const char* band) {
    bands_->Prime();
    bands_->Buffer().Set("BAND", std::string(band));
    ASSERT_TRUE(bands_->Insert().ok());
  }
  void AddSegment(const char* band, double start, double stop, const char* mode) {
    plan_->Prime();
    plan_->Buffer().Set("BAND", std::string(band));
    plan_->Buffer().Set("STARTFREQ", start);
    plan_->Buffer().Set("STOPFREQ", stop);
    plan_->Buffer().Set("OPMODE", std::string(mode));
    ASSERT_TRUE(plan_->Insert().ok());
  }
  // "band/mode" of every segment in KeyBandFreq order.
  std::vector<std::string> Segments() {
    std::vector<std::string> seen;
    EXPECT_TRUE(plan_->SetOrder("By Band && Frequency").ok());
    while (plan_->Next().ok()) {
      seen.push_back(plan_->Buffer().Text("BAND") + "/" + plan_->Buffer().Text("OPMODE"));
    }
    return seen;
  }
  void Locate(DataTable& table, const char* field, const char* value, const char* key) {
    Record wanted(table.def());
    wanted.Set(field, std::string(value));
    ASSERT_TRUE(table.Fetch(key, wanted).ok()) << value;
  }
  // A trigger that makes every delete of a segment fail.
  void RefuseSegmentDeletes() {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(folder_.File("Plan.rab").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TRIGGER refuse BEFORE DELETE ON BandPlan "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }

  std::unique_ptr<DataTable> bands_, modes_, plan_;
};

TEST_F(BandPlanTest, RenamingABandRenamesItsSegments) {
  Locate(*bands_, "BAND", "20M", "KeyBand");
  bands_->Buffer().Set("BAND", std::string("20 m"));
  ASSERT_TRUE(bands_->Update().ok());
  EXPECT_EQ(Segments(), (std::vector<std::string>{"20 m/CW", "20 m/SSB", "40m/CW"}));
}

TEST_F(BandPlanTest, DeletingAModeDeletesItsSegments) {
  Locate(*modes_, "OPMODE", "cw", "KeyOpMode");
  ASSERT_TRUE(modes_->Delete().ok());
  EXPECT_EQ(Segments(), (std::vector<std::string>{"20m/SSB"}));
  EXPECT_EQ(modes_->Count(), 1);
}

TEST_F(BandPlanTest, FailingRenameLeavesBothTablesUnchanged) {
  // Both 20m and 40m would then hold a CW segment 7000-7040 twice over.
  AddSegment("20m", 7000, 7040, "CW");
  Locate(*bands_, "BAND", "20m", "KeyBand");
  bands_->Buffer().Set("BAND", std::string("40m"));
  EXPECT_EQ(bands_->Update().error, TableError::kDuplicate);
  EXPECT_EQ(ReadAll(*bands_, "KeyBand", "BAND"), (std::vector<std::string>{"20m", "40m"}));
  EXPECT_EQ(Segments(), (std::vector<std::string>{"20m/CW", "20m/CW", "20m/SSB", "40m/CW"}));
}

TEST_F(BandPlanTest, FailingDeleteLeavesBothTablesUnchanged) {
  RefuseSegmentDeletes();
  Locate(*bands_, "BAND", "40m", "KeyBand");
  EXPECT_EQ(bands_->Delete().error, TableError::kStorage);
  EXPECT_EQ(ReadAll(*bands_, "KeyBand", "BAND"), (std::vector<std::string>{"20m", "40m"}));
  EXPECT_EQ(Segments().size(), 3u);
}

TEST_F(DataTableTest, ContainerNameMustAddressTheTable) {
  DataTable bands(CatalogueTable("BANDS"), messages_);
  bands.SetFileName(folder_.File("Plan.rab\\!OpModes"));
  EXPECT_EQ(bands.Open().error, TableError::kNoFile);
}

TEST_F(DataTableTest, ForeignAndOlderFilesAreRecognised) {
  {
    std::ofstream text(folder_.File("Query.tps"));
    text << "not a table file, just some text that is long enough to be looked at";
  }
  DataTable query(CatalogueTable("QUERY"), messages_);
  query.SetFileName(folder_.File("Query.tps"));
  EXPECT_EQ(query.Open().error, TableError::kDamaged);

  { auto log = OpenTable("LOG", "old.ral"); }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(folder_.File("old.ral").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 0", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  DataTable log(CatalogueTable("LOG"), messages_);
  log.SetFileName(folder_.File("old.ral"));
  EXPECT_EQ(log.Open().error, TableError::kOldLayout);
}

TEST_F(DataTableTest, EmptyAndRemoveFile) {
  auto table = OpenTable("BANDGRAPH", "Graph.tmp");
  table->Prime();
  table->Buffer().Set("BAND", std::string("20m"));
  ASSERT_TRUE(table->Insert().ok());
  ASSERT_TRUE(table->Empty().ok());
  EXPECT_EQ(table->Count(), 0);
  table->Close();
  ASSERT_TRUE(DataTable::RemoveFile(folder_.File("Graph.tmp")).ok());
  EXPECT_FALSE(std::filesystem::exists(folder_.File("Graph.tmp")));
}

}  // namespace
}  // namespace sonarch
