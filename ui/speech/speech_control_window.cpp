#include "ui/speech/speech_control_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include "data/catalogue/table_catalogue.h"
#include "data/startup/preserved_settings.h"
#include "engine/engine_events.h"
#include "ui/common/audio_panel.h"
#include "ui/common/help_window.h"
#include "ui/common/numbered_event.h"
#include "ui/common/speaker_volume.h"
#include "ui/common/window_events.h"
#include "ui/frame/frame_rules.h"
#include "ui/speech/eq_slider.h"

namespace sonarch {

namespace {

void SetCheck(QCheckBox* check, uint8_t value) {
  const QSignalBlocker quiet(check);
  check->setChecked(value != 0);
}

QWidget* FrameOf(const UiContext& context, const QWidget& window) {
  QWidget* frame = context.windows.Window(Client::MainFrame);
  return frame != nullptr ? frame : window.parentWidget();
}

}  // namespace

SpeechControlWindow::SpeechControlWindow(UiContext& context, TransmitControl& transmit,
                                         QWidget* parent)
    : AudioPanel(context, parent),
      transmit_(transmit),
      presets_(CatalogueTable("PRE"), context.messages) {
  setObjectName(QStringLiteral("SpeechCtrlWindow"));
  setWindowTitle(QStringLiteral("Speech Control Window"));
  HelpWindow::SetTopic(*this, kHelpKeyword);
  DressAudioPanel(*this, units_, kWidth, kHeight);

  BuildControls();
  strip_ = new PresetsStrip(*this, units_, book_, *this, false);
  presets_.SetFileName((context_.dataFolder / presets_.def().defaultFile).string());
  // A missing or unreadable file was reported by the table layer; the strip
  // then lists nothing.
  static_cast<void>(presets_.Open());
  OpenValues();
  ConnectControls();
  hide();
  context_.windows.Register(Client::SpeechControl, this);
}

SpeechControlWindow::~SpeechControlWindow() {
  if (!closed_) context_.windows.Unregister(Client::SpeechControl);
}

void SpeechControlWindow::OpenValues() {
  {
    auto locked = context_.engine.Edit();
    const EngineParameters& p = locked.Parameters();
    locals_ = TransmitSettingsOf(p);
    allowTx_ = p.allowTx;
    bypass_->setChecked(p.suspendState != SuspendState::kRunning);
    ShowRecordButtons(p);
  }
  dvkRepeat_ = transmit_.DvkRepeat();
  displaySpeed_->setValue(context_.settings.Get(kDisplaySpeedSetting));
  speakerVolume_->setValue(SpeakerVolume(context_));
  Apply();
  Recentre();
  strip_->Open();
}

void SpeechControlWindow::ConnectControls() {
  for (const auto& [check, local] : switches_) {
    connect(check, &QCheckBox::clicked, this, [this, local](bool on) {
      locals_.*local = on ? 1 : 0;
      Apply();
    });
  }
  for (const auto& [spin, local] : levels_) {
    connect(spin, &QSpinBox::valueChanged, this, [this, local](int value) {
      locals_.*local = static_cast<uint8_t>(value);
      Apply();
    });
  }
  for (size_t band = 0; band < sliders_.size(); ++band) {
    connect(sliders_[band], &EqSlider::moved, this, [this, band](float value) {
      locals_.eqSliders[band] = value;
      Apply();
    });
  }
  connect(bypass_, &QCheckBox::clicked, this, &SpeechControlWindow::BypassChanged);
  connect(allowTxCheck_, &QCheckBox::clicked, this, &SpeechControlWindow::AllowTxChanged);
  connect(dvkRepeatCheck_, &QCheckBox::clicked, this, [this](bool on) {
    dvkRepeat_ = on ? 1 : 0;
    Apply();
  });
  connect(findChild<QPushButton*>(QStringLiteral("RECEIVEDSP")), &QPushButton::clicked, this,
          [this] { transmit_.SetTransmitMode(false); });
  connect(findChild<QPushButton*>(QStringLiteral("KILL")), &QPushButton::clicked, this,
          &SpeechControlWindow::Kill);
  connect(speakerVolume_, &QSpinBox::valueChanged, this,
          [this](int value) { SetSpeakerVolume(context_, value); });
  connect(displaySpeed_, &QSpinBox::valueChanged, this,
          [this](int value) { context_.Store(kDisplaySpeedSetting, int64_t{value}); });
}

void SpeechControlWindow::Apply() {
  bool senderStops = false;
  {
    auto locked = context_.engine.Edit();
    EngineParameters& p = locked.Parameters();
    if (p.allowTx != allowTx_) {
      p.allowTx = allowTx_;
      senderStops = allowTx_ == 0;
    }
    ApplyTransmitSettings(locals_, p);
  }
  if (dvkRepeat_ != transmit_.DvkRepeat()) {
    transmit_.SetDvkRepeat(dvkRepeat_);
    senderStops = senderStops || dvkRepeat_ == 0;
  }
  if (senderStops) transmit_.StopDvkSender();
  ShowLocals();
}

void SpeechControlWindow::ShowLocals() {
  for (const auto& [check, local] : switches_) SetCheck(check, locals_.*local);
  for (const auto& [spin, local] : levels_) {
    const QSignalBlocker quiet(spin);
    spin->setValue(locals_.*local);
  }
  for (size_t band = 0; band < sliders_.size(); ++band)
    sliders_[band]->SetValue(locals_.eqSliders[band]);
  SetCheck(allowTxCheck_, allowTx_);
  SetCheck(dvkRepeatCheck_, dvkRepeat_);
}

void SpeechControlWindow::TakePendingEntries() {
  // Every control here commits as it changes; a spin being typed into is
  // taken by leaving it.
  for (const auto& [spin, local] : levels_) spin->interpretText();
}

void SpeechControlWindow::LoadPreset(const PresetRecord& preset) {
  TakeTransmitPreset(locals_, preset);
  Apply();
  PostToFrame(kEventLevel);
}

void SpeechControlWindow::FillPreset(PresetRecord& preset) {
  FillTransmitPreset(locals_, preset);
}

void SpeechControlWindow::AllOff() {
  TransmitAllOff(locals_);
  Apply();
}

void SpeechControlWindow::PostToFrame(int number, uint8_t parameter) {
  if (QWidget* frame = FrameOf(context_, *this)) PostNumberedEvent(frame, number, parameter);
}

void SpeechControlWindow::BypassChanged() {
  context_.engine.SetSuspend(bypass_->isChecked() ? SuspendState::kSuspended
                                                  : SuspendState::kRunning);
  auto locked = context_.engine.Edit();
  bypass_->setChecked(locked->suspendState != SuspendState::kRunning);
}

void SpeechControlWindow::AllowTxChanged() {
  allowTx_ = allowTxCheck_->isChecked() ? 1 : 0;
  if (!allowTx_) {
    transmit_.ClosePttPort();
  } else if (!transmit_.OpenPttPort()) {
    allowTx_ = 0;
    allowTxCheck_->setEnabled(false);
  }
  Apply();
}

void SpeechControlWindow::Kill() {
  TakePendingEntries();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The DSP window closes this one as it closes.
  if (QWidget* dsp = context_.windows.Window(Client::DspControl)) {
    dsp->close();
  } else {
    close();
  }
  QApplication::restoreOverrideCursor();
}

void SpeechControlWindow::RefreshFromEngine() {
  {
    auto locked = context_.engine.Edit();
    const EngineParameters& p = locked.Parameters();
    bypass_->setChecked(p.suspendState != SuspendState::kRunning);
    allowTx_ = p.allowTx;
    ShowRecordButtons(p);
  }
  dvkRepeat_ = transmit_.DvkRepeat();
  ShowLocals();
}

// This window shows instead of the DSP window while transmitting.
void SpeechControlWindow::TransmitModeChanged(bool on) {
  if (!on) {
    hide();
    return;
  }
  RefreshFromEngine();
  show();
  raise();
}

void SpeechControlWindow::FunctionKey(int keyCode) {
  if (keyCode >= kFirstFunctionKey + kCtrlKeyOffset &&
      keyCode <= kLastFunctionKey + kCtrlKeyOffset) {
    transmit_.RunFunctionKeyProgram(keyCode);
    return;
  }
  if (keyCode < kFirstFunctionKey || keyCode > kLastFunctionKey) return;
  {
    auto locked = context_.engine.Edit();
    if (locked->fileInputMode) return;
  }
  // The sender shows this window again when it ends.
  if (transmit_.SendDvkClip(keyCode)) hide();
}

void SpeechControlWindow::closeEvent(QCloseEvent* event) {
  if (!closed_) {
    closed_ = true;
    // The DSP window that opens next starts in receive, with the key up.
    bool transmitting = false;
    {
      auto locked = context_.engine.Edit();
      transmitting = locked->txMode != 0;
    }
    if (transmitting) transmit_.SetTransmitMode(false);
    if (QWidget* dsp = context_.windows.Window(Client::DspControl)) dsp->close();
    presets_.Close();
    context_.windows.Unregister(Client::SpeechControl);
  }
  event->accept();
}

}  // namespace sonarch
