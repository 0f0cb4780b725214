/*
 * Tests a log book's ADIF export and import, band lookup by frequency, and the day and time
 * numbers log books store. The AdifTest fixture opens log book tables in a temporary folder, fills
 * them with Add, reads them back in call-sign key order with Rows, exports them through Exported
 * and imports text through Import. Round trips compare the field maps that
 * test_support::AdifRecordsOf draws from the text before and after. Import outcomes are checked
 * through the added, duplicate and refused counts and their summary. After imports the log file is
 * opened with sqlite3 directly to count the indexes it holds.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <map>
#include <sstream>

#include "data/catalogue/table_catalogue.h"
#include "data/logbook/adif_contacts.h"
#include "data/logbook/log_dates.h"
#include "data_test_support.h"
#include "support/adif_records.h"

namespace sonarch {
namespace {

class AdifTest : public ::testing::Test {
 protected:
  // A log book file in the test's folder, open.
  std::unique_ptr<DataTable> Log(const std::string& name) {
    // Every log uses the catalogue's LOG table definition, with errors going to messages_ and from
    // there to sink_.
    auto log = std::make_unique<DataTable>(CatalogueTable("LOG"), messages_);
    log->SetFileName(folder_.File(name));
    // A failed Open is only recorded, and the table is still returned, so the test goes on and
    // fails at later checks.
    EXPECT_TRUE(log->Open().ok());
    return log;
  }

  // Rows come out sorted by the KeyCallSign key, so two logs holding the same contacts list them
  // in the same order and can be compared index by index. The loop stops at the first Next that is
  // not ok.
  static std::vector<Record> Rows(DataTable& log) {
    std::vector<Record> rows;
    EXPECT_TRUE(log.SetOrder("KeyCallSign").ok());
    while (log.Next().ok()) rows.push_back(log.Buffer());
    return rows;
  }

  static std::string Exported(DataTable& log) {
    // A fixed header timestamp keeps the exported text the same on every run, so comparisons
    // depend only on the contacts.
    std::string text = AdifHeader("20240301 120000");
    for (const Record& row : Rows(log)) AppendAdifContact(row, text);
    return text;
  }

  static AdifImport Import(DataTable& log, std::string_view text,
                           const CallsignLookup* lookup = nullptr) {
    AdifDocument document;
    // ReadAdif returns an empty optional on success. The progress callback always returns true, so
    // the import is never cancelled here.
    EXPECT_FALSE(ReadAdif(text, document).has_value());
    return ImportAdifContacts(log, document, lookup, [](size_t, size_t) { return true; });
  }

  // The key indexes in a log book file: an import may build them afresh,
  // and must leave every one behind whether it commits or not.
  size_t Indexes(const std::string& name) const {
    // The file is opened with sqlite3 itself, not through DataTable, so the count is what is
    // actually on disk: every row of type index in sqlite_master.
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(folder_.File(name).c_str(), &db), SQLITE_OK);
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE type = 'index'", -1, &count,
                       nullptr);
    EXPECT_EQ(sqlite3_step(count), SQLITE_ROW);
    const auto indexes = static_cast<size_t>(sqlite3_column_int64(count, 0));
    sqlite3_finalize(count);
    sqlite3_close(db);
    return indexes;
  }

  // sink_ must be declared before messages_, which is built from it, because members are
  // initialised in declaration order.
  TempFolder folder_;
  RecordingSink sink_;
  ErrorCatalogue messages_{sink_};
};

std::string FileText(const std::string& name) {
  // If the fixture is missing, this returns an empty string, and the callers'
  // ASSERT_FALSE(written.empty()) then fails.
  std::ifstream file(std::string(SONARCH_FIXTURES "/adif/") + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

using Fields = test_support::AdifFieldsOf;
constexpr auto RecordsOf = test_support::AdifRecordsOf;

// Prime readies the buffer before fill sets the columns. A failing ASSERT here leaves only Add,
// not the calling test.
void Add(DataTable& log, const std::function<void(Record&)>& fill) {
  log.Prime();
  fill(log.Buffer());
  ASSERT_TRUE(log.Insert().ok());
}

TEST(AdifBandTest, FrequenciesFallInTheirBands) {
  const std::pair<double, std::string_view> cases[] = {
      {0.136, "2190m"}, {1.8, "160m"}, {3.573, "80m"}, {7.0, "40m"},  {7.3, "40m"},
      {14.074, "20m"},  {28.5, "10m"}, {50.313, "6m"}, {145.5, "2m"}, {432.1, "70cm"},
      {10368, "3cm"},   {7.35, ""},    {0.0, ""},      {11.0, ""}};
  // 7.35, 11.0 and 0.0 MHz lie outside every band, so each must give an empty band.
  for (const auto& [mhz, band] : cases) EXPECT_EQ(AdifBand(mhz), band) << mhz;
}

TEST(LogDatesTest, DayCountsAndTimesOfDay) {
  // The earliest date accepted is 1801-01-01, which counts as 4. The day before it is refused, and
  // so is 29 February in a year that is not a leap year.
  EXPECT_EQ(LogDate({1801, 1, 1}), 4);
  EXPECT_EQ(LogDate({1800, 12, 31}), std::nullopt);
  EXPECT_EQ(LogDate({2023, 2, 29}), std::nullopt);
  const int64_t day = *LogDate({2024, 2, 29});
  EXPECT_EQ(CivilOf(day).year, 2024);
  EXPECT_EQ(CivilOf(day).month, 2);
  EXPECT_EQ(CivilOf(day).day, 29);
  EXPECT_EQ(LogTime(0, 0, 0), 1);  // midnight is a time, not "none"
  // SecondsOf undoes LogTime: 23:59:59 is 23*3600 + 59*60 + 59 = 86399.
  EXPECT_EQ(SecondsOf(*LogTime(23, 59, 59)), 86399);
  EXPECT_EQ(LogTime(24, 0, 0), std::nullopt);
}

TEST_F(AdifTest, ExportedLogImportsAsTheSameContacts) {
  auto log = Log("Source.ral");
  Add(*log, [](Record& r) {
    r.Set("CALLSIGN", std::string("DL1ABC"));
    r.Set("NAME", std::string("Jürgen \"Jo\" Groß"));
    r.Set("CITY", std::string("Köln"));
    r.Set("STATEPROVINCE", std::string("NRW"));
    r.Set("COUNTRY", std::string("Germany"));
    r.Set("FREQUENCY", 14.0745);
    r.Set("MODE", std::string("FT8"));
    r.Set("RSTSENT", std::string("-10"));
    r.Set("RSTRECEIVED", std::string("-05"));
    r.Set("LATITUDE", 50.9375);
    r.Set("LONGITUDE", -6.9603);
    r.Set("POWER", int64_t{100});
    r.Set("DATE", *LogDate({2024, 3, 1}));
    r.Set("TIMEON", *LogTime(14, 12, 30));
    r.Set("TIMEOFF", *LogTime(14, 20, 0));
    r.Set("QSLREQUESTED", std::string("Yes"));
    r.Set("QSLSENT", std::string("No"));
    r.Set("STREET", std::string("Domkloster 4"));
    r.Set("ZIPCODE", std::string("50667"));
    // Leading and trailing spaces, a newline and the text <EOR> all sit inside the value. The
    // field's length prefix has to carry all of them through the round trip.
    r.Set("INFO", std::string("  Two lines <EOR> here\nand a second  "));
  });
  Add(*log, [](Record& r) {
    r.Set("CALLSIGN", std::string("W1AW"));
    r.Set("QSLSENT", std::string("Yes"));
    r.Set("INFO", std::string(" one line, spaces kept "));
  });
  // Same call, date and time: both are kept.
  for (int i = 0; i < 2; ++i) {
    // Two identical rows, both exported; the import has to add both rather than treat the second
    // as a duplicate.
    Add(*log, [](Record& r) {
      r.Set("CALLSIGN", std::string("VK2XYZ"));
      r.Set("DATE", *LogDate({2024, 3, 2}));
      r.Set("TIMEON", *LogTime(0, 0, 0));
    });
  }
  const std::string text = Exported(*log);
  EXPECT_NE(text.find("<BAND:3>20m"), std::string::npos);
  // -6.9603 degrees is West 6 degrees and 0.9603*60 = 57.618 minutes.
  EXPECT_NE(text.find("<LON:11>W006 57.618"), std::string::npos);
  // The name has 16 characters, but ü and ß take two UTF-8 bytes each, which makes 18 bytes.
  EXPECT_NE(text.find("<NAME:18>Jürgen"), std::string::npos);  // bytes, not characters

  auto copy = Log("Copy.ral");
  const AdifImport result = Import(*copy, text);
  // The twins were both in the file, so both are added.
  EXPECT_EQ(result.added, 4u);
  EXPECT_EQ(result.duplicates, 0u);
  EXPECT_EQ(result.refused, 0u);
  // The copy must hold exactly one index for each key the catalogue defines.
  EXPECT_EQ(Indexes("Copy.ral"), CatalogueTable("LOG").keys.size());
  const std::vector<Record> before = Rows(*log);
  const std::vector<Record> after = Rows(*copy);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    for (const Column& column : CatalogueTable("LOG").columns) {
      if (column.name == "ADIF") continue;  // the imported record kept whole
      if (IsReal(column.type)) {
        // Reals are compared within 2e-5 degrees because positions go out in minutes with three
        // decimals. One step of 0.001 minute is about 1.7e-5 degrees.
        EXPECT_NEAR(after[i].Real(column.name), before[i].Real(column.name), 2e-5) << column.name;
      } else if (IsText(column.type)) {
        EXPECT_EQ(after[i].Text(column.name), before[i].Text(column.name)) << column.name;
      } else {
        EXPECT_EQ(after[i].Integer(column.name), before[i].Integer(column.name)) << column.name;
      }
    }
  }
}

// Logs as three kinds of logging program write them: a digital-mode
// logger (lower case, seconds, grid squares, submodes), a desktop logger
// (capitals, CR LF, type indicators, the international forms of names,
// LoTW and eQSL states, long texts) and an older one (mixed case, UTF-8 in
// the plain fields, trailing zeros).
TEST_F(AdifTest, LogsOfOtherProgramsGoOutAgainWithEveryField) {
  for (const char* shape : {"digital_logger.adi", "desktop_logger.adi", "classic_logger.adi"}) {
    SCOPED_TRACE(shape);
    const std::string text = FileText(shape);
    const std::vector<Fields> written = RecordsOf(text);
    ASSERT_FALSE(written.empty());
    auto log = Log(std::string(shape) + ".ral");
    const AdifImport result = Import(*log, text);
    EXPECT_EQ(result.added, written.size());
    EXPECT_EQ(result.refused, 0u) << result.Summary();
    const std::string exported = Exported(*log);
    // Every field of the fixture has to come out again, so the export is compared with the file's
    // own field maps, not with the log book's columns.
    EXPECT_EQ(RecordsOf(exported), written);

    // Through a second log book and out again: still the same.
    auto copy = Log(std::string(shape) + ".copy.ral");
    EXPECT_EQ(Import(*copy, exported).added, written.size());
    EXPECT_EQ(RecordsOf(Exported(*copy)), written);
  }
}

TEST_F(AdifTest, ImportedValuesKeepTheirPrecisionAndLength) {
  auto log = Log("Log.ral");
  for (const char* shape : {"digital_logger.adi", "desktop_logger.adi"}) {
    ASSERT_EQ(Import(*log, FileText(shape)).refused, 0u);
  }
  std::map<std::string, Record> byCall;
  for (const Record& row : Rows(*log)) byCall.emplace(row.Text("CALLSIGN"), row);
  // The frequency is kept to six decimal places of MHz.
  EXPECT_DOUBLE_EQ(byCall.at("DL1ABC").Real("FREQUENCY"), 14.074523);  // to the Hz
  EXPECT_EQ(byCall.at("DL1ABC").Integer("TIMEON"), *LogTime(14, 12, 15));
  EXPECT_EQ(byCall.at("JA1XYZ").Text("MODE"), "MFSK");
  EXPECT_EQ(byCall.at("G4XYZ").Text("NAME"), "Bjørn Sørensen");  // the international form
  EXPECT_EQ(byCall.at("G4XYZ").Text("CITY"), "Århus");
  EXPECT_EQ(byCall.at("G4XYZ").Text("COUNTRY"),
            "United Kingdom of Great Britain and Northern Ireland");
  EXPECT_EQ(byCall.at("G4XYZ").Text("INFO"), "  two spaces before and after  ");
  // Longer than its field: shortened in the list, whole on the way out.
  const Record& long_ = byCall.at("EA8/ON4ABC");
  // NAME and STREET2 are cut to their column width in the log book. The export still writes the
  // full 41-byte name.
  EXPECT_EQ(long_.Text("NAME"), "Maximiliano Fernandez de");
  EXPECT_EQ(long_.Text("STREET2"), "38400 Puerto de la Cruz");
  std::string out;
  AppendAdifContact(long_, out);
  EXPECT_NE(out.find("<NAME:41>Maximiliano Fernandez de la Vega y Santos "), std::string::npos)
      << out;

  // A field the operator changed goes out as the log book holds it now,
  // its international form with it; the fields around it stay as they came.
  ASSERT_TRUE(log->SetOrder("KeyCallSign").ok());
  Record start(CatalogueTable("LOG"));
  start.Set("CALLSIGN", std::string("G4XYZ"));
  // StartFrom places the cursor at G4XYZ in key order, Next reads that row, and Update writes the
  // two edits back.
  log->StartFrom(start);
  ASSERT_TRUE(log->Next().ok());
  log->Buffer().Set("NAME", std::string("Bjorn S."));
  log->Buffer().Set("FREQUENCY", 3.7);
  ASSERT_TRUE(log->Update().ok());
  out.clear();
  AppendAdifContact(log->Buffer(), out);
  // The "<EOH>" prefix gives RecordsOf a header to skip, so the contact is read as a record.
  const Fields changed = RecordsOf("<EOH>" + out).front();
  Fields expected;
  for (const Fields& record : RecordsOf(FileText("desktop_logger.adi"))) {
    if (record.find("CALL")->second == "G4XYZ") expected = record;
  }
  // NAME_INTL is removed and not added back, because the changed name goes out without the old
  // international form. The new frequency of 3.7 MHz brings BAND 80m with it.
  for (const char* gone : {"NAME", "NAME_INTL", "FREQ", "BAND"}) expected.erase(gone);
  expected.emplace("NAME", "Bjorn S.");
  expected.emplace("FREQ", "3.7");
  expected.emplace("BAND", "80m");
  EXPECT_EQ(changed, expected);

  // A country found by the call sign is whole too.
  CallsignLookup lookup(
      {{"GAA", "GZZ", "United Kingdom of Great Britain and Northern Ireland", false}});
  auto other = Log("Other.ral");
  // The record has only CALL. G3ABC falls in the range GAA to GZZ, so COUNTRY comes from the
  // lookup, in full.
  EXPECT_EQ(Import(*other, "<EOH><CALL:5>G3ABC<EOR>", &lookup).added, 1u);
  EXPECT_EQ(Rows(*other).front().Text("COUNTRY"),
            "United Kingdom of Great Britain and Northern Ireland");
}

TEST_F(AdifTest, ContactsAlreadyInTheLogAreCountedAsDuplicates) {
  auto log = Log("Log.ral");
  const std::string text = FileText("classic_logger.adi");
  // The classic fixture holds two contacts, so importing it a second time finds both already
  // present.
  EXPECT_EQ(Import(*log, text).added, 2u);
  const AdifImport again = Import(*log, text);
  EXPECT_EQ(again.added, 0u);
  EXPECT_EQ(again.duplicates, 2u);
  EXPECT_EQ(again.Summary(), "0 contacts added, 2 skipped as duplicates, 0 refused");

  // OK1ABC started at 09:30 on 20 m in RTTY: a start within the minute, in
  // another case, is the same contact; a minute and a half later, on
  // another band or in another mode it is another one.
  const AdifImport near = Import(*log,
                                 "<EOH><CALL:6>ok1abc<QSO_DATE:8>20240306<TIME_ON:6>093045"
                                 "<FREQ:6>14.090<MODE:4>rtty<EOR>"
                                 "<CALL:6>OK1ABC<QSO_DATE:8>20240306<TIME_ON:6>093130"
                                 "<FREQ:5>14.08<MODE:4>RTTY<EOR>"
                                 "<CALL:6>OK1ABC<QSO_DATE:8>20240306<TIME_ON:4>0930"
                                 "<FREQ:4>7.04<MODE:4>RTTY<EOR>"
                                 "<CALL:6>OK1ABC<QSO_DATE:8>20240306<TIME_ON:4>0930"
                                 "<BAND:3>20m<MODE:2>CW<EOR>"
                                 "<CALL:4>W1AW<QSO_DATE:8>20240306<TIME_ON:4>1159"
                                 "<BAND:3>40m<MODE:2>CW<EOR>");
  // Trace: ok1abc at 09:30:45 on 14.090 MHz in rtty matches the 09:30 contact and is a duplicate.
  // The records at 09:31:30, on 7.04 MHz and in CW are each added. The W1AW record must match the
  // fixture's other contact to make two duplicates. So the log ends with 2 + 3 = 5 rows.
  EXPECT_EQ(near.duplicates, 2u);
  EXPECT_EQ(near.added, 3u);
  EXPECT_EQ(Rows(*log).size(), 5u);
}

TEST_F(AdifTest, OtherProgramsFileImportsItsGoodRecordsAndCountsTheBad) {
  std::ifstream file(SONARCH_FIXTURES "/adif/mixed_records.adi", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), {});
  auto log = Log("Log.ral");
  Add(*log, [](Record& r) { r.Set("CALLSIGN", std::string("VS1OLD")); });

  // Countries come from call ranges: DL1ABC falls in DAA to DRZ, and W1AW in WAA to WZZ.
  CallsignLookup lookup({{"DAA", "DRZ", "Germany", false}, {"WAA", "WZZ", "United States", false}});
  const AdifImport result = Import(*log, text, &lookup);
  EXPECT_EQ(result.added, 2u);
  EXPECT_EQ(result.refused, 2u);  // the record without CALL and the cut one
  EXPECT_EQ(result.reasons.size(), 2u);

  const std::vector<Record> rows = Rows(*log);
  // The rows in call-sign order are DL1ABC, VS1OLD and W1AW.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].Text("CALLSIGN"), "DL1ABC");
  EXPECT_EQ(rows[0].Text("MODE"), "FT8");
  EXPECT_EQ(rows[0].Text("COUNTRY"), "Germany");
  EXPECT_DOUBLE_EQ(rows[0].Real("FREQUENCY"), 14.074);
  EXPECT_EQ(rows[0].Integer("TIMEON"), *LogTime(14, 12, 0));
  EXPECT_EQ(rows[1].Text("CALLSIGN"), "VS1OLD");  // the operator's row is untouched
  EXPECT_EQ(rows[2].Text("CALLSIGN"), "W1AW");
  EXPECT_EQ(rows[2].Text("QSLSENT"), "Yes");
  EXPECT_EQ(rows[2].Integer("DATE"), *LogDate({2024, 3, 3}));
}

TEST_F(AdifTest, RecordsThatCannotBeContactsAreSkippedWithTheirReason) {
  auto log = Log("Log.ral");
  // Month 13, a FREQ that is not a number, latitude 91 degrees and a record with no CALL are each
  // refused. Only the bare K1AB record is added.
  const AdifImport result =
      Import(*log,
             "<EOH><CALL:4>K1AB<QSO_DATE:8>20241332<EOR>"
             "<CALL:4>K1AB<FREQ:4>fast<EOR><CALL:4>K1AB<LAT:11>N091 00.000<EOR>"
             "<NAME:4>Anna<EOR><CALL:4>K1AB<EOR>");
  EXPECT_EQ(result.added, 1u);
  EXPECT_EQ(result.refused, 4u);
  // Four records are refused, but the summary gives only three reasons: the record with no CALL is
  // counted but has no reason of its own.
  EXPECT_EQ(result.Summary(),
            "1 contacts added, 0 skipped as duplicates, 4 refused: QSO_DATE is not a date; "
            "FREQ is not a frequency in MHz; LAT is not a latitude");
}

TEST_F(AdifTest, TextWithoutAdifIsRefusedAndACancelledImportAddsNothing) {
  AdifDocument document;
  // Comma-separated text has no ADIF tags, so ReadAdif returns an error.
  EXPECT_TRUE(ReadAdif("CALL,NAME\nDL1ABC,Jo\n", document).has_value());

  auto log = Log("Log.ral");
  Add(*log, [](Record& r) { r.Set("CALLSIGN", std::string("VS1OLD")); });
  std::string text = "<EOH>";
  for (int i = 0; i < 1000; ++i) text += "<CALL:4>K1AB<EOR>";
  ASSERT_FALSE(ReadAdif(text, document).has_value());
  const AdifImport result =
      ImportAdifContacts(*log, document, nullptr, [](size_t done, size_t) { return done < 500; });
  EXPECT_TRUE(result.cancelled);
  EXPECT_EQ(result.added, 0u);
  EXPECT_EQ(Indexes("Log.ral"), CatalogueTable("LOG").keys.size());
  ASSERT_EQ(Rows(*log).size(), 1u);
  EXPECT_EQ(Rows(*log)[0].Text("CALLSIGN"), "VS1OLD");
}

}  // namespace
}  // namespace sonarch
