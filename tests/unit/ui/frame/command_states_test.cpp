#include "ui/frame/command_states.h"

#include <gtest/gtest.h>

#include <vector>

namespace sonarch {
namespace {

const std::vector<Command> kTools = {Command::HardwareInterface, Command::DspFilenames,
                                     Command::FileRepair,        Command::EmailProgramAuthor,
                                     Command::VisitWebSite,      Command::Diagnostics,
                                     Command::WebUpdates};
const std::vector<Command> kDisplayButtons = {Command::WaveDisplay, Command::ShapeDisplay,
                                              Command::BarDisplay, Command::PowerDisplay,
                                              Command::FreqDisplay};

OpenAudioWindows Open(bool dsp, bool recorder = false, bool cw = false) {
  OpenAudioWindows open;
  open.dsp = dsp;
  open.recorder = recorder;
  open.cw = cw;
  return open;
}

void ExpectEnabled(const CommandStates& states, const std::vector<Command>& commands,
                   bool enabled) {
  for (Command command : commands) {
    EXPECT_EQ(states.Enabled(command), enabled) << FieldName(command);
  }
}

void ExpectVisible(const CommandStates& states, const std::vector<Command>& commands,
                   bool visible) {
  for (Command command : commands) {
    EXPECT_EQ(states.Visible(command), visible) << FieldName(command);
  }
}

TEST(CommandStates, IdleStateHidesTheDisplayButtonsAndShowsTheAudioButtons) {
  const CommandStates states;
  ExpectVisible(states, kDisplayButtons, false);
  ExpectVisible(states, {Command::NoDisplay, Command::Minus, Command::Plus}, false);
  ExpectVisible(states,
                {Command::DspCtrl, Command::RecordCtrl, Command::CwCtrl, Command::WizardCtrl,
                 Command::LogBook, Command::Help, Command::Kill},
                true);
  EXPECT_TRUE(states.Enabled(Command::CwCtrl));
  ExpectEnabled(states, kTools, true);
  ExpectEnabled(states, {Command::DspCtrl, Command::Dvk, Command::DtmfSend}, true);
}

TEST(CommandStates, DspOpenedAndClosed) {
  CommandStates states;
  states.DspOpened(false);
  ExpectEnabled(states, {Command::DspCtrl, Command::Dvk}, false);
  ExpectEnabled(states, kTools, false);
  EXPECT_TRUE(states.Enabled(Command::DtmfSend));
  EXPECT_TRUE(states.Enabled(Command::RecordCtrl));
  ExpectVisible(states, kDisplayButtons, true);
  EXPECT_TRUE(states.Visible(Command::NoDisplay));
  EXPECT_FALSE(states.Visible(Command::Minus));

  states.DspClosed({});
  ExpectEnabled(
      states,
      {Command::DspCtrl, Command::CwCtrl, Command::RecordCtrl, Command::WizardCtrl, Command::Dvk},
      true);
  ExpectEnabled(states, kTools, true);
  ExpectVisible(states, kDisplayButtons, false);
  ExpectVisible(states, {Command::NoDisplay, Command::Minus, Command::Plus}, false);
  EXPECT_TRUE(states.Visible(Command::CwCtrl));
}

TEST(CommandStates, DspOpenedInFileInputModeAlsoStopsTheDtmfSender) {
  CommandStates states;
  states.DspOpened(true);
  EXPECT_FALSE(states.Enabled(Command::DtmfSend));
}

TEST(CommandStates, ClosingOneAudioWindowKeepsTheToolsOffWhileAnotherRuns) {
  CommandStates states;
  states.DspOpened(false);
  states.RecorderOpened();
  states.DspClosed(Open(false, true));
  ExpectEnabled(states, kTools, false);
  EXPECT_FALSE(states.Enabled(Command::Dvk));
  states.RecorderClosed({});
  ExpectEnabled(states, kTools, true);
  EXPECT_TRUE(states.Enabled(Command::Dvk));
}

TEST(CommandStates, CwOpenedAndClosed) {
  CommandStates states;
  states.CwOpened(false);
  ExpectEnabled(states, {Command::CwCtrl, Command::Dvk, Command::DtmfSend}, false);
  ExpectEnabled(states, kTools, false);
  EXPECT_TRUE(states.Enabled(Command::WizardCtrl));
  states.CwClosed({});
  ExpectEnabled(
      states,
      {Command::DspCtrl, Command::CwCtrl, Command::RecordCtrl, Command::WizardCtrl, Command::Dvk},
      true);
  ExpectEnabled(states, kTools, true);

  CommandStates fileInput;
  fileInput.CwOpened(true);
  EXPECT_FALSE(fileInput.Enabled(Command::WizardCtrl));
}

TEST(CommandStates, WizardClosedEnablesOnlyTheButtonsOfClosedWindows) {
  CommandStates states;
  states.DspOpened(false);
  states.WizardOpened();
  ExpectEnabled(states,
                {Command::DspCtrl, Command::RecordCtrl, Command::CwCtrl, Command::WizardCtrl,
                 Command::Dvk, Command::DtmfSend},
                false);
  states.WizardClosed(Open(true));
  EXPECT_FALSE(states.Enabled(Command::DspCtrl));
  ExpectEnabled(states, {Command::RecordCtrl, Command::CwCtrl, Command::WizardCtrl}, true);
  ExpectEnabled(states, kTools, false);
}

TEST(CommandStates, FileInputRunningLocksTheAudioWindowsAndTheFileTools) {
  CommandStates states;
  states.FileInputRuns();
  ExpectEnabled(
      states,
      {Command::DspCtrl, Command::RecordCtrl, Command::CwCtrl, Command::WizardCtrl,
       Command::HardwareInterface, Command::DspFilenames, Command::Dvk, Command::DtmfSend},
      false);
  EXPECT_TRUE(states.Enabled(Command::Diagnostics));
}

TEST(CommandStates, FileStateWaitsForEveryPlaybackToEnd) {
  CommandStates states;
  const OpenAudioWindows dsp = Open(true);
  PlaybackActivity dtmfSending;
  dtmfSending.dtmfSend = true;
  EXPECT_FALSE(states.FileStateChanged(dsp, dtmfSending, false));
  ExpectEnabled(states,
                {Command::DspCtrl, Command::RecordCtrl, Command::WizardCtrl, Command::DtmfSend,
                 Command::FileRepair},
                false);

  EXPECT_FALSE(states.FileStateChanged(dsp, {}, false)) << "the DSP window still needs the timer";
  EXPECT_FALSE(states.Enabled(Command::DspCtrl));
  ExpectEnabled(
      states, {Command::RecordCtrl, Command::CwCtrl, Command::WizardCtrl, Command::DtmfSend}, true);
  EXPECT_FALSE(states.Enabled(Command::FileRepair));

  EXPECT_TRUE(states.FileStateChanged({}, {}, true));
  EXPECT_FALSE(states.Enabled(Command::WizardCtrl)) << "file input holds the sound card";
  EXPECT_TRUE(states.Enabled(Command::FileRepair));

  (void)states.FileStateChanged(Open(false, false, true), {}, false);
  EXPECT_FALSE(states.Enabled(Command::DtmfSend));
}

TEST(CommandStates, DisplaysFollowTheOpenOne) {
  CommandStates states;
  states.DspOpened(false);
  states.DisplaysChanged(kVerticalFrequencyDisplay);
  EXPECT_FALSE(states.Enabled(Command::FreqDisplay));
  ExpectEnabled(states, {Command::WaveDisplay, Command::BarDisplay, Command::NoDisplay}, true);
  ExpectVisible(states, {Command::Minus, Command::Plus}, true);

  states.SizeRequested();
  ExpectEnabled(states, {Command::Minus, Command::Plus}, false);
  states.DisplayResized();
  ExpectEnabled(states, {Command::Minus, Command::Plus}, true);

  states.DisplaysChanged(kNoDisplay);
  EXPECT_FALSE(states.Enabled(Command::NoDisplay));
  ExpectVisible(states, {Command::Minus, Command::Plus}, false);
  ExpectEnabled(states, kDisplayButtons, true);
}

}  // namespace
}  // namespace sonarch
