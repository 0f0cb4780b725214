// The Morse window's controls, keys and readouts.
#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextEdit>

#include "data/startup/preserved_settings.h"
#include "engine/engine_events.h"
#include "ui/common/help_window.h"
#include "ui/common/numbered_event.h"
#include "ui/common/speaker_volume.h"
#include "ui/common/window_events.h"
#include "ui/common/window_keys.h"
#include "ui/cw/cw_control_window.h"
#include "ui/cw/cw_display.h"
#include "ui/cw/cw_window_rules.h"
#include "ui/cw/macro_editor_dialog.h"

namespace sonarch {

namespace {

QString Latin1(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Characters the table has no sign for arrive as the escape character.
QString Received(std::string_view text) {
  QString shown = Latin1(text);
  shown.replace(QChar(MorseTables::kUnknown), QChar('*'));
  return shown;
}

// The key-down indicator: a filled square while the tone is on.
QString KeyDown(std::string_view indicator) {
  return indicator.empty() ? QString() : QString(QChar(0x25A0));
}

void ShowText(QTextEdit& edit, const QString& text) {
  if (edit.toPlainText() == text) return;
  edit.setPlainText(text);
  edit.moveCursor(QTextCursor::End);
  edit.ensureCursorVisible();
}

}  // namespace

void CwControlWindow::ConnectControls() {
  const auto button = [this](const char* name) {
    return findChild<QPushButton*>(QString::fromUtf8(name));
  };
  const auto withDecoder = [this](auto action) {
    return [this, action] {
      {
        auto locked = context_.engine.Edit();
        action(station_.Decoder());
      }
      Redisplay();
    };
  };
  connect(button("CLEAR:2"), &QPushButton::clicked, this,
          withDecoder([](MorseDecoder& decoder) { decoder.ClearDisplay(); }));
  connect(button("RELOCK:2"), &QPushButton::clicked, this,
          withDecoder([](MorseDecoder& decoder) { decoder.Relock(); }));
  connect(button("RELOCK"), &QPushButton::clicked, this,
          withDecoder([](MorseDecoder& decoder) { decoder.HandKeyRelock(); }));
  connect(button("PAUSE"), &QPushButton::clicked, this, &CwControlWindow::TogglePause);
  connect(button("CLEAR"), &QPushButton::clicked, this, [this] {
    station_.ClearSendBuffer();
    ShowSendText();
  });
  connect(button("HELP"), &QPushButton::clicked, this, [] { HelpWindow::ShowTopic(kHelpKeyword); });
  connect(button("CWEXIT"), &QPushButton::clicked, this, &QWidget::close);

  connect(noiseAverage_, &QSpinBox::valueChanged, this, &CwControlWindow::ApplyTuningControls);
  connect(autoDrift_, &QCheckBox::toggled, this, &CwControlWindow::ApplyTuningControls);
  connect(autoLevel_, &QCheckBox::toggled, this, &CwControlWindow::ApplyTuningControls);
  connect(charSpeed_, &QSpinBox::valueChanged, this, &CwControlWindow::ApplySpeeds);
  connect(wordSpeed_, &QSpinBox::valueChanged, this, &CwControlWindow::ApplySpeeds);
  connect(rightHanded_, &QCheckBox::toggled, this, &CwControlWindow::ApplySpeeds);
  connect(speakerVolume_, &QSpinBox::valueChanged, this,
          [this](int value) { SetSpeakerVolume(context_, value); });
  connect(bypass_, &QCheckBox::clicked, this, &CwControlWindow::BypassChanged);
  connect(sndDisplay_, &QTextEdit::cursorPositionChanged, this, &CwControlWindow::KeepCaretAtEnd);
}

// The tuning of the signal left is kept for when the operator comes back.
void CwControlWindow::SelectSignal(int signal) {
  if (signal == signal_) return;
  {
    auto locked = context_.engine.Edit();
    MorseDecoder& decoder = station_.Decoder();
    tunings_[static_cast<std::size_t>(signal_ - 1)] = decoder.Tuning();
    decoder.Tuning() = tunings_[static_cast<std::size_t>(signal - 1)];
    decoder.SwitchSignal(signal);
  }
  signal_ = signal;
  const CwTuning tuning = tunings_[static_cast<std::size_t>(signal - 1)];
  {
    const QSignalBlocker quietWidth(noiseAverage_);
    const QSignalBlocker quietDrift(autoDrift_);
    const QSignalBlocker quietLevel(autoLevel_);
    noiseAverage_->setValue(tuning.noiseAverage);
    autoDrift_->setChecked(tuning.autoDrift);
    autoLevel_->setChecked(tuning.autoLevel);
  }
  Redisplay();
  if (display_ != nullptr) PostNumberedEvent(display_, kEventLevel);
}

// In file input the pause also holds the file; going on resumes it.
void CwControlWindow::TogglePause() {
  bool paused = false;
  {
    auto locked = context_.engine.Edit();
    MorseDecoder& decoder = station_.Decoder();
    decoder.TogglePause();
    paused = decoder.Paused();
  }
  if (FileInputMode()) {
    if (paused) {
      PostToFrame(kEventInputDone);
    } else {
      CopyFileNames();
      context_.engine.ResetDspFiles();
      PostToFrame(kEventInputStarted);
    }
  }
  Redisplay();
}

void CwControlWindow::ApplyTuningControls() {
  uint16_t width = 0;
  {
    auto locked = context_.engine.Edit();
    CwTuning& tuning = station_.Decoder().Tuning();
    const NoiseBand band =
        LimitNoiseBand(tuning.centre, static_cast<uint16_t>(noiseAverage_->value()));
    tuning.centre = band.centre;
    tuning.noiseAverage = band.noiseAverage;
    tuning.autoDrift = autoDrift_->isChecked();
    tuning.autoLevel = autoLevel_->isChecked();
    width = band.noiseAverage;
  }
  if (noiseAverage_->value() != width) {
    const QSignalBlocker quiet(noiseAverage_);
    noiseAverage_->setValue(width);
  }
  if (display_ != nullptr) display_->update();
}

void CwControlWindow::ApplySpeeds() {
  const CwSpeeds speeds{static_cast<uint8_t>(charSpeed_->value()),
                        static_cast<uint8_t>(wordSpeed_->value()), rightHanded_->isChecked()};
  context_.Store(kCwCharSpeedSetting, int64_t{speeds.charSpeed});
  context_.Store(kCwWordSpeedSetting, int64_t{speeds.wordSpeed});
  context_.Store(kRightHandedKeySetting, int64_t{speeds.rightHanded ? 1 : 0});
  station_.SetTiming(speeds);
}

// Tune/Bypass lets the receiver through untouched; file input cannot be bypassed.
void CwControlWindow::BypassChanged() {
  AudioEngine& engine = context_.engine;
  if (!FileInputMode()) {
    engine.SetSuspend(bypass_->isChecked() ? SuspendState::kSuspended : SuspendState::kRunning);
  }
  Redisplay();
}

bool CwControlWindow::TakeWindowKey(const QKeyEvent& event) {
  const int key = event.key();
  if (key == Qt::Key_Escape) return true;  // Esc does not close this window
  if (TakeToolWindowKey(event, kHelpKeyword, context_.windows)) return true;
  if (key < Qt::Key_F2 || key > Qt::Key_F10) return false;
  const int number = kFirstMacroKey + (key - Qt::Key_F2);
  if (event.modifiers().testFlag(Qt::AltModifier)) {
    EditMacro(number);
  } else {
    station_.QueueString(context_.settings.Get(FunctionKeySetting(number).text));
    ShowSendText();
  }
  return true;
}

void CwControlWindow::keyPressEvent(QKeyEvent* event) {
  if (TakeWindowKey(*event)) return;
  QWidget::keyPressEvent(event);
}

bool CwControlWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == sndDisplay_ && event->type() == QEvent::ShortcutOverride) {
    // The window's own keys come before the frame's shortcuts.
    if (TakeHelpShortcutOverride(*event)) return false;
  }
  if (watched != sndDisplay_ || event->type() != QEvent::KeyPress) {
    return QWidget::eventFilter(watched, event);
  }
  const auto& key = static_cast<const QKeyEvent&>(*event);
  if (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab) return false;
  if (!TakeWindowKey(key)) TypeIntoSendText(key);
  return true;
}

