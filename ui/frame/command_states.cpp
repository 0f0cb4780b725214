#include "ui/frame/command_states.h"

namespace sonarch {
namespace {

constexpr std::initializer_list<Command> kDisplayButtons = {
    Command::WaveDisplay, Command::ShapeDisplay, Command::BarDisplay, Command::PowerDisplay,
    Command::FreqDisplay};
constexpr std::initializer_list<Command> kAudioWindows = {Command::DspCtrl, Command::RecordCtrl,
                                                          Command::CwCtrl, Command::WizardCtrl};

}  // namespace

CommandStates::CommandStates() {
  Show(kDisplayButtons, false);
  Show({Command::NoDisplay, Command::Minus, Command::Plus}, false);
}

void CommandStates::Enable(std::initializer_list<Command> commands, bool enabled) {
  for (Command command : commands) state_[Index(command)].enabled = enabled;
}

void CommandStates::Show(std::initializer_list<Command> commands, bool visible) {
  for (Command command : commands) state_[Index(command)].visible = visible;
}

void CommandStates::EnableTools(bool enabled) {
  Enable({Command::HardwareInterface, Command::DspFilenames, Command::FileRepair,
          Command::EmailProgramAuthor, Command::VisitWebSite, Command::Diagnostics,
          Command::WebUpdates},
         enabled);
}

void CommandStates::DspOpened(bool fileInputMode) {
  Enable({Command::DspCtrl, Command::Dvk}, false);
  EnableTools(false);
  if (fileInputMode) Enable({Command::DtmfSend}, false);
  Show(kDisplayButtons, true);
  Show({Command::NoDisplay}, true);
}

void CommandStates::AudioWindowClosed(const OpenAudioWindows& open) {
  Enable(kAudioWindows, true);
  if (!open.Any()) {
    EnableTools(true);
    Enable({Command::Dvk}, true);
  }
}

void CommandStates::DspClosed(const OpenAudioWindows& open) {
  AudioWindowClosed(open);
  Show(kDisplayButtons, false);
  Show({Command::NoDisplay, Command::Minus, Command::Plus}, false);
}

void CommandStates::CwOpened(bool fileInputMode) {
  Enable({Command::CwCtrl, Command::Dvk, Command::DtmfSend}, false);
  EnableTools(false);
  if (fileInputMode) Enable({Command::WizardCtrl}, false);
}

void CommandStates::CwClosed(const OpenAudioWindows& open) {
  AudioWindowClosed(open);
}

void CommandStates::RecorderOpened() {
  Enable({Command::RecordCtrl, Command::Dvk, Command::DtmfSend}, false);
  EnableTools(false);
}

void CommandStates::RecorderClosed(const OpenAudioWindows& open) {
  AudioWindowClosed(open);
}

void CommandStates::FileInputRuns() {
  Enable(kAudioWindows, false);
  Enable({Command::HardwareInterface, Command::DspFilenames, Command::Dvk, Command::DtmfSend},
         false);
}

void CommandStates::WizardOpened() {
  Enable(kAudioWindows, false);
  EnableTools(false);
  Enable({Command::Dvk, Command::DtmfSend}, false);
}

void CommandStates::WizardClosed(const OpenAudioWindows& open) {
  Enable({Command::DspCtrl}, !open.dsp);
  Enable({Command::RecordCtrl}, !open.recorder);
  Enable({Command::CwCtrl}, !open.cw);
  Enable({Command::WizardCtrl}, true);
  if (!open.Any()) {
    EnableTools(true);
    Enable({Command::Dvk}, true);
  }
}

bool CommandStates::FileStateChanged(const OpenAudioWindows& open, const PlaybackActivity& activity,
                                     bool fileInputMode) {
  Enable({Command::DspCtrl, Command::RecordCtrl, Command::CwCtrl, Command::HardwareInterface,
          Command::DspFilenames, Command::FileRepair, Command::WizardCtrl, Command::Dvk,
          Command::DtmfSend},
         false);
  if (activity.Any()) return false;
  Enable({Command::DspCtrl}, !open.dsp);
  Enable({Command::RecordCtrl}, !open.recorder);
  Enable({Command::CwCtrl}, !open.cw);
  const bool none = !open.Any();
  Enable({Command::HardwareInterface, Command::DspFilenames, Command::FileRepair, Command::Dvk},
         none);
  Enable({Command::DtmfSend}, !open.cw && !open.recorder);
  Enable({Command::WizardCtrl}, !fileInputMode);
  return !open.dsp && !open.recorder;
}

void CommandStates::DisplaysChanged(DisplayCode open) {
  const bool any = open >= kBarDisplay && open <= kPowerDisplay;
  for (Command button : kDisplayButtons) {
    Enable({button}, !any || button != DisplayButton(open));
  }
  Enable({Command::NoDisplay}, any);
  Enable({Command::Minus, Command::Plus}, any);
  Show({Command::Minus, Command::Plus}, any);
}

void CommandStates::SizeRequested() {
  Enable({Command::Minus, Command::Plus}, false);
}

void CommandStates::DisplayResized() {
  Enable({Command::Minus, Command::Plus}, true);
}

}  // namespace sonarch
