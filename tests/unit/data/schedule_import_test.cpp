/*
 * Checks the import of a semicolon-separated broadcast list into a dBase schedule file. It covers
 * which lines are written, which are refused with a reason, how each column lands in a field, and
 * which sources and targets end the whole import in an error. Each written table is read back byte
 * by byte through ReadDbase. The main test also reopens it through ScheduleFile to check its count
 * and station order.
 */
#include "data/catalogue/schedule_import.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>

#include "data/catalogue/schedule_file.h"
#include "data_test_support.h"

namespace sonarch {
namespace {

using Fields = std::map<std::string, std::string>;

// Reads a dBase III file by its published layout, without shapelib: the
// header's record count and lengths, the field descriptors, then the
// records, each behind its deletion mark.
std::vector<Fields> ReadDbase(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream whole;
  whole << in.rdbuf();
  const std::string bytes = whole.str();
  const auto u8 = [&](size_t at) { return static_cast<uint8_t>(bytes.at(at)); };
  // The record count is four little-endian bytes. The top byte is widened to uint32_t before the
  // shift by 24, because a plain uint8_t promotes to int, and a byte of 0x80 or more shifted that
  // far would overflow it.
  const uint32_t records = u8(4) | u8(5) << 8 | u8(6) << 16 | static_cast<uint32_t>(u8(7)) << 24;
  const size_t headerLength = u8(8) | u8(9) << 8;
  const size_t recordLength = u8(10) | u8(11) << 8;
  struct Field {
    std::string name;
    size_t length;
  };
  std::vector<Field> fields;
  // Field descriptors are 32 bytes each, starting at offset 32 and ending at the 0x0D terminator.
  // A descriptor's name is the zero-ended text at its start, and its width is the byte at offset
  // 16.
  for (size_t at = 32; u8(at) != 0x0D; at += 32) {
    fields.push_back({std::string(bytes.c_str() + at), u8(at + 16)});
  }
  std::vector<Fields> rows;
  for (uint32_t r = 0; r < records; ++r) {
    // Records begin at the header length and are recordLength bytes apart. The first byte of each
    // is the deletion mark: a '*' drops the record, and at++ steps past the mark either way.
    size_t at = headerLength + r * recordLength;
    if (bytes.at(at++) == '*') continue;
    Fields row;
    for (const Field& field : fields) {
      std::string value = bytes.substr(at, field.length);
      // Trailing padding goes first. For a value of spaces only, find_last_not_of gives npos, and
      // npos + 1 wraps to 0, so the whole value is erased.
      value.erase(value.find_last_not_of(' ') + 1);
      // Leading spaces are dropped next; the npos branch covers a value already emptied, where no
      // non-space character is found.
      value.erase(0, value.find_first_not_of(' ') == std::string::npos
                         ? value.size()
                         : value.find_first_not_of(' '));
      row[field.name] = value;
      at += field.length;
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(ScheduleImportTest, SemicolonListBecomesAScheduleFile) {
  TempFolder folder;
  const auto source = folder.path() / "sked-b25.csv";
  {
    std::ofstream list(source, std::ios::binary);
    list << "kHz:75;Time(UTC):93;Days:59;ITU:49;Station:201;Lng:49;Target:62;Remarks:135;P:35;"
            "Start:60;Stop:60;\r\n"
         << "5955;0000-0100;;HOL;Radio Nord;E;WEu;/D-Nau;1;;\r\n"
         << "6005;0600-0700;Mo-Fr;MOZ;R\xC3\xA1"
            "dio Mo\xC3\xA7"
            "ambique Int;P;SAf;Mey;1;;\r\n"
         << "abc;0600-0700;;D;No frequency;E;Eu;;1;;\r\n"
         << "7310;6-7;;D;Bad time;E;Eu;;1;;\r\n"
         << "\r\n"
         << "9410.5;1200-1300;1234567;G;BBC;E;Eu;/G-Wof relay;1;;\r\n"
         << "11750;1300-1400;;POR;R\xE1"
            "dio Portugal;P;Eu\r\n"  // Latin-1, short line
         << "15400;1400-1500\r\n";
  }
  // ScheduleNameFor puts ilgs before the source's stem and gives it the .dbf extension, as the
  // expected name shows.
  const auto target = folder.path() / ScheduleNameFor(source);
  EXPECT_EQ(target.filename(), "ilgssked-b25.dbf");
  ImportReport report;
  ASSERT_TRUE(ImportScheduleText(source, target, report).ok());
  EXPECT_EQ(report.written, 4u);
  EXPECT_EQ(report.skipped,
            (std::vector<std::string>{"line 4: no frequency in kHz",
                                      "line 5: the time is not a span like 0600-0700",
                                      "line 9: fewer than the five columns kHz, Time, Days, "
                                      "ITU and Station"}));

  const std::vector<Fields> rows = ReadDbase(target);
  ASSERT_EQ(rows.size(), 4u);
  // FREQ is written with two decimals, so 5955 reads back as 5955.00 and 9410.5 as 9410.50.
  // COUNTRY is looked up from the ITU symbol in the fourth column.
  EXPECT_EQ(rows[0].at("FREQ"), "5955.00");
  EXPECT_EQ(rows[0].at("UTC"), "0000-0100");
  EXPECT_EQ(rows[0].at("STATION"), "Radio Nord");
  EXPECT_EQ(rows[0].at("ADM"), "HOL");
  EXPECT_EQ(rows[0].at("COUNTRY"), "Netherlands");
  EXPECT_EQ(rows[0].at("LANGUAGE"), "E");
  EXPECT_EQ(rows[0].at("TARGET"), "WEu");
  // A Remarks column that starts with a slash gives its first word to LOCATION and the rest to
  // REMARKS. So /D-Nau leaves REMARKS empty, while /G-Wof relay splits into G-Wof and relay.
  EXPECT_EQ(rows[0].at("LOCATION"), "D-Nau");
  EXPECT_EQ(rows[0].at("REMARKS"), "");
  // 20 characters in 22 bytes of UTF-8: exactly the field's width.
  EXPECT_EQ(rows[1].at("STATION"),
            "R\xC3\xA1"
            "dio Mo\xC3\xA7"
            "ambique Int");
  EXPECT_EQ(rows[1].at("DAYS"), "Mo-Fr");
  EXPECT_EQ(rows[1].at("COUNTRY"), "Mozambique");
  // A remark without a slash, as on the 6005 line, still lands in LOCATION.
  EXPECT_EQ(rows[1].at("LOCATION"), "Mey");
  EXPECT_EQ(rows[2].at("FREQ"), "9410.50");
  EXPECT_EQ(rows[2].at("LOCATION"), "G-Wof");
  EXPECT_EQ(rows[2].at("REMARKS"), "relay");
  EXPECT_EQ(rows[2].at("COUNTRY"), "United Kingdom");
  // The Latin-1 line comes back in UTF-8. Its missing Remarks and later columns leave LOCATION
  // empty instead of getting the line refused.
  EXPECT_EQ(rows[3].at("STATION"),
            "R\xC3\xA1"
            "dio Portugal");
  EXPECT_EQ(rows[3].at("TARGET"), "Eu");
  EXPECT_EQ(rows[3].at("LOCATION"), "");

  // Beside the table, the import writes a .cpg file of the same stem whose first line names the
  // text encoding.
  std::ifstream codePage(folder.path() / "ilgssked-b25.cpg");
  std::string encoding;
  std::getline(codePage, encoding);
  EXPECT_EQ(encoding, "UTF-8");

  ScheduleFile schedule;
  ASSERT_TRUE(schedule.Open(target).ok());
  EXPECT_EQ(schedule.Count(), 4u);
  // The KeyStnName order sorts by station name, so BBC comes first among the four rows.
  EXPECT_EQ(schedule.Row(schedule.Order("KeyStnName")[0]).Text("STATIONNAME"), "BBC");
}

// Numbers that parse but mean nothing (or nothing once stored in the
// file's hundredths of a kHz), and times no clock shows, are refused line
// by line; a span to 2400 is midnight and stays.
TEST(ScheduleImportTest, ImpossibleFrequenciesAndTimesAreRefused) {
  TempFolder folder;
  const auto source = folder.path() / "hostile.csv";
  {
    std::ofstream list(source, std::ios::binary);
    // Of the eight lines, nan, inf and the negative frequency fail outright. .0021 kHz rounds to
    // zero hundredths, and 9999, 2500 and a minute of 60 are no clock times. A refused line is
    // only reported, so the import itself still succeeds with one row.
    list << "nan;0000-0100;;D;A;E;Eu\n"
         << "inf;0000-0100;;D;B;E;Eu\n"
         << "-6000;0000-0100;;D;C;E;Eu\n"
         << ".0021;0000-0100;;D;Zero once stored;E;Eu\n"
         << "6000;9999-9999;;D;D;E;Eu\n"
         << "6000;2500-0100;;D;E;E;Eu\n"
         << "6000;0060-0100;;D;F;E;Eu\n"
         << "6000;2300-2400;;D;Midnight;E;Eu\n";
  }
  ImportReport report;
  ASSERT_TRUE(ImportScheduleText(source, folder.path() / "ilgshostile.dbf", report).ok());
  EXPECT_EQ(report.written, 1u);
  EXPECT_EQ(report.skipped.size(), 7u);
}

TEST(ScheduleImportTest, LongTextIsCutAtACharacterAndBadFileNamesAreErrors) {
  TempFolder folder;
  const auto source = folder.path() / "long.csv";
  {
    std::ofstream list(source, std::ios::binary);
    // 21 ASCII characters, then a two-byte one across the 22-byte limit.
    list << "6000;0000-0100;;XYZ;Radio Twentyone Chars\xC3\xA9;E;Eu;;1;;\n";
  }
  ImportReport report;
  // The target is named in upper case and is still accepted as a .dbf file.
  ASSERT_TRUE(ImportScheduleText(source, folder.path() / "ILGSLONG.DBF", report).ok());
  const std::vector<Fields> rows = ReadDbase(folder.path() / "ILGSLONG.DBF");
  ASSERT_EQ(rows.size(), 1u);
  // The cut falls before the two-byte character rather than through it, leaving 21 bytes of whole
  // characters instead of 22 with half a character.
  EXPECT_EQ(rows[0].at("STATION"), "Radio Twentyone Chars");
  EXPECT_EQ(rows[0].at("COUNTRY"), "");  // a symbol the table does not know

  // A source that does not exist fails the whole import rather than being reported as skipped
  // lines.
  EXPECT_FALSE(
      ImportScheduleText(folder.path() / "none.csv", folder.path() / "ilgsnone.dbf", report).ok());
  // Shapelib could not open again what it wrote under another extension.
  EXPECT_FALSE(ImportScheduleText(source, folder.path() / "ilgslong", report).ok());
}

}  // namespace
}  // namespace sonarch