// What is typed goes to the keyer, not into the text: the text shows the
// send buffer.
void CwControlWindow::TypeIntoSendText(const QKeyEvent& event) {
  if (event.key() == Qt::Key_Backspace) {
    station_.RemoveLastCharacter();
    ShowSendText();
    return;
  }
  if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return;
  const QByteArray typed = event.text().toLatin1();
  if (typed.isEmpty()) return;
  for (const char c : typed) {
    const std::string buffered = station_.SendText().text;
    const char previous = buffered.empty() ? '\0' : buffered.back();
    if (!QueuesTypedCharacter(c, previous)) continue;
    if (!station_.QueueCharacter(c)) break;
  }
  ShowSendText();
}

void CwControlWindow::EditMacro(int key) {
  MacroEditorDialog editor(context_, key, this);
  editor.exec();
}

// kEventSendState: while the keyer sends, the box follows the character being sent.
void CwControlWindow::SendStateChanged(uint8_t state) {
  if (state == MorseDecoder::kPausedOrSending) {
    MoveSendBox();
    sndBox_->show();
    sndBox_->raise();
    sendTimer_.start();
  } else {
    sendTimer_.stop();
    sndBox_->hide();
  }
  Redisplay();
}

void CwControlWindow::MoveSendBox() {
  ShowSendText();
  const CwStation::SendView sent = station_.SendText();
  QTextCursor at(sndDisplay_->document());
  at.setPosition(static_cast<int>(std::min(sent.position, sent.text.size())));
  const QRect caret = sndDisplay_->cursorRect(at);
  const int charWidth = sndDisplay_->fontMetrics().horizontalAdvance(QChar('M'));
  sndBox_->setGeometry(QRect(sndDisplay_->viewport()->mapTo(this, caret.topLeft()),
                             QSize(charWidth, caret.height())));
  if (sndDisplay_->hasFocus()) sndDisplay_->moveCursor(QTextCursor::End);
}

