/*
 * Sets up, keeps and tears down the DSP control window while it is the engine's DspControl client.
 * The constructor builds the controls and registers the window. It then applies the audio routing,
 * prepares the DSP files and the presets table, loads the starting values, wires the controls and
 * tells the main frame. The selected preset loads only after the constructor has returned, through
 * a queued call. Closing runs Shutdown once, guarded by closed_; it closes the speech and display
 * windows and waits for them, releases the transmit port and stops the engine unless the level
 * wizard is open. While transmitting, the window hides and function keys go to the speech window
 * or the DVK sender.
 */
#include "ui/dsp/dsp_control_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "data/catalogue/table_catalogue.h"
#include "data/startup/preserved_settings.h"
#include "engine/engine_events.h"
#include "ui/common/audio_panel.h"
#include "ui/common/help_window.h"
#include "ui/common/numbered_event.h"
#include "ui/common/speaker_volume.h"
#include "ui/common/window_events.h"
#include "ui/dsp/dsp_output_file.h"
#include "ui/dsp/dsp_window_rules.h"
#include "ui/frame/frame_rules.h"

namespace sonarch {

// rules_ is built from the engine's sample rate, read under a lock that lasts only for this
// initialiser; presets_ works on the "PRE" catalogue table.
DspControlWindow::DspControlWindow(UiContext& context, QWidget* parent)
    : AudioPanel(context, parent),
      rules_(context.engine.Edit().Settings().sampleRate),
      presets_(CatalogueTable("PRE"), context.messages) {
  setObjectName(QStringLiteral("DSPCtrlWindow"));
  setWindowTitle(QStringLiteral("DSP Control Window"));
  HelpWindow::SetTopic(*this, kHelpKeyword);
  DressAudioPanel(*this, units_, kWidth, kHeight);

  BuildControls();
  // The strip is created after the controls and before OpenValues, which calls strip_->Open.
  strip_ = new PresetsStrip(*this, units_, book_, *this, true);
  // 750 ms is the 75 hundredths of a second that BypassTick adds to its counter at each timeout.
  bypassTimer_.setInterval(750);
  connect(&bypassTimer_, &QTimer::timeout, this, &DspControlWindow::BypassTick);

  CloseOtherAudioWindows(context_, *this);
  context_.windows.Register(Client::DspControl, this);
  {
    // The routing is applied while the engine lock is held by this block.
    auto locked = context_.engine.Edit();
    context_.engine.ApplyAudioRouting();
  }
  CopyDspFileNames(context_);
  context_.engine.ResetDspFiles();
  presets_.SetFileName((context_.dataFolder / presets_.def().defaultFile).string());
  // A missing or unreadable file was reported by the table layer; the strip
  // then lists nothing.
  static_cast<void>(presets_.Open());
  OpenValues();
  ConnectControls();
  ConnectTransport();
  PostToFrame(kEventDspOpened);
  // Queued, the load runs from the event loop once construction has finished, so every control and
  // connection exists when the preset's values arrive.
  QMetaObject::invokeMethod(
      this, [this] { strip_->LoadSelected(); }, Qt::QueuedConnection);
}

// Shutdown has already unregistered the window when closed_ is set, so the destructor unregisters
// only a window that was never closed.
DspControlWindow::~DspControlWindow() {
  if (!closed_) context_.windows.Unregister(Client::DspControl);
}

// A null argument falls back to noTransmit_, so transmit_ is never null and callers need no
// checks.
void DspControlWindow::SetTransmitControl(TransmitControl* transmit) {
  transmit_ = transmit != nullptr ? transmit : &noTransmit_;
}

// Prefers the registered main frame and falls back to the parent; the result can still be null,
// and PostToFrame then posts nothing.
QWidget* DspControlWindow::Frame() const {
  QWidget* frame = context_.windows.Window(Client::MainFrame);
  return frame != nullptr ? frame : parentWidget();
}

void DspControlWindow::PostToFrame(int number, uint8_t parameter) {
  if (QWidget* frame = Frame()) PostNumberedEvent(frame, number, parameter);
}

// In file-input mode the engine starts running and bypass cannot be changed; otherwise it starts
// suspended, that is, bypassed. The DVK repeat flag is reset on the transmit side and read back
// into the locals, and Apply runs only after the lock is released.
void DspControlWindow::OpenValues() {
  {
    auto locked = context_.engine.Edit();
    EngineParameters& p = locked.Parameters();
    if (p.fileInputMode) {
      p.suspendState = SuspendState::kRunning;
      bypass_->setEnabled(false);
    } else {
      p.suspendState = SuspendState::kSuspended;
    }
    ShowRecordButtons(p);
    transmit_->SetDvkRepeat(0);
    locals_ = rules_.Open(p);
    p.displayStartBin = InitialDisplayStartBin(rules_.BinWidth());
    locals_.dvkRepeat = transmit_->DvkRepeat();
    bypass_->setChecked(p.suspendState != SuspendState::kRunning);
  }
  displaySpeed_->setValue(context_.settings.Get(kDisplaySpeedSetting));
  speakerVolume_->setValue(SpeakerVolume(context_));
  Apply();
  strip_->Open();
}

// The speech window shows instead while transmitting.
void DspControlWindow::TransmitModeChanged(bool on) {
  if (on) {
    hide();
    return;
  }
  RefreshFromEngine();
  show();
}

// The open display follows the frame too.
void DspControlWindow::FrameReshaped(int number) {
  context_.windows.Post(WindowSlot::Display, number);
}

// Ctrl-shifted function keys run their program in every mode. Plain function keys are ignored in
// file-input mode. While the window is hidden for transmit they are re-posted to the speech
// window, with kFirstFunctionKey becoming F2, the next key F3 and so on. Otherwise they send a DVK
// clip, and the window hides when a clip is sent.
void DspControlWindow::FunctionKey(int keyCode) {
  if (keyCode >= kFirstFunctionKey + kCtrlKeyOffset &&
      keyCode <= kLastFunctionKey + kCtrlKeyOffset) {
    transmit_->RunFunctionKeyProgram(keyCode);
    return;
  }
  if (keyCode < kFirstFunctionKey || keyCode > kLastFunctionKey) return;
  {
    auto locked = context_.engine.Edit();
    if (locked->fileInputMode) return;
  }
  QWidget* speech = context_.windows.Window(Client::SpeechControl);
  if (isHidden() && speech != nullptr) {
    const auto key = static_cast<Qt::Key>(Qt::Key_F2 + (keyCode - kFirstFunctionKey));
    QCoreApplication::postEvent(speech, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    return;
  }
  if (transmit_->SendDvkClip(keyCode)) hide();
}

// The close is always accepted; Shutdown runs only on the first close.
void DspControlWindow::closeEvent(QCloseEvent* event) {
  if (!closed_) Shutdown();
  event->accept();
}

// closed_ is set first so that the destructor and any later close skip this work. The speech
// window is closed and waited for before this window unregisters. The engine keeps running while a
// WizardLevel client is registered.
void DspControlWindow::Shutdown() {
  closed_ = true;
  bypassTimer_.stop();
  presets_.Close();
  ClientSlots& clients = context_.windows.clients();
  if (QWidget* speech = context_.windows.Window(Client::SpeechControl))
    CloseAndWait(speech, [&clients] { return !clients.IsFilled(Client::SpeechControl); });
  context_.windows.Unregister(Client::DspControl);
  transmit_->ClosePttPort();
  if (!clients.IsFilled(Client::WizardLevel)) context_.engine.ShutdownEngine();
  PostToFrame(kEventDspClosed);
  transmit_->StopDvkSender();
  WindowRegistry& windows = context_.windows;
  if (QWidget* display = windows.Window(WindowSlot::Display))
    CloseAndWait(display, [&windows] { return windows.Window(WindowSlot::Display) == nullptr; });
}

}  // namespace sonarch
