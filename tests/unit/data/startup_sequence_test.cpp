#include "data/startup/startup_sequence.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "data/catalogue/table_catalogue.h"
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
  void RunMainWindow() override {
    calls.push_back("main window");
    if (mainWindow) mainWindow();
  }

  std::vector<std::string> calls;
  bool memory = true;
  bool broughtForward = true;
  pid_t forwardedTo = 0;
  std::function<void()> mainWindow;
};

class StartupSequenceTest : public ::testing::Test {
 protected:
  void TearDown() override { std::filesystem::current_path(previous_); }

  StartupOptions Options(std::vector<std::string> switches = {}, std::string program = "radio") {
    return {CommandLine(std::move(switches)),
            "/opt/sonarch/bin/" + program,
            folder_.path() / "data",
            {}};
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
    EXPECT_EQ(sequence.settings().Get<std::string>("MixerLine"), "Line-In");
    ASSERT_TRUE(sequence.settings().Set("CWCharSpeed", int64_t{22}).ok());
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
