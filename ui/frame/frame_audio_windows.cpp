/*
 * Opens the frame's audio windows and the audio wizard, and handles the numbered events those
 * windows post once they are open. While the engine is stopped, an audio window opens only after
 * the stored settings are copied into the engine and the set-up passes its test. A failed test
 * posts kEventAudioSetupNeeded, which shows a message and triggers the wizard. The On...Opened
 * handlers start the engine or keyer and then the idle callback, while OnWizardClosed and
 * OnEngineError reopen streams or close client windows. Engine state is read and written only
 * through the locked handle from engine.Edit(), each one held within a short block.
 */
#include <QApplication>

#include "data/startup/preserved_settings.h"
#include "engine/engine_events.h"
#include "settings/engine_settings_keys.h"
#include "ui/common/help_window.h"
#include "ui/common/numbered_event.h"
#include "ui/common/window_events.h"
#include "ui/cw/cw_control_window.h"
#include "ui/dsp/dsp_control_window.h"
#include "ui/frame/dsp_info_message.h"
#include "ui/frame/main_frame.h"
#include "ui/record/record_ctrl_window.h"
#include "ui/sending/dtmf_send_window.h"
#include "ui/sending/dvk_setup_window.h"
#include "ui/speech/speech_control_window.h"
#include "ui/wizard/audio_wizard.h"

namespace sonarch {

namespace {
// Message numbers passed to context_.messages.Show.
constexpr uint16_t kAudioSetupMissing = 1036;
constexpr uint16_t kInputFileActive = 1039;
constexpr uint16_t kInputFileActiveCw = 1040;

// Maps a command to the client slot its window fills, so a second copy is refused. Any command not
// listed, DtmfSend included, maps to DtmfSend.
Client ClientOf(Command command) {
  switch (command) {
    case Command::DspCtrl:
      return Client::DspControl;
    case Command::RecordCtrl:
      return Client::Recorder;
    case Command::CwCtrl:
      return Client::CwControl;
    case Command::Dvk:
      return Client::DvkAudition;
    default:
      return Client::DtmfSend;
  }
}
}  // namespace

// The settings the engine runs with, copied from the store before each start
// so that whatever the wizard or the file-name window stored applies.
void MainFrame::CopySettingsToEngine() {
  // Loads the stored settings, then sets both detector kinds. A stored value that
  // ParseDetectorKind cannot read falls back to the classic detector.
  auto locked = context_.engine.Edit();
  LoadEngineSettings(context_.settings, locked);
  locked.Settings().dtmfDetector = ParseDetectorKind(context_.settings.Get(kDtmfDetectorSetting))
                                       .value_or(DetectorKind::kClassic);
  locked.Settings().ctcssDetector = ParseDetectorKind(context_.settings.Get(kCtcssDetectorSetting))
                                        .value_or(DetectorKind::kClassic);
}

AudioSetup MainFrame::CurrentAudioSetup() const {
  AudioSetup setup;
  {
    auto locked = context_.engine.Edit();
    // Only fileInputMode comes from the engine, and the lock is dropped before the settings are
    // read.
    setup.fileInputMode = locked->fileInputMode != 0;
  }
  setup.audioSetupDone = audioSetupDone_;
  setup.inputLevel = context_.settings.Get(kInputLevelSetting);
  setup.mixer = context_.settings.Get(kMixerSetting);
  setup.mixerLine = context_.settings.Get(kMixerLineSetting);
  return setup;
}

// Settings are copied first so that rateWorks tests the stored sample rate. The two lambdas run
// only if the earlier checks pass.
bool MainFrame::AudioSetupValid() {
  CopySettingsToEngine();
  AudioEngine& engine = context_.engine;
  const AudioSetup setup = CurrentAudioSetup();
  return sonarch::AudioSetupValid(
      setup,
      [&engine, &setup] {
        auto locked = engine.Edit();
        return locked.Mixer().ListInputLines(setup.mixer);
      },
      [&engine] { return engine.TestSampleRate(engine.Edit().Settings().sampleRate); });
}

// Does nothing if the command's client slot is already filled. The set-up test runs only while the
// engine is stopped. The playback tools fail it at once without a level, mixer and line.
void MainFrame::OpenAudioWindow(Command command) {
  if (context_.windows.clients().IsFilled(ClientOf(command))) return;
  if (!context_.engine.Running()) {
    const bool playbackTool = command == Command::Dvk || command == Command::DtmfSend;
    if ((playbackTool && !PlaybackSetupPresent(CurrentAudioSetup())) || !AudioSetupValid()) {
      PostNumberedEvent(this, kEventAudioSetupNeeded);
      return;
    }
  }
  if (command == Command::Dvk || command == Command::DtmfSend) {
    OpenPlaybackTool(command);
    return;
  }
  // The override cursor covers window construction. Override cursors stack, so every branch below
  // restores it before returning.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (command == Command::RecordCtrl) {
    OpenRecorder();
    QApplication::restoreOverrideCursor();
    return;
  }
  if (command == Command::CwCtrl) {
    auto* window = new CwControlWindow(context_, centralWidget());
    window->show();
    window->raise();
    CentreChildren();
    QApplication::restoreOverrideCursor();
    return;
  }
  // The DSP window deletes itself when closed, and its help requests open the help window. The
  // speech window below is created but not shown here.
  auto* window = new DspControlWindow(context_, centralWidget());
  window->SetTransmitControl(&transmit_);
  window->setAttribute(Qt::WA_DeleteOnClose);
  connect(window, &DspControlWindow::helpRequested, this,
          [](const QString& keyword) { HelpWindow::ShowTopic(keyword.toStdString()); });
  window->show();
  window->raise();
  // The speech window waits hidden on the same place for transmit mode.
  auto* speech = new SpeechControlWindow(context_, transmit_, centralWidget());
  connect(speech, &SpeechControlWindow::helpRequested, this,
          [](const QString& keyword) { HelpWindow::ShowTopic(keyword.toStdString()); });
  CentreChildren();
  QApplication::restoreOverrideCursor();
}

