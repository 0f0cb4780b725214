#include "data/startup/startup_sequence.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "data/catalogue/table_catalogue.h"
#include "data/startup/preserved_settings.h"
#include "data/upgrade/shipped_container.h"
#include "data_test_support.h"

namespace sonarch {
namespace {

// Records the window steps; the main window does what the frame's opening
// does.
class FakeWindows final : public StartupWindows {
 public:
  void ShowProgress(std::string_view text) override {
    calls.push_back("progress " + std::string(text));
  }
  void CloseProgress() override { calls.push_back("close progress"); }
  void CreateDisplayTools() override { calls.push_back("display tools"); }
  bool ReserveEngineMemory() override {
    calls.push_back("reserve");
    return memory;
  }
  void ReleaseEngineMemory() override { calls.push_back("release"); }
  bool BringForward(pid_t other) override {
    calls.push_back("bring forward");
    forwardedTo = other;
    return broughtForward;
  }
  bool RunMainWindow() override {
    calls.push_back("main window");
    if (mainWindow) mainWindow();
    return opened;
  }

  std::vector<std::string> calls;
  bool memory = true;
  bool broughtForward = true;
  bool opened = true;
  pid_t forwardedTo = 0;
  std::function<void()> mainWindow;
};

std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class StartupSequenceTest : public ::testing::Test {
 protected:
  void TearDown() override { std::filesystem::current_path(previous_); }

  StartupOptions Options(std::vector<std::string> switches = {}, std::string program = "radio") {
    return {CommandLine(std::move(switches)),
            "/opt/sonarch/bin/" + program,
            folder_.path() / "data",
            {},
            ShippedContainer()};
  }

  std::filesystem::path previous_ = std::filesystem::current_path();
  TempFolder folder_;
  RecordingSink sink_;
  FakeWindows windows_;
};

TEST_F(StartupSequenceTest, RunsTheStepsAndWritesChangedSettingsAtTheEnd) {
  StartupSequence sequence(Options(), windows_, sink_);
  windows_.mainWindow = [&] {
    EXPECT_EQ(std::filesystem::current_path(), folder_.path() / "data");
    ASSERT_TRUE(sequence.LoadSettings().ok());
    ASSERT_TRUE(sequence.PrepareDataFiles().ok());
    EXPECT_EQ(sequence.settings().Get(kMixerLineSetting), "Line-In");
    ASSERT_TRUE(sequence.settings().Set(kCwCharSpeedSetting, int64_t{22}).ok());
    DataTable& presets = sequence.table("PRE");
    ASSERT_TRUE(presets.Open().ok());
    EXPECT_GT(presets.Count(), 0);
  };
  EXPECT_EQ(sequence.Run(), StartupSequence::Outcome::kCompleted);
  EXPECT_EQ(windows_.calls, (std::vector<std::string>{"progress Initializing...", "display tools",
                                                      "reserve", "main window", "release"}));
  EXPECT_TRUE(sink_.shown.empty());
  std::ifstream settings(folder_.path() / "data" / "SETTINGS.INI");
  std::string text((std::istreambuf_iterator<char>(settings)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "[Preserved]\nCWCharSpeed=22\n");
  EXPECT_TRUE(std::filesystem::exists(folder_.path() / "data" / "ctcss.tmp"));
  EXPECT_TRUE(std::filesystem::exists(folder_.path() / "data" / "Morse Code.ram"));
  EXPECT_TRUE(std::filesystem::exists(folder_.path() / "data" / "radio Stops.log"));
}

TEST_F(StartupSequenceTest, ProgramNameIsCheckedWithoutRegardToCase) {
  StartupSequence renamed(Options({}, "Radio.EXE"), windows_, sink_);
  EXPECT_EQ(renamed.Run(), StartupSequence::Outcome::kCompleted);

  RecordingSink sink;
  FakeWindows windows;
  StartupSequence wrong(Options({}, "radio2"), windows, sink);
  EXPECT_EQ(wrong.Run(), StartupSequence::Outcome::kEnded);
  ASSERT_EQ(sink.shown.size(), 1u);
  EXPECT_EQ(sink.shown[0].title, "Program Initialization Error!");
  EXPECT_TRUE(windows.calls.empty());
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "data" / "radio2 Stops.log"));
}

TEST_F(StartupSequenceTest, SecondInstanceBringsTheFirstForwardAndLeaves) {
  StartupSequence first(Options(), windows_, sink_);
  windows_.mainWindow = [&] {
    std::ofstream(folder_.path() / "data" / "radio Messages.log") << "first instance\n";
    RecordingSink sink;
    FakeWindows windows;
    StartupSequence second(Options({"/LogMessages"}), windows, sink);
    EXPECT_EQ(second.Run(), StartupSequence::Outcome::kOtherInstance);
    EXPECT_EQ(windows.forwardedTo, getpid());
    EXPECT_TRUE(sink.shown.empty());
    EXPECT_EQ(std::filesystem::file_size(folder_.path() / "data" / "radio Messages.log"), 15u);

    FakeWindows hidden;
    hidden.broughtForward = false;
    StartupSequence third(Options(), hidden, sink);
    EXPECT_EQ(third.Run(), StartupSequence::Outcome::kOtherInstance);
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "/opt/sonarch/bin/radio is already running!");

    FakeWindows restarted;
    StartupSequence fourth(Options({"/restart"}), restarted, sink);
    EXPECT_EQ(fourth.Run(), StartupSequence::Outcome::kCompleted);
  };
  EXPECT_EQ(first.Run(), StartupSequence::Outcome::kCompleted);
}

