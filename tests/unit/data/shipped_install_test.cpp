/*
 * Checks the installation of the files the program ships inside a container. It covers extracting
 * the built-in set into a data folder, and how an entry's two flags and create mode decide between
 * keeping, replacing or adding a .new copy beside an existing file. It also covers how a failure
 * stops the loop and which messages report it. Test containers are built with WriteContainer and
 * read back as bytes, the form InstallShippedData takes. The successful runs also expect the
 * RecordingSink to have shown nothing.
 */
#include "data/upgrade/shipped_install.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "data/catalogue/data_table.h"
#include "data/catalogue/table_catalogue.h"
#include "data/upgrade/shipped_container.h"
#include "upgrade_test_support.h"

namespace sonarch {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The bytes of text are copied one for one into the vector a container entry carries.
std::vector<uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

class ShippedInstallTest : public ::testing::Test {
 protected:
  // A container of `entries` as the program would carry it.
  std::vector<uint8_t> Container(const std::vector<ContainerEntry>& entries) {
    // WriteContainer writes to a file, so each container is made in scratch_, apart from the data
    // folder under test, and read back as bytes.
    const fs::path file = scratch_.path() / "RADIO.RAD";
    EXPECT_TRUE(WriteContainer(file, entries, messages_).ok());
    const std::string bytes = ReadText(file);
    return {bytes.begin(), bytes.end()};
  }