void MainFrame::OpenRecorder() {
  auto* window = new RecordCtrlWindow(context_, centralWidget());
  window->SetTransmitControl(&transmit_);
  connect(window, &RecordCtrlWindow::helpRequested, this,
          [](const QString& keyword) { HelpWindow::ShowTopic(keyword.toStdString()); });
  connect(window, &RecordCtrlWindow::statusNote, this, &MainFrame::NoteOnStatusBar);
  window->show();
  window->raise();
  CentreChildren();
}

// A new DTMF sender is made on each request. The voice keyer set-up is kept in dvkSetup_ and
// reused, so asking again only brings it forward.
void MainFrame::OpenPlaybackTool(Command command) {
  QWidget* window = nullptr;
  if (command == Command::DtmfSend) {
    window = new DtmfSendWindow(context_, clips_, this);
  } else if (dvkSetup_) {
    window = dvkSetup_;
  } else {
    window = dvkSetup_ = new DvkSetupWindow(context_, clips_, this);
  }
  window->show();
  window->raise();
  window->activateWindow();
}

// kEventAudioSetupNeeded: the wizard must run before any audio window can.
void MainFrame::OnAudioSetupNeeded() {
  (void)context_.messages.Show(kAudioSetupMissing);
  // The wizard is started through its action, queued so that it runs from the event loop after
  // this handler returns.
  QMetaObject::invokeMethod(actions_[Command::WizardCtrl], &QAction::trigger, Qt::QueuedConnection);
}

void MainFrame::OpenWizard() {
  // A registered WizardCheck client blocks a second wizard. Each new wizard is a top-level window
  // that deletes itself when closed.
  if (context_.windows.clients().IsFilled(Client::WizardCheck)) return;
  auto* wizard = new AudioWizard(context_, this);
  wizard->setWindowFlag(Qt::Window);
  wizard->setAttribute(Qt::WA_DeleteOnClose);
  wizard->show();
}

void MainFrame::ShowDspInfo() {
  update();
  // exec blocks until the hint closes. A ticked box stores 1, and OnDspOpened shows the hint only
  // while that setting is 0.
  DspInfoMessage info(this);
  info.exec();
  if (info.DontShowAgain()) context_.Store(kNoDspInfoMsgSetting, int64_t{1});
}

