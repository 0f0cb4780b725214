#include "ui/record/record_ctrl_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <algorithm>
#include <cerrno>
#include <string_view>

#include "data/startup/preserved_settings.h"
#include "engine/engine_events.h"
#include "ui/common/audio_panel.h"
#include "ui/common/help_window.h"
#include "ui/common/numbered_event.h"
#include "ui/common/speaker_volume.h"
#include "ui/common/window_events.h"
#include "ui/common/window_placement.h"
#include "ui/frame/frame_rules.h"
#include "ui/record/record_window_rules.h"

namespace sonarch {

namespace {

constexpr uint64_t kSmallestLimit = 1000;
constexpr std::string_view kProcedure = "RecordCtrlWindow";

}  // namespace

RecordCtrlWindow::RecordCtrlWindow(UiContext& context, QWidget* parent, FreeSpace freeSpace)
    : QWidget(parent),
      context_(context),
      units_(AudioPanelFont()),
      freeSpace_(freeSpace ? std::move(freeSpace) : FreeSpace(FreeBytesFor)) {
  setObjectName(QStringLiteral("RecordCtrlWindow"));
  setWindowTitle(QStringLiteral("Audio Recording"));
  HelpWindow::SetTopic(*this, kHelpKeyword);
  DressAudioPanel(*this, units_, kWidth, kHeight);

  BuildControls();
  CloseOtherAudioWindows(context_, *this);
  // Where it was left down the frame; across, it is always centred.
  RestorePlacement(context_, *this, kProcedure);
  context_.windows.Register(Client::Recorder, this);
  OpenValues();
  ConnectControls();
  PostToFrame(kEventRecorderOpened);
}

RecordCtrlWindow::~RecordCtrlWindow() {
  if (!closed_) context_.windows.Unregister(Client::Recorder);
}

void RecordCtrlWindow::SetTransmitControl(TransmitControl* transmit) {
  transmit_ = transmit != nullptr ? transmit : &noTransmit_;
}

QWidget* RecordCtrlWindow::Frame() const {
  QWidget* frame = context_.windows.Window(Client::MainFrame);
  return frame != nullptr ? frame : parentWidget();
}

void RecordCtrlWindow::PostToFrame(int number) {
  if (QWidget* frame = Frame()) PostNumberedEvent(frame, number);
}

bool RecordCtrlWindow::WizardLevelOpen() const {
  return context_.windows.clients().IsFilled(Client::WizardLevel);
}

void RecordCtrlWindow::OpenValues() {
  AudioEngine& engine = context_.engine;
  SettingsStore& settings = context_.settings;
  uint64_t maxBytes = 0;
  {
    auto locked = engine.Edit();
    EngineParameters& p = locked.Parameters();
    p.suspendState = SuspendState::kSuspended;
    p.squelchOn = 0;
    p.squelchCut = 5;
    p.dtmfDecodeOn = 0;
    p.ctcssDecodeOn = 0;
    p.recordOn = 0;
    maxBytes = locked.Files().maxRecordBytes();
  }
  live_->setChecked(true);
  squelchCut_->setValue(5);
  engine.SetTimedRecording(false);
  startTime_->setValue(settings.Get(kRecordStartTimeSetting));
  stopTime_->setValue(settings.Get(kRecordStopTimeSetting));
  findChild<QLineEdit*>(QStringLiteral("LOC:DTMFRECSEQUENCE"))
      ->setText(QString::fromStdString(settings.Get(kDtmfRecSequenceSetting)));
  findChild<QDoubleSpinBox*>(QStringLiteral("LOC:DTMFRECTIME"))
      ->setValue(settings.Get(kDtmfRecTimeSetting));
  auto* tones = findChild<QComboBox*>(QStringLiteral("CTCSS:FREQUENCY"));
  tones->setCurrentIndex(std::max(0, tones->findData(settings.Get(kCtcssRecFrequencySetting))));
  if (maxBytes < kSmallestLimit) {
    maxBytes = kDefaultMaxRecordBytes;
    engine.SetMaxRecordBytes(maxBytes);
  }
  fileMax_->setValue(static_cast<int>(maxBytes / 1000));
  currentSize_->setText(QStringLiteral("0"));
  speakerVolume_->setValue(SpeakerVolume(context_));
  static_cast<void>(NormaliseFileAndLimit());
}

void RecordCtrlWindow::Recentre() {
  if (QWidget* frame = parentWidget(); frame != nullptr && !isWindow())
    move((frame->width() - width()) / 2, y());
}

void RecordCtrlWindow::showEvent(QShowEvent* event) {
  Recentre();
  QWidget::showEvent(event);
}

void RecordCtrlWindow::customEvent(QEvent* event) {
  if (event->type() != NumberedEvent::Type()) return;
  const auto& numbered = static_cast<const NumberedEvent&>(*event);
  switch (numbered.number()) {
    case kEventLevel:
      ShowProgress();
      break;
    case kEventRecordStopped:
      RecordingEnded(numbered.parameter());
      break;
    case kEventRestored:
    case kEventMaximised:
      Recentre();
      break;
    default:
      break;
  }
}

void RecordCtrlWindow::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (key >= Qt::Key_F2 && key <= Qt::Key_F10 && (event->modifiers() & Qt::ControlModifier)) {
    FunctionKey(kFirstFunctionKey + (key - Qt::Key_F2) + kCtrlKeyOffset);
    return;
  }
  if (key == Qt::Key_Escape) return;  // Esc does not close this window
  QWidget::keyPressEvent(event);
}

void RecordCtrlWindow::FunctionKey(int keyCode) {
  // F2..F10 alone belong to the voice keyer, which this window does not drive.
  if (keyCode >= kFirstFunctionKey + kCtrlKeyOffset && keyCode <= kLastFunctionKey + kCtrlKeyOffset)
    transmit_->RunFunctionKeyProgram(keyCode);
}

void RecordCtrlWindow::closeEvent(QCloseEvent* event) {
  if (!closed_) Shutdown();
  event->accept();
}

void RecordCtrlWindow::Shutdown() {
  closed_ = true;
  AudioEngine& engine = context_.engine;
  // The engine's shut-down shows the write error itself; the status bar says
  // what it meant for the recording.
  if (engine.Error().IsSet()) {
    const EngineErrorState error = engine.Error().Get();
    if (error.kind == ErrorKind::kOutputFile && error.winCode == ENOSPC)
      emit statusNote(QStringLiteral("Recording stopped: the disk is full"));
  }
  context_.windows.Unregister(Client::Recorder);
  if (!WizardLevelOpen()) engine.ShutdownEngine();
  PostToFrame(kEventRecorderClosed);
  if (stopAsked_) QApplication::restoreOverrideCursor();
  stopAsked_ = false;
  SavePlacement(context_, *this, kProcedure);
}

}  // namespace sonarch
