#include <gtest/gtest.h>

#include "data/startup/command_line.h"
#include "data/startup/debug_log.h"
#include "data/startup/error_catalogue.h"
#include "data_test_support.h"

namespace sonarch {
namespace {

TEST(ErrorCatalogueTest, HoldsAll51Entries) {
  const auto entries = ErrorCatalogue::Entries();
  // 44, the transmit time-out (1070), the log book's export and import
  // messages, and the two for a computer without an e-mail program
  ASSERT_EQ(entries.size(), 51u);
  int questions = 0;
  int fatal = 0;
  int logbook = 0;
  for (const ErrorEntry& entry : entries) {
    questions += entry.severity == Severity::kQuestion;
    fatal += entry.severity == Severity::kFatal;
    logbook += entry.number == 1035;
  }
  EXPECT_EQ(questions, 8);  // 5, 9, 35, 1031, 1032, 1050, 1054, 1090
  EXPECT_EQ(fatal, 3);      // 1025, 1026, 1027
  EXPECT_EQ(logbook, 2);
  EXPECT_EQ(ErrorCatalogue::Find(1044), nullptr);
}

struct MessageCase {
  uint16_t number;
  std::string file;
  std::string message;
  Severity severity;
  std::string title;
  std::string text;
};

class ErrorCatalogueShowTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(ErrorCatalogueShowTest, FillsFileAndMessage) {
  RecordingSink sink;
  ErrorCatalogue catalogue(sink);
  const MessageCase& c = GetParam();
  (void)catalogue.Show(c.number, c.file, c.message);
  ASSERT_EQ(sink.shown.size(), 1u);
  EXPECT_EQ(sink.shown[0].severity, c.severity);
  EXPECT_EQ(sink.shown[0].title, c.title);
  EXPECT_EQ(sink.shown[0].text, c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ErrorCatalogueShowTest,
    ::testing::Values(
        MessageCase{1033, "Region 1.rab", "", Severity::kNotice, "Error opening Band Plan file",
                    "Region 1.rab could not be opened!"},
        MessageCase{1056, "CW Q Signals.new", "", Severity::kNotice, "Data Extract Error!",
                    "Error extracting CW Q Signals.new!"},
        MessageCase{1058, "DSPOut.wav", "", Severity::kNotice, "No File Error!",
                    "File (DSPOut.wav) not found!"},
        MessageCase{1037, "", "Device busy", Severity::kNotice, "Cannot initialize sound card",
                    "Device busy - refer to help topic 'Audio Wizard'."},
        MessageCase{1038, "", "22050", Severity::kNotice, "Sample rate not supported",
                    "This sample rate cannot be supported : The next or closest sample rate "
                    "supported 22050 Hz"},
        MessageCase{1046, "%Message", "disk full", Severity::kNotice, "Veltrane Sonarch Error",
                    "disk full"},
        MessageCase{1025, "", "", Severity::kFatal, "Unsupported Operating System",
                    "This software requires a newer version of the Windows operating system to "
                    "operate."},
        MessageCase{1062, "", "", Severity::kNotice, "No Transmit Hardware Interface",
                    "A radio <-> computer hardware interface must be selected. (See help topic "
                    "\"Hardware Interface\".)"}));

TEST(ErrorCatalogueTest, QuestionsReturnTheAnswer) {
  RecordingSink sink;
  ErrorCatalogue catalogue(sink);
  sink.answer = Answer::kNo;
  EXPECT_EQ(catalogue.Show(9), Answer::kNo);
  sink.answer = Answer::kYes;
  EXPECT_EQ(catalogue.Show(35), Answer::kYes);
  EXPECT_EQ(catalogue.Show(22), Answer::kOk);
  EXPECT_EQ(sink.shown[0].title, "Confirm Delete");
}

TEST(CommandLineTest, SplitsAtBlanksWithQuotedTokens) {
  const CommandLine line = CommandLine::Parse(
      R"(  /restart "/Upgrade=My Log.ral"  "say ""hi"" /Restart" /DebugDump= x"y z")");
  EXPECT_EQ(line.Tokens(),
            (std::vector<std::string>{"/restart", "/Upgrade=My Log.ral", "say \"hi\" /Restart",
                                      "/DebugDump=", "xy z"}));
  EXPECT_TRUE(line.HasSwitch("/Restart"));
  EXPECT_FALSE(line.HasSwitch("/RestartRepair"));
  EXPECT_EQ(line.SwitchValue("/upgrade=", "none"), "My Log.ral");
  EXPECT_EQ(line.SwitchValue("/DebugDump=", "Debug.txt"), "Debug.txt");
  EXPECT_EQ(line.SwitchValue("/StopLog=", "default"), "default");

  // "/Restart" inside a quoted token with other text is not the switch.
  EXPECT_FALSE(CommandLine::Parse(R"("/Restart now")").HasSwitch("/Restart"));
}

TEST(DebugLogTest, DefaultsAndSwitches) {
  TempFolder folder;
  const auto base = folder.path() / "radio";
  DebugLog plain(base);
  plain.Configure(CommandLine(), false);
  EXPECT_FALSE(plain.flags().debugMessages);  // no debugger attached
  EXPECT_TRUE(plain.flags().logStops);
  EXPECT_FALSE(plain.flags().logSql);
  EXPECT_EQ(plain.file(LogKind::kSql), folder.File("radio SQL.log"));
  EXPECT_FALSE(plain.dumpFile());

  DebugLog log(base);
  log.Configure(CommandLine({"/logsql", "/IgnoreStops", "/StopLog=stops.txt", "/DebugDump+"}),
                true);
  EXPECT_TRUE(log.flags().logSql);
  EXPECT_TRUE(log.flags().ignoreStops);
  EXPECT_TRUE(log.flags().debugMessages);
  EXPECT_EQ(log.file(LogKind::kStops), "stops.txt");
  EXPECT_EQ(log.file(LogKind::kAsserts), folder.File("radio Asserts.log"));
  EXPECT_EQ(log.dumpFile(), folder.path() / "Debug.txt");
  EXPECT_TRUE(log.longDump());

  DebugLog named(base);
  named.Configure(CommandLine({"/DebugDump=state.txt"}), false);
  EXPECT_EQ(named.dumpFile(), "state.txt");
  EXPECT_FALSE(named.longDump());

  ASSERT_TRUE(plain.Write(LogKind::kMessages, "old").ok());
  ASSERT_TRUE(plain.StartLogs().ok());
  EXPECT_EQ(std::filesystem::file_size(plain.file(LogKind::kMessages)), 0u);
  EXPECT_TRUE(std::filesystem::exists(plain.file(LogKind::kStops)));
}

}  // namespace
}  // namespace sonarch
