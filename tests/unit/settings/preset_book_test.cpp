/*
 * Tests PresetBook, which sees one kind of preset, receive or transmit, in a shared preset table.
 * Lookup ignores case and trailing spaces. Delivered presets, with userRecord 0, cannot be saved
 * over or deleted. The fixture creates the table in a temporary folder. AddDelivered inserts
 * records directly, as a delivered file would hold them, without going through a book. Both books
 * sit on the same table, so the tests show the kinds staying apart. EnsureDefaultPresets is
 * checked to leave a user DEFAULT of each kind.
 */
#include "settings/preset_book.h"

#include <gtest/gtest.h>

#include "data/catalogue/table_catalogue.h"
#include "data/data_test_support.h"

namespace sonarch {
namespace {

class PresetBookTest : public testing::Test {
 protected:
  PresetBookTest() {
    table_.SetFileName(folder_.File("Default Presets.rap"));
    EXPECT_TRUE(table_.Create().ok());
  }

  // A preset as the delivered file holds it.
  void AddDelivered(const std::string& name, uint8_t kind, uint8_t agc = 0) {
    PresetRecord preset;
    preset.preset = name;
    preset.speechPreset = kind;
    preset.agc = agc;
    preset.userRecord = 0;
    table_.Prime();
    // The record is written into the table's own buffer between Prime and Insert.
    preset.ToRecord(table_.Buffer());
    ASSERT_TRUE(table_.Insert().ok());
  }

  TempFolder folder_;
  RecordingSink sink_;
  ErrorCatalogue messages_{sink_};
  DataTable table_{CatalogueTable("PRE"), messages_};
  // Both books are declared after the table they wrap and share it.
  PresetBook receive_{table_, kReceivePresets};
  PresetBook transmit_{table_, kTransmitPresets};
};

TEST_F(PresetBookTest, SaveAndDeleteAreForNewNamesAndTheOperatorsOwn) {
  AddDelivered("SSB Voice", kReceivePresets);
  ASSERT_TRUE(receive_.Save("Mine", [](PresetRecord&) {}));
  EXPECT_FALSE(receive_.CanChange("SSB Voice"));
  // Differing only in case and trailing spaces, this still names the delivered preset.
  EXPECT_FALSE(receive_.CanChange("ssb voice  "));
  EXPECT_TRUE(receive_.CanChange("Mine"));
  // A name not in the table can be saved, so it counts as changeable.
  EXPECT_TRUE(receive_.CanChange("Not there"));
  EXPECT_FALSE(receive_.CanChange(""));
  EXPECT_FALSE(receive_.CanChange("   "));
}

TEST_F(PresetBookTest, SavingWritesOnlyOwnPresetsAndKeepsTheKindsApart) {
  AddDelivered("SSB Voice", kReceivePresets, 1);
  // Saving over a delivered preset is refused and its agc stays 1.
  EXPECT_FALSE(receive_.Save("SSB Voice", [](PresetRecord& p) { p.agc = 0; }));
  EXPECT_EQ(receive_.Find("SSB Voice")->agc, 1);

  ASSERT_TRUE(receive_.Save("Night  ", [](PresetRecord& p) { p.agc = 1; }));
  ASSERT_TRUE(transmit_.Save("Night", [](PresetRecord& p) { p.txAgc = 1; }));
  const auto rx = receive_.Find("night");
  const auto tx = transmit_.Find("NIGHT");
  ASSERT_TRUE(rx && tx);
  // The trailing spaces given to Save are not stored.
  EXPECT_EQ(rx->preset, "Night");
  EXPECT_EQ(rx->agc, 1);
  // Presets saved through the book are marked as the operator's own.
  EXPECT_EQ(rx->userRecord, 1);
  EXPECT_EQ(tx->txAgc, 1);
  // The transmit record is a separate row, so the receive save's agc does not reach it.
  EXPECT_EQ(tx->agc, 0);

  // Saving over keeps the fields the window does not own.
  ASSERT_TRUE(receive_.Save("NIGHT", [](PresetRecord& p) { p.eq = 1; }));
  // Saving under "NIGHT" over "Night" stores the new spelling, and Names sorts ignoring case.
  EXPECT_EQ(receive_.Names(), (std::vector<std::string>{"NIGHT", "SSB Voice"}));
  EXPECT_EQ(receive_.Find("Night")->agc, 1);
  EXPECT_EQ(receive_.Find("Night")->eq, 1);
  EXPECT_FALSE(receive_.Save("  ", [](PresetRecord&) {}));
}

TEST_F(PresetBookTest, NamesListOneKindInKeyOrder) {
  AddDelivered("beta", kReceivePresets);
  AddDelivered("Alpha", kReceivePresets);
  AddDelivered("Gamma", kTransmitPresets);
  AddDelivered("CHARLIE", kReceivePresets);
  // Key order ignores case, and the transmit preset is absent from the receive list.
  EXPECT_EQ(receive_.Names(), (std::vector<std::string>{"Alpha", "beta", "CHARLIE"}));
  EXPECT_EQ(transmit_.Names(), (std::vector<std::string>{"Gamma"}));
}

TEST_F(PresetBookTest, DeleteRemovesOnlyAnExistingPreset) {
  ASSERT_TRUE(receive_.Save("Gone", [](PresetRecord&) {}));
  ASSERT_TRUE(transmit_.Save("Gone", [](PresetRecord&) {}));
  // Delete matches without regard to case and only within its own kind.
  EXPECT_TRUE(receive_.Delete("gone"));
  EXPECT_FALSE(receive_.Find("Gone"));
  EXPECT_TRUE(transmit_.Find("Gone"));
  EXPECT_FALSE(receive_.Delete("Gone"));
  EXPECT_FALSE(receive_.Delete(""));
}

TEST_F(PresetBookTest, EveryStartHasAnOwnDefaultOfEachKind) {
  AddDelivered("DEFAULT", kReceivePresets, 1);
  ASSERT_TRUE(EnsureDefaultPresets(table_).ok());
  const auto rx = receive_.Find("DEFAULT");
  const auto tx = transmit_.Find("DEFAULT");
  ASSERT_TRUE(rx && tx);
  EXPECT_EQ(rx->userRecord, 1);
  // The delivered DEFAULT is turned into the operator's own record, which makes it changeable.
  EXPECT_EQ(rx->agc, 1);  // a delivered DEFAULT keeps its settings
  EXPECT_EQ(tx->userRecord, 1);
  EXPECT_TRUE(receive_.CanChange("DEFAULT"));

  // Deleted, it comes back empty at the next start.
  ASSERT_TRUE(receive_.Delete("DEFAULT"));
  // Closing and reopening the table stands for the next start.
  table_.Close();
  ASSERT_TRUE(table_.Open().ok());
  ASSERT_TRUE(EnsureDefaultPresets(table_).ok());
  PresetRecord empty;
  empty.preset = "DEFAULT";
  empty.userRecord = 1;
  // The recreated DEFAULT is a blank record with only its name and userRecord set.
  EXPECT_EQ(receive_.Find("DEFAULT"), empty);
  EXPECT_EQ(receive_.Names().size(), 1u);
}

}  // namespace
}  // namespace sonarch
