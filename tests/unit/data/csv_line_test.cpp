#include "data/logbook/csv_line.h"

#include <gtest/gtest.h>

namespace sonarch {
namespace {

TEST(CsvLineTest, TextIsQuotedNumbersAndEmptyCellsAreBare) {
  const struct {
    std::vector<std::string> cells;
    std::string line;
  } cases[] = {
      {{}, "\r\n"},
      {{"W1AW", "14.074", "", "-3", "599"}, "\"W1AW\",14.074,,-3,599\r\n"},
      {{"say \"hi\"", "a,b"}, "\"say \"\"hi\"\"\",\"a,b\"\r\n"},
      // Not numbers: a sign alone, a bare point, two points, a plus, blanks.
      {{"-", ".5", "1.", "1.2.3", "+4", " 7"}, "\"-\",\".5\",\"1.\",\"1.2.3\",\"+4\",\" 7\"\r\n"},
      {{"Dx\xc3\xa9"}, "\"Dx\xc3\xa9\"\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(CsvLine(c.cells), c.line);
}

}  // namespace
}  // namespace sonarch
