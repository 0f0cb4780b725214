#include "ui/sending/dtmf_send_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "engine/engine_events.h"
#include "tones/dtmf_clips.h"
#include "tones/dtmf_tones.h"
#include "ui/common/control_tip.h"
#include "ui/common/dialog_units.h"
#include "ui/common/help_window.h"
#include "ui/common/numbered_event.h"
#include "ui/common/window_keys.h"
#include "ui/common/window_placement.h"

namespace sonarch {

namespace {

// BUTTON1 ... BUTTOND; '*' is BUTTONAST and '#' BUTTONNUM.
QString ButtonName(char c) {
  if (c == '*') return QStringLiteral("BUTTONAST");
  if (c == '#') return QStringLiteral("BUTTONNUM");
  return QStringLiteral("BUTTON") + QChar::fromLatin1(c);
}

// The keypad character a key presses, or 0.
char KeypadCharacter(const QKeyEvent& event) {
  const int key = event.key();
  const bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return keypad ? 0 : static_cast<char>(key);
  if (key >= Qt::Key_A && key <= Qt::Key_D) return static_cast<char>(key);
  // The keypad's '*' and Shift+3, and the same characters on any keyboard layout.
  if (key == Qt::Key_Asterisk) return '*';
  if (key == Qt::Key_NumberSign) return '#';
  return 0;
}

}  // namespace

DtmfSendWindow::DtmfSendWindow(UiContext& context, ClipPlayback& clips, QWidget* parent)
    : QWidget(parent, Qt::Window),
      context_(context),
      clips_(clips),
      engineDevices_(context.engine) {
  setObjectName(QString::fromUtf8(kProcedure.data(), kProcedure.size()));
  setWindowTitle(QStringLiteral("DTMF Send"));
  setAttribute(Qt::WA_DeleteOnClose);
  HelpWindow::SetTopic(*this, kHelpKeyword);
  BuildControls();
  setFixedSize(DialogUnits(font()).Size(kWidth, kHeight).expandedTo(sizeHint()));
  RestorePlacement(context_, *this, kProcedure);

  rememberedVolume_ = SpeakerVolume(context_);
  context_.windows.Register(Client::DtmfSend, this);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  ToggleDtmfSending();
  QApplication::restoreOverrideCursor();
}

DtmfSendWindow::~DtmfSendWindow() {
  if (!closed_) Shutdown();
}

void DtmfSendWindow::BuildControls() {
  auto* grid = new QGridLayout(this);
  for (std::size_t i = 0; i < kDtmfDigits.size(); ++i) {
    const char c = kDtmfDigits[i];
    auto* button = new QPushButton(QString(QChar::fromLatin1(c)), this);
    button->setObjectName(ButtonName(c));
    button->setFocusPolicy(Qt::NoFocus);
    SetTip(*button, tr("Send the DTMF tone %1").arg(QChar::fromLatin1(c)));
    connect(button, &QPushButton::pressed, this, [this, c] { PlayDtmfDigit(c); });
    grid->addWidget(button, static_cast<int>(i / 4), static_cast<int>(i % 4));
  }
  auto* volumePrompt = new QLabel(tr("Volume"), this);
  grid->addWidget(volumePrompt, 4, 0, 1, 2);
  volume_ = new QSpinBox(this);
  volume_->setObjectName(QStringLiteral("SPEAKERVOLUME"));
  volume_->setRange(1, 10);
  volume_->setValue(SpeakerVolume(context_));
  SetTip(*volume_, tr("Audio output volume"));
  connect(volume_, &QSpinBox::valueChanged, this,
          [this](int value) { SetSpeakerVolume(context_, value); });
  volumePrompt->setBuddy(volume_);
  grid->addWidget(volume_, 4, 2, 1, 2);

  auto* help = new QPushButton(tr("&Help"), this);
  help->setObjectName(QStringLiteral("HELP"));
  SetTip(*help, tr("Help on sending DTMF tones"));
  connect(help, &QPushButton::clicked, this, [] { HelpWindow::ShowTopic(kHelpKeyword); });
  grid->addWidget(help, 5, 0, 1, 2);
  auto* close = new QPushButton(tr("&Close"), this);
  close->setObjectName(QStringLiteral("CLOSE"));
  SetTip(*close, tr("Close this window"));
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  grid->addWidget(close, 5, 2, 1, 2);
}

QPushButton* DtmfSendWindow::Button(char c) const {
  return findChild<QPushButton*>(ButtonName(c));
}

void DtmfSendWindow::PlayDtmfDigit(char c) {
  const std::span<const uint8_t> clip = FindDtmfClip(DtmfClipName(c));
  if (!clip.empty()) (void)clips_.PlayData(clip);
}

void DtmfSendWindow::ToggleDtmfSending() {
  AudioEngine& engine = context_.engine;
  if (!sending_) {
    OpenToolMixer(engine);
    sending_ = true;
    if (!engineDevices_.Release()) PostNumberedEvent(this, kEventSuspendFailed);
  } else {
    clips_.Stop();
    RestoreToolMixer(engine);
    sending_ = false;
    (void)engineDevices_.Resume();
  }
  context_.windows.Post(Client::DspControl, kEventLevel);
  context_.windows.Post(Client::MainFrame, kEventFileState);
}

bool DtmfSendWindow::event(QEvent* event) {
  return TakeHelpShortcutOverride(*event) || QWidget::event(event);
}

void DtmfSendWindow::keyPressEvent(QKeyEvent* event) {
  if (TakeToolWindowKey(*event, kHelpKeyword, context_.windows)) return;
  if (const char c = KeypadCharacter(*event)) {
    if (!event->isAutoRepeat()) Button(c)->animateClick();
    return;
  }
  QWidget::keyPressEvent(event);
}

void DtmfSendWindow::closeEvent(QCloseEvent* event) {
  if (!closed_) {
    SavePlacement(context_, *this, kProcedure);
    Shutdown();
  }
  event->accept();
}

void DtmfSendWindow::Shutdown() {
  closed_ = true;
  context_.windows.Unregister(Client::DtmfSend);
  SetSpeakerVolume(context_, rememberedVolume_);
  ToggleDtmfSending();
}

}  // namespace sonarch