// The caret stays at the end of the send text, where typing goes.
void CwControlWindow::KeepCaretAtEnd() {
  QTextCursor cursor = sndDisplay_->textCursor();
  if (cursor.atEnd() && !cursor.hasSelection()) return;
  cursor.movePosition(QTextCursor::End);
  sndDisplay_->setTextCursor(cursor);
}

void CwControlWindow::ShowSendText() {
  ShowText(*sndDisplay_, Latin1(station_.SendText().text));
}

void CwControlWindow::Redisplay() {
  {
    auto locked = context_.engine.Edit();
    const MorseDecoder& decoder = station_.Decoder();
    rcvState_->setText(Latin1(decoder.ReceiveStateText()));
    rcvString_->setText(Latin1(decoder.ElementString()));
    rcvChar_->setText(KeyDown(decoder.ReceiveChar()));
    rcvSpeed_->setText(Latin1(decoder.ReceiveSpeedText()));
    ShowText(*rcvDisplay_, Received(decoder.Display()));
    sndState_->setText(Latin1(decoder.SendStateText()));
    sndString_->setText(Latin1(decoder.SendElementString()));
    sndChar_->setText(KeyDown(decoder.SendChar()));
    sndSpeed_->setText(Latin1(decoder.SendSpeedText()));
    bypass_->setChecked(locked->suspendState != SuspendState::kRunning);
  }
  paddles_->setText(station_.PaddlesConnected() ? tr("Paddles") : tr("No paddles"));
  ShowSendText();
}

}  // namespace sonarch