TEST_F(StartupSequenceTest, EngineMemoryFailureEndsTheProgram) {
  windows_.memory = false;
  StartupSequence sequence(Options(), windows_, sink_);
  EXPECT_EQ(sequence.Run(), StartupSequence::Outcome::kEnded);
  EXPECT_EQ(windows_.calls, (std::vector<std::string>{"progress Initializing...", "display tools",
                                                      "reserve", "close progress"}));
  ASSERT_EQ(sink_.shown.size(), 1u);
  EXPECT_EQ(sink_.shown[0].severity, Severity::kFatal);
  EXPECT_EQ(sink_.shown[0].text, "Memory Allocation Error!");
}

// Root writes where permissions forbid it, so the failures here come from
// paths that cannot be files: a folder in the place of a table, a data
// folder under a regular file.
TEST_F(StartupSequenceTest, DataFilesThatCannotBeWrittenAreNamedAndEndTheProgram) {
  std::filesystem::create_directories(folder_.path() / "data" / "ctcss.tmp" / "in the way");
  windows_.opened = false;  // the frame does not open when PrepareDataFiles fails
  StartupSequence sequence(Options(), windows_, sink_);
  windows_.mainWindow = [&] { EXPECT_FALSE(sequence.PrepareDataFiles().ok()); };
  EXPECT_EQ(sequence.Run(), StartupSequence::Outcome::kEnded);
  ASSERT_EQ(sink_.shown.size(), 2u);
  EXPECT_EQ(sink_.shown[0].title, "Data Extract Error!");
  EXPECT_NE(sink_.shown[0].text.find("ctcss.tmp"), std::string::npos) << sink_.shown[0].text;
  EXPECT_NE(sink_.shown[0].text.find("not empty"), std::string::npos) << sink_.shown[0].text;
  EXPECT_EQ(sink_.shown[1].text, "File(s) have not been successfully created!");
  const std::string messages = ReadText(folder_.path() / "data" / "radio Messages.log");
  EXPECT_NE(messages.find("1057 Data Extract Error!: File(s)"), std::string::npos) << messages;
  const std::string stops = ReadText(folder_.path() / "data" / "radio Stops.log");
  EXPECT_NE(stops.find("the data files could not be written"), std::string::npos) << stops;
}

TEST_F(StartupSequenceTest, LogsWhatTheOperatorWasShownAndDumpsTheFilesOnRequest) {
  const std::filesystem::path dump = folder_.path() / "state.txt";
  const std::filesystem::path data = folder_.path() / "data";
  StartupSequence sequence(Options({"/DebugDump+=" + dump.string()}), windows_, sink_);
  windows_.mainWindow = [&] {
    ASSERT_TRUE(sequence.PrepareDataFiles().ok());
    (void)sequence.messages().Show(22);
    (void)sequence.messages().Show(4242);
    (void)sequence.messages().ShowText(Severity::kFatal, "Stop", "cannot go on");
    sequence.debugLog().WriteDriver("JACK: not logged without /LogDrivers");
    ASSERT_TRUE(sequence.table("CTCSS").Open().ok());
  };
  EXPECT_EQ(sequence.Run(), StartupSequence::Outcome::kCompleted);
  const std::string messages = ReadText(data / "radio Messages.log");
  EXPECT_NE(messages.find(" 22 No Data: There is no data to process\n"), std::string::npos);
  EXPECT_EQ(messages.find("JACK"), std::string::npos);
  EXPECT_NE(ReadText(data / "radio Asserts.log").find("Message 4242 is not in the catalogue"),
            std::string::npos);
  EXPECT_NE(ReadText(data / "radio Stops.log").find("Stop: cannot go on"), std::string::npos);
  const std::string state = ReadText(dump);
  EXPECT_NE(state.find("CTCSS\tctcss.tmp\topen\tpresent\t"), std::string::npos) << state;
  EXPECT_NE(state.find(" records"), std::string::npos) << state;

  // Driver diagnostics are logged on request only.
  std::filesystem::current_path(previous_);
  FakeWindows windows;
  StartupSequence drivers(Options({"/LogDrivers"}), windows, sink_);
  windows.mainWindow = [&] { drivers.debugLog().WriteDriver("JACK: server not running"); };
  EXPECT_EQ(drivers.Run(), StartupSequence::Outcome::kCompleted);
  EXPECT_NE(ReadText(data / "radio Messages.log").find("JACK: server not running"),
            std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(data / "Debug.txt"));
}

