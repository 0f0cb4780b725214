#pragma once

#include <array>
#include <initializer_list>

#include "ui/frame/command.h"

namespace sonarch {

// Which audio windows are open, as the frame's slots say after the event.
struct OpenAudioWindows {
  bool dsp = false;
  bool recorder = false;
  bool cw = false;
  bool wizard = false;

  [[nodiscard]] bool Any() const { return dsp || recorder || cw; }
};

// What keeps the sound card busy with a file or a sender (kEventFileState).
struct PlaybackActivity {
  bool dvkAudition = false;
  bool dvkSend = false;
  bool dtmfSend = false;
  bool recordOn = false;
  bool dspOutputToFile = false;

  [[nodiscard]] bool Any() const {
    return dvkAudition || dvkSend || dtmfSend || recordOn || dspOutputToFile;
  }
};

// Which of the frame's commands are enabled and shown. The frame's events
// switch three groups together: the tools (hardware interface, file names,
// file repair, e-mail through web updates), the audio windows (DSP,
// recording, CW, wizard) and the playback tools (voice keyer, DTMF sender).
class CommandStates {
 public:
  // The idle state: every command enabled, the display and size buttons
  // hidden.
  CommandStates();

  [[nodiscard]] bool Enabled(Command command) const { return state_[Index(command)].enabled; }
  [[nodiscard]] bool Visible(Command command) const { return state_[Index(command)].visible; }

  void DspOpened(bool fileInputMode);                 // kEventDspOpened
  void DspClosed(const OpenAudioWindows& open);       // kEventDspClosed
  void CwOpened(bool fileInputMode);                  // kEventCwOpened
  void CwClosed(const OpenAudioWindows& open);        // kEventCwClosed
  void RecorderOpened();                              // kEventRecorderOpened
  void RecorderClosed(const OpenAudioWindows& open);  // kEventRecorderClosed
  void FileInputRuns();                               // kEventInputStarted
  void WizardOpened();                                // kEventWizardOpened
  void WizardClosed(const OpenAudioWindows& open);    // kEventWizardClosed
  // The DSP window waits for Play in file-input mode: no wizard meanwhile.
  void WizardBlocked() { Enable({Command::WizardCtrl}, false); }
  // kEventFileState. True when the idle callback is to stop.
  bool FileStateChanged(const OpenAudioWindows& open, const PlaybackActivity& activity,
                        bool fileInputMode);

  // kEventDisplayOpened, kEventDisplayClosed and kEventSwitchOrientation: `open` is the code of the
  // open display, 0 for none.
  void DisplaysChanged(DisplayCode open);
  // ?PLUS or ?MINUS pressed: both wait for the display's kEventDisplayResized.
  void SizeRequested();
  void DisplayResized();  // kEventDisplayResized

 private:
  struct State {
    bool enabled = true;
    bool visible = true;
  };
  static int Index(Command command) { return static_cast<int>(command); }
  void Enable(std::initializer_list<Command> commands, bool enabled);
  void Show(std::initializer_list<Command> commands, bool visible);
  void EnableTools(bool enabled);
  // The common end of kEventDspClosed, kEventCwClosed, kEventRecorderClosed.
  void AudioWindowClosed(const OpenAudioWindows& open);

  std::array<State, kCommandCount> state_;
};

}  // namespace sonarch
