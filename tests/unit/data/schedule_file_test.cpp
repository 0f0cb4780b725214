#include "data/catalogue/schedule_file.h"

#include <gtest/gtest.h>
#include <shapefil.h>

#include <filesystem>
#include <fstream>

#include "data_test_support.h"

namespace sonarch {
namespace {

TEST(ScheduleFileTest, MissingFileIsCreatedEmptyWithTheDbaseFields) {
  TempFolder folder;
  const auto path = folder.path() / "ilgsdEmpty.dbf";
  ScheduleFile schedule;
  ASSERT_TRUE(schedule.Open(path).ok());
  EXPECT_EQ(schedule.Count(), 0u);
  EXPECT_TRUE(schedule.Order("KeyFrequency").empty());

  DBFHandle file = DBFOpen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(DBFGetFieldCount(file), 32);
  int width = 0;
  int decimals = 0;
  char name[12] = {};
  EXPECT_EQ(DBFGetFieldInfo(file, DBFGetFieldIndex(file, "FREQ"), name, &width, &decimals),
            FTDouble);
  EXPECT_EQ(width, 8);
  EXPECT_EQ(decimals, 2);
  EXPECT_EQ(DBFGetFieldInfo(file, DBFGetFieldIndex(file, "STN"), name, &width, &decimals),
            FTString);
  EXPECT_EQ(width, 5);
  EXPECT_GE(DBFGetFieldIndex(file, "LOCATION"), 0);
  EXPECT_GE(DBFGetFieldIndex(file, "LC"), 0);
  DBFClose(file);
}

// A cut or damaged file is read for what it holds: a header's record count
// builds no rows the bytes cannot carry.
TEST(ScheduleFileTest, DamagedFilesAreReadForWhatTheyHold) {
  TempFolder folder;
  const auto path = folder.path() / "ilgsd.dbf";
  ASSERT_TRUE(ScheduleFile::CreateEmpty(path).ok());
  {
    DBFHandle file = DBFOpen(path.c_str(), "rb+");
    ASSERT_NE(file, nullptr);
    for (int row = 0; row < 3; ++row) {
      ASSERT_TRUE(DBFWriteDoubleAttribute(file, row, DBFGetFieldIndex(file, "FREQ"), 6000 + row));
      ASSERT_TRUE(DBFWriteStringAttribute(file, row, DBFGetFieldIndex(file, "STN"), "ABC"));
    }
    DBFClose(file);
  }
  const auto size = std::filesystem::file_size(path);
  const auto claim = [&](uint32_t records) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(4);
    for (int i = 0; i < 4; ++i) file.put(static_cast<char>(records >> (8 * i)));
  };

  claim(50'331'652);
  ScheduleFile schedule;
  ASSERT_TRUE(schedule.Open(path).ok());
  EXPECT_EQ(schedule.Count(), 3u);

  // The last record cut in half, as a copy that stopped short leaves it.
  std::filesystem::resize_file(path, size - 40);
  claim(3);
  ScheduleFile cut;
  ASSERT_TRUE(cut.Open(path).ok());
  EXPECT_EQ(cut.Count(), 2u);
}

TEST(ScheduleFileTest, ListsRowsInKeyOrders) {
  TempFolder folder;
  const auto path = folder.path() / "ilgsd.dbf";
  ASSERT_TRUE(ScheduleFile::CreateEmpty(path).ok());
  {
    DBFHandle file = DBFOpen(path.c_str(), "rb+");
    ASSERT_NE(file, nullptr);
    const int freq = DBFGetFieldIndex(file, "FREQ");
    const int station = DBFGetFieldIndex(file, "STATION");
    const int language = DBFGetFieldIndex(file, "LANGUAGE");
    const struct {
      double frequency;
      const char* station;
      const char* language;
    } rows[] = {{9410, "bbc", "English"},
                {6005, "Radio Nord", "German"},
                {15400, "BBC", "English"},
                {11750, "adventist", "French"}};
    for (int i = 0; i < 4; ++i) {
      ASSERT_TRUE(DBFWriteDoubleAttribute(file, i, freq, rows[i].frequency));
      ASSERT_TRUE(DBFWriteStringAttribute(file, i, station, rows[i].station));
      ASSERT_TRUE(DBFWriteStringAttribute(file, i, language, rows[i].language));
    }
    ASSERT_TRUE(DBFMarkRecordDeleted(file, 3, 1));
    DBFClose(file);
  }
  ScheduleFile schedule;
  ASSERT_TRUE(schedule.Open(path).ok());
  ASSERT_EQ(schedule.Count(), 3u);  // the deleted row is skipped
  auto field = [&](size_t row, const char* name) { return schedule.Row(row).Text(name); };

  std::vector<double> frequencies;
  for (const size_t row : schedule.Order("KeyFrequency")) {
    frequencies.push_back(schedule.Row(row).Real("ILGA:FREQUENCY"));
  }
  EXPECT_EQ(frequencies, (std::vector<double>{6005, 9410, 15400}));

  std::vector<std::string> stations;
  for (const size_t row : schedule.Order("KeyStnName"))
    stations.push_back(field(row, "STATIONNAME"));
  // Case-insensitive, equal names in file order.
  EXPECT_EQ(stations, (std::vector<std::string>{"bbc", "BBC", "Radio Nord"}));
  EXPECT_EQ(field(schedule.Order("KeyLanguage")[2], "LANGUAGE"), "German");
}

TEST(ScheduleFileTest, TextIsReadAsUtf8AndLatin1IsConverted) {
  TempFolder folder;
  const auto path = folder.path() / "ILGSTEXT.DBF";
  ASSERT_TRUE(ScheduleFile::CreateEmpty(path).ok());
  EXPECT_TRUE(std::filesystem::exists(path));  // as named, not "ILGSTEXT.dbf"
  {
    DBFHandle file = DBFOpen(path.c_str(), "rb+");
    ASSERT_NE(file, nullptr);
    const int station = DBFGetFieldIndex(file, "STATION");
    ASSERT_TRUE(DBFWriteStringAttribute(file, 0, station,
                                        "R\xE1"
                                        "dio Nacional"));
    ASSERT_TRUE(DBFWriteStringAttribute(file, 1, station,
                                        "R\xC3\xA1"
                                        "dio Moz"));
    DBFClose(file);
  }
  ScheduleFile schedule;
  ASSERT_TRUE(schedule.Open(path).ok());
  ASSERT_EQ(schedule.Count(), 2u);
  EXPECT_EQ(schedule.Row(0).Text("STATIONNAME"),
            "R\xC3\xA1"
            "dio Nacional");
  EXPECT_EQ(schedule.Row(1).Text("STATIONNAME"),
            "R\xC3\xA1"
            "dio Moz");
  EXPECT_FALSE(ScheduleFile::CreateEmpty(folder.path() / "ilgsnone.txt").ok());
}

}  // namespace
}  // namespace sonarch