TEST_F(StartupSequenceTest, AnUnusableDataFolderIsNamedAndEndsTheProgram) {
  std::ofstream(folder_.path() / "data") << "a file, not a folder";
  StartupSequence sequence(Options(), windows_, sink_);
  EXPECT_EQ(sequence.Run(), StartupSequence::Outcome::kEnded);
  ASSERT_EQ(sink_.shown.size(), 1u);
  EXPECT_EQ(sink_.shown[0].title, "Veltrane Sonarch Error");
  EXPECT_NE(sink_.shown[0].text.find((folder_.path() / "data").string()), std::string::npos);
  EXPECT_TRUE(windows_.calls.empty());

  std::filesystem::remove(folder_.path() / "data");
  std::filesystem::create_directories(folder_.path() / "data" / "radio.lck");
  RecordingSink sink;
  StartupSequence locked(Options({"/Restart"}), windows_, sink);
  EXPECT_EQ(locked.Run(), StartupSequence::Outcome::kEnded);
  ASSERT_EQ(sink.shown.size(), 1u);
  EXPECT_NE(sink.shown[0].text.find("radio.lck: Is a directory"), std::string::npos);
  EXPECT_TRUE(windows_.calls.empty());
}

// An installer asks for the container to be written afresh through
// "RADIO.INI"; the delivered presets come back, the operator's stay.
TEST_F(StartupSequenceTest, ARenewedContainerBringsTheDeliveriesAndKeepsTheOperatorsRows) {
  const std::filesystem::path data = folder_.path() / "data";
  auto start = [&](const std::function<void(StartupSequence&)>& inFrame) {
    FakeWindows windows;
    StartupSequence sequence(Options(), windows, sink_);
    windows.mainWindow = [&] {
      ASSERT_TRUE(sequence.LoadSettings().ok());
      ASSERT_TRUE(sequence.PrepareDataFiles().ok());
      inFrame(sequence);
    };
    EXPECT_EQ(sequence.Run(), StartupSequence::Outcome::kCompleted);
    std::filesystem::current_path(previous_);
  };
  Record voice(CatalogueTable("PRE"));
  voice.Set("PRESET", std::string("SSB Voice"));
  start([&](StartupSequence& sequence) {
    DataTable& presets = sequence.table("PRE");
    ASSERT_TRUE(presets.Open().ok());
    presets.Prime();
    presets.Buffer().Set("PRESET", std::string("Mine"));
    ASSERT_TRUE(presets.Insert().ok());
    ASSERT_TRUE(presets.Fetch("KeyPresetSpeechPreset", voice).ok());
    ASSERT_TRUE(presets.Delete().ok());
  });
  EXPECT_FALSE(std::filesystem::exists(data / "Upgrade.log")) << "nothing was upgraded";
  std::ofstream(data / "RADIO.INI", std::ios::app) << "[Install]\nExtract=1\n";

  start([&](StartupSequence& sequence) {
    DataTable& presets = sequence.table("PRE");
    ASSERT_TRUE(presets.Open().ok());
    EXPECT_TRUE(presets.Fetch("KeyPresetSpeechPreset", voice).ok()) << "delivered again";
    Record mine(CatalogueTable("PRE"));
    mine.Set("PRESET", std::string("Mine"));
    ASSERT_TRUE(presets.Fetch("KeyPresetSpeechPreset", mine).ok());
    EXPECT_EQ(presets.Buffer().Integer("USERRECORD"), 1);
  });
  EXPECT_FALSE(std::filesystem::exists(data / "Default Presets.new"));
  EXPECT_NE(ReadText(data / "RADIO.INI").find("Extract=\n"), std::string::npos);
  const std::string log = ReadText(data / "Upgrade.log");
  EXPECT_NE(log.find("Default Presets.rap (file label Presets) imported to version 4"),
            std::string::npos)
      << log;
  EXPECT_TRUE(sink_.shown.empty());

  // The next start begins a new log, and an empty one is not kept.
  start([](StartupSequence&) {});
  EXPECT_FALSE(std::filesystem::exists(data / "Upgrade.log"));
}

TEST_F(StartupSequenceTest, RecoveryStopsAtTheFirstTableThatNamesNoOther) {
  std::vector<std::string_view> checked;
  StartupOptions options = Options();
  options.recoveryCheck = [&](const TableDef& def) {
    checked.push_back(def.prefix);
    return def.prefix != "COMP";
  };
  StartupSequence sequence(std::move(options), windows_, sink_);
  EXPECT_EQ(sequence.Run(), StartupSequence::Outcome::kCompleted);
  EXPECT_EQ(checked, (std::vector<std::string_view>{"LOG", "QUERY", "CITY", "COMP"}));
}

}  // namespace
}  // namespace sonarch