// kEventDspOpened: the commands have changed; start the engine for the DSP window.
void MainFrame::OnDspOpened() {
  // Command states are updated before the engine starts.
  states_.DspOpened(FileInputMode());
  ApplyCommandStates();
  CentreChildren();
  if (context_.settings.Get(kNoDspInfoMsgSetting) == 0) ShowDspInfo();
  CopySettingsToEngine();
  AudioEngine& engine = context_.engine;
  // If the engine cannot start, the DSP window is closed, the engine is shut down and nothing
  // further runs.
  if (!engine.InitEngine()) {
    if (QWidget* dsp = context_.windows.Window(Client::DspControl)) dsp->close();
    engine.ShutdownEngine();
    return;
  }
  const auto remembered = context_.settings.Get(kDisplayWindowSetting);
  // Only a remembered code from kBarDisplay through kPowerDisplay reopens a display; any other
  // stored value opens none.
  if (remembered >= kBarDisplay && remembered <= kPowerDisplay) {
    OpenDisplay(static_cast<DisplayCode>(remembered));
  }
  QCoreApplication::processEvents();
  // In file-input mode the wizard is blocked and a message is shown, and the idle callback is not
  // started here.
  if (FileInputMode()) {
    states_.WizardBlocked();
    ApplyCommandStates();
    (void)context_.messages.Show(kInputFileActive);
  } else {
    idle_.Start();
  }
}

// kEventRecorderOpened: the recording window runs the engine suspended until it starts.
void MainFrame::OnRecorderOpened() {
  openDisplayCode_ = kNoDisplay;
  states_.RecorderOpened();
  ApplyCommandStates();
  CopySettingsToEngine();
  AudioEngine& engine = context_.engine;
  {
    auto locked = engine.Edit();
    // The engine starts in the running state and is set to suspended once it is up, so recording
    // waits for the recorder.
    locked->suspendState = SuspendState::kRunning;
  }
  if (!engine.InitEngine()) {
    if (QWidget* recorder = context_.windows.Window(Client::Recorder)) recorder->close();
    engine.ShutdownEngine();
    return;
  }
  {
    auto locked = engine.Edit();
    locked->suspendState = SuspendState::kSuspended;
  }
  engine.ApplyAudioRouting();
  idle_.Start();
}

// kEventCwOpened: the CW display takes the display's place and the keyer starts; a
// window whose keyer cannot start closes again, and its closing says why.
void MainFrame::OnCwOpened() {
  SetDisplayWindow(kCwDisplay);
  const bool fileInput = FileInputMode();
  states_.CwOpened(fileInput);
  if (fileInput) (void)context_.messages.Show(kInputFileActiveCw);
  auto* cw = qobject_cast<CwControlWindow*>(context_.windows.Window(Client::CwControl));
  // If no CW window is registered, nothing more happens. A keyer that fails to start closes the
  // window, and neither routing nor the idle callback is started.
  if (cw == nullptr) return;
  if (!cw->StartKeyer()) {
    cw->close();
    return;
  }
  context_.engine.ApplyAudioRouting();
  idle_.Start();
}

// kEventWizardClosed: the wizard may have changed the card or the rate; the running audio
// windows get their streams reopened.
void MainFrame::OnWizardClosed() {
  const OpenAudioWindows open = OpenWindows();
  AudioEngine& engine = context_.engine;
  bool restarting = false;
  {
    auto locked = engine.Edit();
    restarting = locked->restarting != 0;
  }
  // Nothing is reopened when no audio window is open, a restart is already under way, or the
  // engine is stopped.
  if (!open.Any() || restarting || !engine.Running()) return;
  CopySettingsToEngine();
  SuspendState suspend = SuspendState::kRunning;
  // With the recorder open, its suspend state is saved and set to running for StartStreams, then
  // restored whatever the result.
  if (open.recorder) {
    auto locked = engine.Edit();
    suspend = locked->suspendState;
    locked->suspendState = SuspendState::kRunning;
  }
  const bool restarted = engine.StartStreams(StreamStart::kReopen);
  if (open.recorder) {
    auto locked = engine.Edit();
    locked->suspendState = suspend;
  }
  // If the streams fail to reopen, the recorder is closed when it was open. Otherwise whichever of
  // the DSP and recorder slots has a window is closed.
  if (restarted) return;
  if (open.recorder) {
    context_.windows.Window(Client::Recorder)->close();
  } else {
    for (Client client : {Client::DspControl, Client::Recorder}) {
      if (QWidget* window = context_.windows.Window(client)) window->close();
    }
  }
}

// kEventEngineError: an engine error was recorded; every client window closes, and the
// engine's shut-down in the closing window shows the error box.
void MainFrame::OnEngineError() {
  WindowRegistry& windows = context_.windows;
  // Covers every client except the main frame. CloseAndWait gets each window together with a check
  // that its client slot has emptied.
  for (int i = 0; i < kClientCount; ++i) {
    const auto client = static_cast<Client>(i);
    if (client == Client::MainFrame) continue;
    CloseAndWait(windows.Window(client),
                 [&windows, client] { return !windows.clients().IsFilled(client); });
  }
}

}  // namespace sonarch
