// Bypass, pause and play, DSP output to a wave file, transmit and closing.
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>

#include "engine/engine_events.h"
#include "ui/common/window_events.h"
#include "ui/dsp/dsp_control_window.h"
#include "ui/dsp/dsp_output_file.h"

namespace sonarch {

namespace {

// The line monitoring follows a bypass change this late, in hundredths of a second.
constexpr int kBypassTick = 75;
// With each tick adding kBypassTick, the counter reaches this after two timeouts: 0, 75, 150.
constexpr int kBypassDelay = 150;

}  // namespace

// Must run after BuildControls, because the buttons are found by object name.
void DspControlWindow::ConnectTransport() {
  connect(bypass_, &QCheckBox::clicked, this, &DspControlWindow::BypassChanged);
  connect(allowTx_, &QCheckBox::clicked, this, &DspControlWindow::AllowTxChanged);
  connect(dvkRepeat_, &QCheckBox::clicked, this, [this](bool on) {
    locals_.dvkRepeat = on ? 1 : 0;
    Apply();
  });
  connect(findChild<QPushButton*>(QStringLiteral("PAUSE")), &QPushButton::clicked, this,
          &DspControlWindow::Pause);
  connect(findChild<QPushButton*>(QStringLiteral("PLAY")), &QPushButton::clicked, this,
          &DspControlWindow::Play);
  // Entries still being edited are taken in before the switch to transmit.
  connect(findChild<QPushButton*>(QStringLiteral("TX")), &QPushButton::clicked, this, [this] {
    TakePendingEntries();
    transmit_->SetTransmitMode(true);
  });
  // Closing runs Shutdown, which can wait for other windows, so a wait cursor is shown for its
  // length.
  connect(findChild<QPushButton*>(QStringLiteral("KILL")), &QPushButton::clicked, this, [this] {
    TakePendingEntries();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    close();
    QApplication::restoreOverrideCursor();
  });
}

// In file-input mode, while the engine restarts or while the wizard is open, the checkbox is put
// back to the engine's state and nothing changes. Otherwise the lock is released before
// SetSuspend, then the state the engine actually settled on is read back and shown.
void DspControlWindow::BypassChanged() {
  AudioEngine& engine = context_.engine;
  {
    auto locked = engine.Edit();
    const EngineParameters& p = locked.Parameters();
    if (p.fileInputMode || p.restarting || WizardOpen()) {
      bypass_->setChecked(p.suspendState != SuspendState::kRunning);
      return;
    }
  }
  engine.SetSuspend(bypass_->isChecked() ? SuspendState::kSuspended : SuspendState::kRunning);
  SuspendState suspendState = SuspendState::kRunning;
  bool dspOutputToFile = false;
  {
    auto locked = engine.Edit();
    suspendState = locked->suspendState;
    dspOutputToFile = locked->dspOutputToFile != 0;
  }
  bypass_->setChecked(suspendState != SuspendState::kRunning);
  // Restarts the count for BypassTick, which finishes the line routing once the delay has passed.
  bypassTimer_.start();
  bypassCounter_ = 0;
  // Puts back the line routing that the suspension has just changed.
  SetLineMute(suspendState != SuspendState::kRunning);
  // While DSP output goes to a file, the frame is told that the decoder changed.
  if (dspOutputToFile) PostToFrame(kEventDecoderChanged);
}

// Each timeout refreshes the level; a counter of -1 means no bypass change is pending. Trace: 0 →
// 75 returns, 75 → 150 stops the timer, sets -1 and applies the routing for the current state.
void DspControlWindow::BypassTick() {
  ShowLevel();
  if (bypassCounter_ < 0) return;
  bypassCounter_ += kBypassTick;
  if (bypassCounter_ < kBypassDelay) return;
  bypassCounter_ = -1;
  bypassTimer_.stop();
  SuspendState suspendState = SuspendState::kRunning;
  {
    auto locked = context_.engine.Edit();
    suspendState = locked->suspendState;
  }
  // Heard straight through while bypassed, muted while processed.
  SetLineMute(suspendState == SuspendState::kRunning);
}

// The mixer is reached only through the engine lock, held here for the call.
void DspControlWindow::SetLineMute(bool mute) {
  auto locked = context_.engine.Edit();
  locked.Mixer().SetLineInputMute(mute);
}

// In file-input mode the frame is told the input is done; the speaker is then muted, with the lock
// held throughout.
void DspControlWindow::Pause() {
  TakePendingEntries();
  auto locked = context_.engine.Edit();
  if (locked->fileInputMode) PostToFrame(kEventInputDone);
  locked.Mixer().SetSpeakerMute(true);
}

// In file-input mode, play restarts the file: the names are copied again, the files are reset, and
// the display and the frame are told. The speaker is unmuted in every case.
void DspControlWindow::Play() {
  TakePendingEntries();
  AudioEngine& engine = context_.engine;
  bool fileInput = false;
  {
    auto locked = engine.Edit();
    fileInput = locked->fileInputMode != 0;
  }
  if (fileInput) {
    CopyDspFileNames(context_);
    engine.ResetDspFiles();
    // The open display works out its geometry afresh.
    context_.windows.Post(WindowSlot::Display, kEventSized);
    PostToFrame(kEventInputStarted);
  }
  auto locked = engine.Edit();
  locked.Mixer().SetSpeakerMute(false);
}

// If the PTT port cannot be opened, transmit stays off and the checkbox is disabled; Apply runs in
// every case.
void DspControlWindow::AllowTxChanged() {
  locals_.allowTx = allowTx_->isChecked() ? 1 : 0;
  if (!locals_.allowTx) {
    transmit_->ClosePttPort();
  } else if (!transmit_->OpenPttPort()) {
    locals_.allowTx = 0;
    allowTx_->setEnabled(false);
  }
  Apply();
}

// Used on return from transmit mode: bypass, allow-transmit and the record buttons come from the
// engine, DVK repeat from the transmit side; ShowLocals then puts the locals back onto the
// controls.
void DspControlWindow::RefreshFromEngine() {
  {
    auto locked = context_.engine.Edit();
    const EngineParameters& p = locked.Parameters();
    bypass_->setChecked(p.suspendState != SuspendState::kRunning);
    locals_.allowTx = p.allowTx;
    ShowRecordButtons(p);
  }
  locals_.dvkRepeat = transmit_->DvkRepeat();
  ShowLocals();
}

}  // namespace sonarch
