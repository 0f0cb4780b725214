#include "ui/common/audio_panel.h"

#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <algorithm>

#include "data/startup/preserved_settings.h"
#include "engine/engine_events.h"
#include "ui/common/control_tip.h"
#include "ui/common/help_window.h"
#include "ui/common/numbered_event.h"
#include "ui/common/speaker_volume.h"
#include "ui/common/window_events.h"
#include "ui/common/window_slots.h"
#include "ui/dsp/dsp_file_selection.h"
#include "ui/dsp/dsp_icons.h"
#include "ui/dsp/dsp_output_file.h"
#include "ui/dsp/presets_strip.h"
#include "ui/frame/frame_rules.h"

namespace sonarch {

AudioPanel::AudioPanel(UiContext& context, QWidget* parent)
    : QWidget(parent), context_(context), units_(AudioPanelFont()) {}

void AudioPanel::Recentre() {
  if (QWidget* frame = parentWidget(); frame != nullptr && !isWindow())
    move((frame->width() - width()) / 2 + 1, 0);
}

void AudioPanel::showEvent(QShowEvent* event) {
  Recentre();
  QWidget::showEvent(event);
}

bool AudioPanel::WizardOpen() const {
  ClientSlots& clients = context_.windows.clients();
  return clients.IsFilled(Client::WizardLevel) || clients.IsFilled(Client::WizardCheck);
}

void AudioPanel::ShowLevel() {
  // The level is read without the lock: a torn value only shows for one tick.
  level_->setValue(
      static_cast<int>(std::min<uint32_t>(context_.engine.Edit().Results().audioLevel, 100)));
}

void AudioPanel::customEvent(QEvent* event) {
  if (event->type() != NumberedEvent::Type()) return;
  const auto& numbered = static_cast<const NumberedEvent&>(*event);
  switch (numbered.number()) {
    case kEventLevel: {
      auto locked = context_.engine.Edit();
      const EngineParameters& p = locked.Parameters();
      bypass_->setChecked(p.suspendState != SuspendState::kRunning);
      bypass_->setEnabled(!(p.restarting || WizardOpen() || p.fileInputMode));
      const QSignalBlocker quiet(speakerVolume_);
      speakerVolume_->setValue(SpeakerVolume(context_));
      ShowLevel();
      update();
      break;
    }
    case kEventRedraw:
      ShowLevel();
      break;
    case kEventFrequencyPicked:
      strip_->FocusName();
      break;
    case kEventTxOn:
    case kEventTxOff:
      TransmitModeChanged(numbered.number() == kEventTxOn);
      break;
    case kEventAlertKey:
      FunctionKey(numbered.parameter());
      break;
    case kEventRestored:
    case kEventMaximised:
      Recentre();
      FrameReshaped(numbered.number());
      break;
    default:
      break;
  }
}

void AudioPanel::PlaceBypass(const PanelPlacer& place) {
  place.Frame(277, 12, 41, 31);
  place.Frame(46, 102, 90, 11, "black");
  place.Frame(61, 102, 60, 12, "teal");
  bypass_ =
      place.Check("LOC:BYPASSDSP", 264, 1, " Bypass &DSP", "Suspends / Resumes DSP processing");
  HelpWindow::SetTopic(*bypass_, "~Bypass DSP");
}

void AudioPanel::PlaceRecordAndHelp(const PanelPlacer& place, const char* helpKeyword) {
  record_ = place.Button("RECORD", 278, 46, 18, 14, "Start/Stop DSP ouput to a wave file");
  record_->setIcon(RecordIcon());
  selectRecordFile_ =
      place.Button("SELECTRECORDFILE", 297, 46, 18, 14, "Select DSP ouput wave file");
  selectRecordFile_->setText(QStringLiteral("..."));
  connect(record_, &QPushButton::clicked, this, &AudioPanel::Record);
  connect(selectRecordFile_, &QPushButton::clicked, this, &AudioPanel::SelectRecordFile);
  auto* help = place.Button("HELP", 299, 60, 16, 14, "Detailed help information");
  help->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
  connect(help, &QPushButton::clicked, this,
          [this, helpKeyword] { emit helpRequested(QString::fromUtf8(helpKeyword)); });
}

void AudioPanel::PlaceBottomRow(const PanelPlacer& place) {
  auto* kill = place.Button("KILL", 290, 96, 18, 14, "Close the real-time DSP window");
  kill->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

  place.Prompt(nullptr, "Input Level", 8, 104, 38);
  level_ = new QProgressBar(this);
  level_->setObjectName(QStringLiteral("AUDIOLEVEL"));
  level_->setAccessibleName(QStringLiteral("Input Level"));
  level_->setRange(0, 100);
  level_->setTextVisible(false);
  level_->setGeometry(units_.Rect(48, 104, 86, 7));

  place.Prompt("DISPLAYSPEED:PROMPT", "Display Speed", 140, 104, 47);
  displaySpeed_ =
      place.Spin("DISPLAYSPEED", 188, 103, 20, 1, 10, "Speed at which to update display");
  place.Prompt(nullptr, "Volume", 225, 104, 26);
  speakerVolume_ = place.Spin("SPEAKERVOLUME", 252, 103, 20, 1, 10, "Audio output volume");
}

void AudioPanel::ShowRecordButtons(const EngineParameters& p) {
  const bool othersFile = p.dspOutputToFile && !recording_;
  record_->setEnabled(!othersFile && !context_.settings.Get(kDspWaveOutputFileSetting).empty());
  selectRecordFile_->setEnabled(!othersFile && !recording_);
}

void AudioPanel::Record() {
  {
    auto locked = context_.engine.Edit();
    if (locked->suspendState != SuspendState::kRunning) {
      bypass_->setFocus();  // Bypass is chosen instead
      return;
    }
  }
  if (!recording_) {
    StartDspOutputFile(context_);
    record_->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
  } else {
    StopDspOutputFile(context_);
    record_->setIcon(RecordIcon());
  }
  recording_ = !recording_;
  selectRecordFile_->setEnabled(!recording_);
}

void AudioPanel::SelectRecordFile() {
  if (recording_) return;
  DspFileSelection::Run(context_, DspFileSelection::Form::kRecordFile, this);
  record_->setEnabled(!context_.settings.Get(kDspWaveOutputFileSetting).empty());
}

void AudioPanel::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (key >= Qt::Key_F2 && key <= Qt::Key_F10) {
    const int code = kFirstFunctionKey + (key - Qt::Key_F2);
    FunctionKey(event->modifiers() & Qt::ControlModifier ? code + kCtrlKeyOffset : code);
    return;
  }
  if (key == Qt::Key_Escape) return;  // Esc does not close these panels
  QWidget::keyPressEvent(event);
}

