#include "ui/common/table_browser.h"

#include <gtest/gtest.h>

#include "data/catalogue/table_catalogue.h"
#include "data/data_test_support.h"

namespace sonarch {
namespace {

class TableBrowserTest : public ::testing::Test {
 protected:
  // A table file holding `rows` (the key text and USERRECORD) of CWABV.
  void Fill(std::initializer_list<std::pair<const char*, int>> rows) {
    DataTable table(CatalogueTable("CWABV"), messages_);
    table.SetFileName(file_);
    ASSERT_TRUE(table.Create().ok());
    for (const auto& [abv, user] : rows) {
      table.Prime();
      table.Buffer().Set("ABV", std::string(abv));
      table.Buffer().Set("MEANING", std::string("meaning of ") + abv);
      table.Buffer().Set("USERRECORD", int64_t{user});
      ASSERT_TRUE(table.Insert().ok());
    }
  }

  std::vector<std::string> Listed(const TableBrowser& browser, std::string_view field) {
    std::vector<std::string> listed;
    for (size_t i = 0; i < browser.RowCount(); ++i) listed.push_back(browser.Row(i).Text(field));
    return listed;
  }

  TempFolder folder_;
  std::string file_ = folder_.File("CW Abbreviations.rai");
  RecordingSink sink_;
  ErrorCatalogue messages_{sink_};
};

TEST_F(TableBrowserTest, LocatesTheFirstRowEqualOrAfterWithoutRegardToCase) {
  Fill({{"QRZ", 0}, {"AGN", 0}, {"cq", 0}, {"DE", 0}, {"ES", 1}});
  TableBrowser browser(CatalogueTable("CWABV"), {{"KeyAbv", "ABV"}}, messages_);
  ASSERT_TRUE(browser.Open(file_).ok());
  EXPECT_EQ(Listed(browser, "ABV"), (std::vector<std::string>{"AGN", "cq", "DE", "ES", "QRZ"}));
  EXPECT_EQ(browser.Locate("C"), 1u);
  EXPECT_EQ(browser.Locate("CQ"), 1u);
  EXPECT_EQ(browser.Locate("d"), 2u);
  EXPECT_EQ(browser.Locate("DF"), 3u);
  EXPECT_EQ(browser.Locate(""), 0u);
  EXPECT_EQ(browser.Locate("ZZZ"), 4u);  // nothing after: the last row
  EXPECT_EQ(browser.FirstStartingWith("q"), 4u);
  EXPECT_FALSE(browser.FirstStartingWith("X").has_value());
}

// A filter holds across writes: a row it refuses is written but not listed.
TEST_F(TableBrowserTest, AFilterListsOnlyTheRowsItAccepts) {
  Fill({{"AGN", 0}, {"ES", 1}, {"QRZ", 1}});
  TableBrowser browser(CatalogueTable("CWABV"), {{"KeyAbv", "ABV"}}, messages_);
  ASSERT_TRUE(browser.Open(file_).ok());
  ASSERT_TRUE(
      browser.SetFilter([](const Record& row) { return row.Integer("USERRECORD") == 1; }).ok());
  EXPECT_EQ(Listed(browser, "ABV"), (std::vector<std::string>{"ES", "QRZ"}));

  Record delivered = browser.NewRecord();
  delivered.Set("ABV", std::string("BK"));
  delivered.Set("USERRECORD", int64_t{0});
  std::optional<size_t> row;
  ASSERT_TRUE(browser.Insert(delivered, row).ok());
  EXPECT_FALSE(row.has_value());
  EXPECT_EQ(browser.RowCount(), 2u);

  ASSERT_TRUE(browser.SetFilter(nullptr).ok());
  EXPECT_EQ(Listed(browser, "ABV"), (std::vector<std::string>{"AGN", "BK", "ES", "QRZ"}));
}

TEST_F(TableBrowserTest, OnlyTheOperatorsRowsChangeAndDelete) {
  Fill({{"AGN", 0}, {"ZZ", 1}});
  TableBrowser browser(CatalogueTable("CWABV"), {{"KeyAbv", "ABV"}}, messages_);
  ASSERT_TRUE(browser.Open(file_).ok());
  EXPECT_FALSE(browser.CanChange(0));
  EXPECT_TRUE(browser.CanChange(1));
  EXPECT_FALSE(browser.CanChange(2));  // past the end

  Record delivered = browser.Row(0);
  delivered.Set("MEANING", std::string("changed"));
  std::optional<size_t> row;
  EXPECT_FALSE(browser.Change(delivered, row).ok());
  EXPECT_FALSE(browser.Delete(0).ok());
  EXPECT_EQ(browser.Row(0).Text("MEANING"), "meaning of AGN");

  Record added = browser.NewRecord();
  EXPECT_EQ(added.Integer("USERRECORD"), 1);
  added.Set("ABV", std::string("BCNU"));
  ASSERT_TRUE(browser.Insert(added, row).ok());
  ASSERT_EQ(row, 1u);
  EXPECT_TRUE(browser.CanChange(*row));

  Record changed = browser.Row(*row);
  changed.Set("ABV", std::string("ABT"));
  ASSERT_TRUE(browser.Change(changed, row).ok());
  EXPECT_EQ(row, 0u);  // listed in its new place
  ASSERT_TRUE(browser.Delete(0).ok());
  EXPECT_EQ(Listed(browser, "ABV"), (std::vector<std::string>{"AGN", "ZZ"}));
}

TEST_F(TableBrowserTest, AnAbbreviationDifferingOnlyInCaseIsRefusedWith13) {
  Fill({{"AGN", 0}});
  TableBrowser browser(CatalogueTable("CWABV"), {{"KeyAbv", "ABV"}}, messages_);
  ASSERT_TRUE(browser.Open(file_).ok());
  Record added = browser.NewRecord();
  added.Set("ABV", std::string("agn"));
  std::optional<size_t> row;
  EXPECT_EQ(browser.Insert(added, row).error, TableError::kDuplicate);
  ASSERT_EQ(sink_.shown.size(), 1u);
  EXPECT_EQ(sink_.shown[0].title, "Entry already exists");
  EXPECT_EQ(browser.RowCount(), 1u);
}

TEST_F(TableBrowserTest, AnOrderCanLeaveOutRowsWithABlankField) {
  const std::string file = folder_.File("Morse Code.ram");
  {
    DataTable table(CatalogueTable("CODE"), messages_);
    table.SetFileName(file);
    ASSERT_TRUE(table.Create().ok());
    for (const auto& [character, code] : {std::pair{"E", "."}, {"", "...-.-"}, {"T", "-"}}) {
      table.Prime();
      table.Buffer().Set("CHARACTER", std::string(character));
      table.Buffer().Set("MORSECODE", std::string(code));
      ASSERT_TRUE(table.Insert().ok());
    }
  }
  TableBrowser browser(CatalogueTable("CODE"),
                       {{"KeyCharacter", "CHARACTER"}, {"KeyMorseCode", "MORSECODE", "CHARACTER"}},
                       messages_);
  ASSERT_TRUE(browser.Open(file).ok());
  EXPECT_EQ(Listed(browser, "MORSECODE"), (std::vector<std::string>{"...-.-", ".", "-"}));
  ASSERT_TRUE(browser.SelectOrder(1).ok());
  EXPECT_EQ(Listed(browser, "MORSECODE"), (std::vector<std::string>{"-", "."}));
  EXPECT_EQ(browser.FirstStartingWith("."), 1u);
}

TEST_F(TableBrowserTest, AMissingFileIsReported) {
  TableBrowser browser(CatalogueTable("CWABV"), {{"KeyAbv", "ABV"}}, messages_);
  EXPECT_EQ(browser.Open(folder_.File("none.rai")).error, TableError::kNoFile);
}

}  // namespace
}  // namespace sonarch