  TempFolder folder_;
  TempFolder scratch_;
  RecordingSink sink_;
  ErrorCatalogue messages_{sink_};
};

TEST_F(ShippedInstallTest, TheProgramsContainerInstallsEveryListedFile) {
  ASSERT_TRUE(InstallShippedFiles(folder_.path(), messages_));
  for (const char* name : {"RADIO.RAD", "Morse Code.ram", "Default Presets.rap",
                           "Callsign Prefixes.rai", "CW Abbreviations.rai", "CW Q Signals.rai",
                           "CW Prosigns.txt", "QN Signals.txt", "RST System.txt"}) {
    EXPECT_TRUE(fs::exists(folder_.path() / name)) << name;
  }
  // Extracted once: a second start writes no copies beside the tables.
  ASSERT_TRUE(InstallShippedFiles(folder_.path(), messages_));
  EXPECT_FALSE(fs::exists(folder_.path() / "Morse Code.new"));
  EXPECT_TRUE(sink_.shown.empty());
}

TEST_F(ShippedInstallTest, ExistingFilesAreKeptReplacedOrJoinedByANewCopyAsTheEntrySays) {
  const TableDef& bands = CatalogueTable("BANDS");
  // Region 1.rab is made a layout file of the BANDS table, so the entry that adds a copy meets a
  // real table. Notes.txt carries the same flag but holds plain text.
  ASSERT_TRUE(CreateLayoutFile(scratch_.path() / "plan", {&bands}, 4, messages_).ok());
  const std::string plan = ReadText(scratch_.path() / "plan");
  const std::vector<uint8_t> container =
      Container({{"Kept.txt", false, false, Bytes("delivered")},
                 {"Always.txt", true, false, Bytes("delivered")},
                 {"Region 1.rab", false, true, Bytes(plan)},
                 {"Notes.txt", false, true, Bytes("delivered")}});
  for (const char* name : {"Kept.txt", "Always.txt", "Region 1.rab", "Notes.txt"}) {
    std::ofstream(folder_.path() / name) << "the operator's";
  }

  // Without create mode, the first flag replaces an existing file. The second flag keeps an
  // existing table and writes the delivered one beside it, with .new in place of its extension. An
  // entry with neither flag leaves the existing file alone.
  ASSERT_TRUE(InstallShippedData(folder_.path(), container, false, messages_));
  EXPECT_EQ(ReadText(folder_.path() / "Kept.txt"), "the operator's");
  EXPECT_EQ(ReadText(folder_.path() / "Always.txt"), "delivered");
  EXPECT_EQ(ReadText(folder_.path() / "Region 1.rab"), "the operator's");
  EXPECT_EQ(ReadText(folder_.path() / "Region 1.new"), plan);
  EXPECT_EQ(ReadText(folder_.path() / "Notes.txt"), "delivered") << "not a table: replaced";

  // The extract-once entries are spent; the container in the folder is used
  // from now on, not the program's.
  fs::remove(folder_.path() / "Region 1.new");
  ASSERT_TRUE(InstallShippedData(folder_.path(), container, false, messages_));
  EXPECT_FALSE(fs::exists(folder_.path() / "Region 1.new"));

  // Create mode writes every file afresh.
  ASSERT_TRUE(InstallShippedData(folder_.path(), container, true, messages_));
  EXPECT_EQ(ReadText(folder_.path() / "Kept.txt"), "delivered");
  EXPECT_EQ(ReadText(folder_.path() / "Region 1.rab"), plan);
  EXPECT_FALSE(fs::exists(folder_.path() / "Region 1.new"));
  EXPECT_TRUE(sink_.shown.empty());
}

TEST_F(ShippedInstallTest, FailuresStopTheInstallationWithTheirMessages) {
  const std::vector<uint8_t> garbage = Bytes("no container at all, only some text of some length");
  // Bytes that are no container produce a single message and install nothing.
  EXPECT_FALSE(InstallShippedData(folder_.path(), garbage, true, messages_));
  ASSERT_EQ(sink_.shown.size(), 1u);
  EXPECT_EQ(sink_.shown[0].title, "Data Extract Error!");
  EXPECT_EQ(sink_.shown[0].text, "Error extracting main data file!");

  sink_.shown.clear();
  // A folder under an entry's file name makes writing it fail. The first message names the full
  // path, and the second reports that not every file was created.
  fs::create_directories(folder_.path() / "Blocked.txt" / "in the way");
  const std::vector<uint8_t> container =
      Container({{"Blocked.txt", true, false, Bytes("x")}, {"Later.txt", true, false, Bytes("y")}});
  EXPECT_FALSE(InstallShippedData(folder_.path(), container, true, messages_));
  ASSERT_EQ(sink_.shown.size(), 2u);
  EXPECT_EQ(sink_.shown[0].text,
            "Error extracting " + (folder_.path() / "Blocked.txt").string() + "!");
  EXPECT_EQ(sink_.shown[1].text, "File(s) have not been successfully created!");
  EXPECT_FALSE(fs::exists(folder_.path() / "Later.txt")) << "the loop stops at the failure";
}

// A container names files of the data folder only: a name that is a path is
// refused before anything is written.
TEST_F(ShippedInstallTest, NamesThatArePathsWriteNothingOutsideTheFolder) {
  const fs::path outside = scratch_.path() / "outside.txt";
  // The names are a parent step, an absolute path, a subfolder path, the parent itself and an
  // empty name. Each refusal message repeats the name as given, not joined to the folder.
  const std::vector<std::string> names = {"../escaped.txt", outside.string(), "sub/inner.txt", "..",
                                          ""};
  for (const std::string& name : names) {
    sink_.shown.clear();
    const std::vector<uint8_t> container = Container({{name, true, false, Bytes("x")}});
    EXPECT_FALSE(InstallShippedData(folder_.path(), container, true, messages_)) << name;
    ASSERT_EQ(sink_.shown.size(), 2u) << name;
    EXPECT_EQ(sink_.shown[0].text, "Error extracting " + name + "!");
  }
  // Nothing lands beside the data folder, at the absolute target, or in a created subfolder.
  EXPECT_FALSE(fs::exists(folder_.path().parent_path() / "escaped.txt"));
  EXPECT_FALSE(fs::exists(outside));
  EXPECT_FALSE(fs::exists(folder_.path() / "sub"));
}

}  // namespace
}  // namespace sonarch
