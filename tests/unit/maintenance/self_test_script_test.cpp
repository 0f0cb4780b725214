#include "maintenance/self_test_script.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "data/data_test_support.h"
#include "data/startup/error_catalogue.h"
#include "data/startup/preserved_settings.h"
#include "maintenance/program_runner.h"

namespace sonarch {
namespace {

void Touch(const std::filesystem::path& file) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << "table";
}

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

size_t Count(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

struct Fixture {
  Fixture() : messages(sink), settings(folder.path() / "SETTINGS.INI", "Preserved", messages) {
    EXPECT_TRUE(RegisterPreservedSettings(settings).ok());
  }
  TempFolder folder;
  RecordingSink sink;
  ErrorCatalogue messages;
  SettingsStore settings;
};

TEST(SelfTestScript, TablesSharingAFolderGiveOneLineForIt) {
  Fixture f;
  const std::filesystem::path logFolder = f.folder.path() / "logs";
  Touch(f.folder.path() / "Default Presets.rap");
  Touch(f.folder.path() / "Morse Code.ram");
  Touch(logFolder / "Station.ral");
  ASSERT_TRUE(f.settings.Set(kLogbookFileSetting, (logFolder / "Station.ral").string()).ok());

  const auto folders = TableFolders(f.folder.path(), f.settings);
  const auto data = std::filesystem::canonical(f.folder.path());
  ASSERT_EQ(folders, (std::vector{data / "logs", data}));  // catalogue order: LOG first

  const std::string text = SelfTestScript::Text("/opt/LockProbe32", folders, data / "FileTest.txt");
  EXPECT_EQ(Count(text, "LockProbe32"), 2U);
  EXPECT_EQ(Count(text, "cd -- '" + data.string() + "' &&"), 1U);
  EXPECT_TRUE(text.starts_with("#!/bin/sh\nrm -f -- '" + (data / "FileTest.txt").string() + "'\n"));
}

TEST(SelfTestScript, NoTableFileGivesNoProbeLine) {
  Fixture f;
  EXPECT_TRUE(TableFolders(f.folder.path(), f.settings).empty());
}

// Whatever a folder is called, the shell reads it back as the one word it is.
TEST(SelfTestScript, QuotedNamesReachTheShellUnchanged) {
  for (const std::string name :
       {"plain", "with space", "it's", "$HOME and ${PATH}", "`touch pwned`", "$(rm -rf x)",
        "back\\slash", "-n", "line\nbreak", "'", "''", "semi;colon | pipe & amp > out"}) {
    const auto echoed = RunForOutput({"sh", "-c", "printf %s " + ShellQuoted(name)});
    ASSERT_TRUE(echoed.has_value()) << name;
    EXPECT_EQ(*echoed, name);
  }
}

// The script as written, run over two folders (one with a hostile name):
// each folder gets its own passing report, and nothing else runs.
TEST(SelfTestScript, RunCollectsOnePassingReportPerFolder) {
  Fixture f;
  const std::filesystem::path odd = f.folder.path() / "it's $HOME `touch pwned`";
  Touch(f.folder.path() / "Default Presets.rap");
  Touch(odd / "Station.ral");
  ASSERT_TRUE(f.settings.Set(kLogbookFileSetting, (odd / "Station.ral").string()).ok());
  const auto folders = TableFolders(f.folder.path(), f.settings);
  ASSERT_EQ(folders.size(), 2U);
  ASSERT_TRUE(SelfTestScript::Write(f.folder.path(), SONARCH_LOCKPROBE, folders));

  const auto ran = RunForOutput({(f.folder.path() / "FileTest.sh").string()});
  ASSERT_TRUE(ran.has_value());
  const std::string report = ReadAll(f.folder.path() / "FileTest.txt");
  EXPECT_EQ(Count(report, "\nYour system Passed."), 2U) << report;
  EXPECT_EQ(Count(report, "FAILED!"), 0U);
  for (const auto& folder : folders) EXPECT_EQ(Count(report, "=== " + folder.string() + "\n"), 1U);
  EXPECT_FALSE(std::filesystem::exists(odd / "pwned"));
  EXPECT_FALSE(std::filesystem::exists(odd / "LOCKPROBE.TMP"));

  // A second run starts the report afresh.
  ASSERT_TRUE(RunForOutput({(f.folder.path() / "FileTest.sh").string()}).has_value());
  EXPECT_EQ(Count(ReadAll(f.folder.path() / "FileTest.txt"), "\nYour system Passed."), 2U);
}

}  // namespace
}  // namespace sonarch