QFont AudioPanelFont() {
  QFont font(QStringLiteral("Arial"), 10);
  font.setBold(true);
  return font;
}

void DressAudioPanel(QWidget& panel, const DialogUnits& units, int width, int height) {
  panel.setAttribute(Qt::WA_DeleteOnClose);
  panel.setFont(AudioPanelFont());
  QPalette colours = panel.palette();
  const QColor darkBlue(0, 0, 128);
  colours.setColor(QPalette::WindowText, darkBlue);
  colours.setColor(QPalette::Text, darkBlue);
  colours.setColor(QPalette::ButtonText, darkBlue);
  panel.setPalette(colours);
  panel.setAutoFillBackground(true);
  panel.setFixedSize(units.Size(width, height));
}

void CloseOtherAudioWindows(UiContext& context, const QWidget& keep) {
  ClientSlots& clients = context.windows.clients();
  for (const Client client : {Client::SpeechControl, Client::DspControl, Client::Recorder,
                              Client::CwControl, Client::DvkSend}) {
    QWidget* window = context.windows.Window(client);
    if (window == nullptr || window == &keep) continue;
    CloseAndWait(window, [&clients, client] { return !clients.IsFilled(client); });
  }
}

QCheckBox* PanelPlacer::Check(const char* name, int x, int y, const char* text,
                              const char* tip) const {
  auto* check = new QCheckBox(QString::fromUtf8(text), &panel_);
  check->setObjectName(QString::fromUtf8(name));
  SetTip(*check, QString::fromUtf8(tip != nullptr ? tip : text).trimmed());
  if (tip == nullptr) check->setToolTip(QString());
  check->move(units_.Point(x, y));
  check->resize(check->sizeHint().width(), units_.Y(kRowHeight));
  return check;
}

QSpinBox* PanelPlacer::Spin(const char* name, int x, int y, int width, int low, int high,
                            const char* tip) const {
  auto* spin = new QSpinBox(&panel_);
  spin->setObjectName(QString::fromUtf8(name));
  SetTip(*spin, QString::fromUtf8(tip));
  spin->setRange(low, high);
  spin->setGeometry(units_.Rect(x, y, width, std::min(kRowHeight + 1, panelHeight_ - y)));
  return spin;
}

QPushButton* PanelPlacer::Button(const char* name, int x, int y, int width, int height,
                                 const char* tip) const {
  auto* button = new QPushButton(&panel_);
  button->setObjectName(QString::fromUtf8(name));
  SetTip(*button, QString::fromUtf8(tip));
  button->setGeometry(units_.Rect(x, y, width, height));
  button->setIconSize(QSize(units_.X(width) - 6, units_.Y(height) - 6));
  button->setFocusPolicy(Qt::TabFocus);
  return button;
}

void PanelPlacer::Prompt(const char* name, const char* text, int x, int y, int width) const {
  auto* prompt = new QLabel(QString::fromUtf8(text), &panel_);
  if (name != nullptr) prompt->setObjectName(QString::fromUtf8(name));
  prompt->setGeometry(units_.Rect(x, y, width, kRowHeight));
}

void PanelPlacer::Frame(int x, int y, int width, int height, const char* colour) const {
  auto* frame = new QFrame(&panel_);
  frame->setGeometry(units_.Rect(x, y, width, height));
  if (colour != nullptr) {
    frame->setStyleSheet(QStringLiteral("QFrame { border: 1px solid %1; }").arg(colour));
  } else {
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Sunken);
  }
  frame->lower();
}

}  // namespace sonarch
