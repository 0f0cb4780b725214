#include <gtest/gtest.h>

#include <map>
#include <set>

#include "data/catalogue/ctcss_table.h"
#include "data/catalogue/morse_code_table.h"
#include "data/catalogue/preset_record.h"
#include "data/catalogue/shipped_data.h"
#include "data/catalogue/table_catalogue.h"
#include "data/upgrade/shipped_container.h"
#include "data_test_support.h"

namespace sonarch {
namespace {

// Runs a test inside its own temporary folder, as the program runs inside
// its data folder.
class ShippedTablesTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::current_path(folder_.path()); }
  void TearDown() override { std::filesystem::current_path(previous_); }

  std::filesystem::path previous_ = std::filesystem::current_path();
  TempFolder folder_;
  RecordingSink sink_;
  ErrorCatalogue messages_{sink_};
};

TEST_F(ShippedTablesTest, PresetRecordKeepsEveryFieldThroughItsTable) {
  PresetRecord preset;
  preset.preset = "CW Narrow";
  preset.agc = 1;
  preset.squelchCut = 7;
  preset.lmsLen = 75;
  preset.lmsDelay = 50;
  preset.lowFreq = 2999.5f;
  preset.bandPassFreq1 = 450.25f;
  preset.bandPassWidthFreq1 = 500;
  preset.rejectWidthFreq = 33.3f;
  preset.shiftFreq = 53.828125f;
  preset.decodeCtcss = 1;
  preset.speechPreset = 1;
  preset.compressorRatio = 10;
  preset.txEq = 1;
  preset.txEqGain = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f};

  DataTable table(CatalogueTable("PRE"), messages_);
  ASSERT_TRUE(table.Create().ok());
  table.Prime();
  preset.ToRecord(table.Buffer());
  ASSERT_TRUE(table.Insert().ok());
  table.Close();

  ASSERT_TRUE(table.Open().ok());
  ASSERT_TRUE(table.Next().ok());
  EXPECT_EQ(PresetRecord::FromRecord(table.Buffer()), preset);
}

TEST_F(ShippedTablesTest, CtcssTableHoldsExactlyTheFiftyTones) {
  {
    DataTable table(CatalogueTable("CTCSS"), messages_);
    ASSERT_TRUE(table.Open().ok());
    table.Prime();
    table.Buffer().Set("FREQUENCY", 1000.0);
    ASSERT_TRUE(table.Insert().ok());
  }
  ASSERT_TRUE(RebuildCtcssTable(messages_).ok());
  ASSERT_TRUE(RebuildCtcssTable(messages_).ok());

  DataTable table(CatalogueTable("CTCSS"), messages_);
  ASSERT_TRUE(table.Open().ok());
  EXPECT_EQ(table.Count(), 50);
  ASSERT_TRUE(table.SetOrder("ByFrequency").ok());
  std::vector<float> tones;
  while (table.Next().ok()) tones.push_back(static_cast<float>(table.Buffer().Real("FREQUENCY")));
  EXPECT_EQ(tones, std::vector<float>(kCtcssTones.begin(), kCtcssTones.end()));
}

TEST_F(ShippedTablesTest, MorseTableIsDeliveredComplete) {
  ASSERT_TRUE(InstallShippedFiles(".", messages_));
  std::vector<CodeRecord> rows;
  ASSERT_TRUE(ReadMorseCodeTable(std::string(kMorseCodeFile), messages_, rows).ok());

  std::map<std::string, std::string> code;
  for (const CodeRecord& row : rows) {
    EXPECT_EQ(row.userRecord, 0) << row.character;
    EXPECT_LE(row.morseCode.size(), 10u);
    EXPECT_EQ(row.morseCode.find_first_not_of(".-"), std::string::npos) << row.character;
    code[row.character] = row.morseCode;
  }
  for (char c = 'A'; c <= 'Z'; ++c) EXPECT_TRUE(code.contains(std::string(1, c))) << c;
  for (char c = '0'; c <= '9'; ++c) EXPECT_TRUE(code.contains(std::string(1, c))) << c;
  for (const char* sign : {".", ",", "?", "/", "=", "+", "<SK>", "<HH>", "<KA>"}) {
    EXPECT_TRUE(code.contains(sign)) << sign;
  }
  EXPECT_EQ(code["A"], ".-");
  EXPECT_EQ(code["Q"], "--.-");
  EXPECT_EQ(code["0"], "-----");
  EXPECT_EQ(code["?"], "..--..");
  EXPECT_EQ(code["<SK>"], "...-.-");
  // The word space: the one row whose code has no dot or dash.
  EXPECT_EQ(code[" "], "");
}

TEST_F(ShippedTablesTest, PresetsAreDeliveredForBothKindsAndNotReplaced) {
  ASSERT_TRUE(InstallShippedFiles(".", messages_));
  DataTable table(CatalogueTable("PRE"), messages_);
  ASSERT_TRUE(table.Open().ok());
  ASSERT_TRUE(table.SetOrder("KeyPresetSpeechPreset").ok());
  std::set<std::pair<int, std::string>> names;
  while (table.Next().ok()) {
    const PresetRecord preset = PresetRecord::FromRecord(table.Buffer());
    EXPECT_EQ(preset.userRecord, 0);
    names.insert({preset.speechPreset, preset.preset});
  }
  EXPECT_TRUE(names.contains({0, "DEFAULT"}));
  EXPECT_TRUE(names.contains({1, "DEFAULT"}));
  EXPECT_GT(names.size(), 10u);

  // The operator's file is never overwritten by the delivered one.
  ASSERT_TRUE(table.Empty().ok());
  table.Close();
  ASSERT_TRUE(InstallShippedFiles(".", messages_));
  ASSERT_TRUE(table.Open().ok());
  EXPECT_EQ(table.Count(), 0);
}

TEST_F(ShippedTablesTest, BadTextLeavesNoTable) {
  const TableDef& code = CatalogueTable("CODE");
  EXPECT_EQ(LoadTableText(code, "CHARACTER\tMORSE\nA\t.-\n", "x.ram", messages_).error,
            TableError::kDamaged);
  EXPECT_EQ(LoadTableText(code, "CHARACTER\tMORSECODE\nA\t.-\nB\n", "x.ram", messages_).error,
            TableError::kDamaged);
  EXPECT_EQ(LoadTableText(code, "CHARACTER\tMORSECODE\nA\t.-\na\t..\n", "x.ram", messages_).error,
            TableError::kDuplicate);
  DataTable table(code, messages_);
  table.SetFileName("x.ram");
  ASSERT_TRUE(table.Open().ok());
  EXPECT_EQ(table.Count(), 0);
}

}  // namespace
}  // namespace sonarch
