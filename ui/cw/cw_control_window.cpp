#include "ui/cw/cw_control_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QRadioButton>
#include <QSpinBox>

#include "data/startup/preserved_settings.h"
#include "engine/engine_events.h"
#include "ui/common/audio_panel.h"
#include "ui/common/help_window.h"
#include "ui/common/numbered_event.h"
#include "ui/common/speaker_volume.h"
#include "ui/common/window_events.h"
#include "ui/cw/cw_display.h"
#include "ui/cw/cw_window_rules.h"

namespace sonarch {

namespace {

constexpr uint16_t kMorseTableUnreadable = 1045;
constexpr int kSendCursorPeriodMs = 100;
constexpr int kDisplayGap = 1;  // dialog units between the window and the display

// The window is measured in the dialog units of Arial 9 and written a size
// smaller, so that every control's text fits the place its units give it
// with the wider faces that stand in for Arial too.
QFont UnitsFont() {
  return QFont(QStringLiteral("Arial"), 9);
}
QFont WindowFont() {
  QFont font(QStringLiteral("Arial"));
  font.setPointSizeF(7.5);
  return font;
}

}  // namespace

CwControlWindow::CwControlWindow(UiContext& context, QWidget* parent)
    : QWidget(parent),
      context_(context),
      units_(UnitsFont()),
      station_(context.engine, context.windows.clients(), timer_, context.engine.Devices()) {
  setObjectName(QStringLiteral("CWCtrlWindow"));
  setWindowTitle(QStringLiteral("Morse Code Control Window"));
  setWindowIcon(QIcon(QStringLiteral(":/icons/key.svg")));
  HelpWindow::SetTopic(*this, kHelpKeyword);
  setAttribute(Qt::WA_DeleteOnClose);
  setFont(WindowFont());
  setAutoFillBackground(true);
  setFixedSize(units_.Size(kWidth, kHeight));
  BuildControls();
  sendTimer_.setInterval(kSendCursorPeriodMs);
  connect(&sendTimer_, &QTimer::timeout, this, &CwControlWindow::MoveSendBox);

  CloseOtherAudioWindows(context_, *this);
  CopyFileNames();
  context_.engine.ResetDspFiles();
  OpenValues();
  station_.UsePaddles(context_.settings.Get(kPaddleJoystickSetting));
  display_ = new CwDisplay(context_, station_, parent);
  display_->setAttribute(Qt::WA_DeleteOnClose);
  display_->setFixedSize(kCwProfileColumns * kPixelsPerColumn, units_.Y(CwDisplay::kHeight));
  connect(display_, &CwDisplay::tuned, this, &CwControlWindow::Redisplay);
  display_->show();
  ConnectControls();

  context_.windows.Register(Client::CwControl, this);
  context_.engine.ApplyAudioRouting();
  Redisplay();
  PostToFrame(kEventCwOpened);
}

CwControlWindow::~CwControlWindow() {
  if (!closed_) Shutdown();
}

// Two audio windows would share one engine, and the one closing first would
// stop it under the other.
void CwControlWindow::CopyFileNames() {
  auto locked = context_.engine.Edit();
  locked.Settings().dspWaveInputFile = context_.settings.Get(kDspWaveInputFileSetting);
  locked.Settings().dspWaveOutputFile = context_.settings.Get(kDspWaveOutputFileSetting);
}

// Both signals start from the default tuning, with nothing learned and
// signal 1 selected; the speeds and the volume are the operator's.
void CwControlWindow::OpenValues() {
  {
    auto locked = context_.engine.Edit();
    MorseDecoder& decoder = station_.Decoder();
    tunings_ = {};
    decoder.Tuning() = CwTuning{};
    decoder.SwitchSignal(2);
    decoder.FullReset();
    decoder.SwitchSignal(1);
    decoder.FullReset();
  }
  signal_ = 1;
  signalButtons_[0]->setChecked(true);
  const CwTuning defaults;
  noiseAverage_->setValue(defaults.noiseAverage);
  autoDrift_->setChecked(defaults.autoDrift);
  autoLevel_->setChecked(defaults.autoLevel);
  charSpeed_->setValue(context_.settings.Get(kCwCharSpeedSetting));
  wordSpeed_->setValue(context_.settings.Get(kCwWordSpeedSetting));
  rightHanded_->setChecked(context_.settings.Get(kRightHandedKeySetting) != 0);
  speakerVolume_->setValue(SpeakerVolume(context_));
}

std::vector<CodeRecord> CwControlWindow::MorseCode() {
  std::vector<CodeRecord> rows;
  const std::filesystem::path file = context_.dataFolder / kMorseCodeFile;
  if (ReadMorseCodeTable(file.string(), context_.messages, rows)) return rows;
  (void)context_.messages.Show(kMorseTableUnreadable);
  return ShippedMorseCode();
}

bool CwControlWindow::StartKeyer() {
  const std::vector<CodeRecord> rows = MorseCode();
  std::vector<MorseEntry> code;
  code.reserve(rows.size());
  for (const CodeRecord& row : rows) code.push_back({row.character, row.morseCode});
  const bool started = station_.KeyerStart(
      code, {static_cast<uint8_t>(charSpeed_->value()), static_cast<uint8_t>(wordSpeed_->value()),
             rightHanded_->isChecked()});
  Redisplay();
  return started;
}

void CwControlWindow::Recentre() {
  QWidget* workspace = parentWidget();
  if (workspace == nullptr || isWindow()) return;
  move((workspace->width() - width()) / 2 + 1, 0);
  if (display_ != nullptr) {
    display_->move((workspace->width() - display_->width()) / 2 + 1,
                   y() + height() + units_.Y(kDisplayGap));
  }
}

void CwControlWindow::showEvent(QShowEvent* event) {
  Recentre();
  QWidget::showEvent(event);
}

void CwControlWindow::PostToFrame(int number, uint8_t parameter) {
  QWidget* frame = context_.windows.Window(Client::MainFrame);
  if (frame == nullptr) frame = parentWidget();
  if (frame != nullptr) PostNumberedEvent(frame, number, parameter);
}

bool CwControlWindow::FileInputMode() {
  auto locked = context_.engine.Edit();
  return locked->fileInputMode != 0;
}

void CwControlWindow::customEvent(QEvent* event) {
  if (event->type() != NumberedEvent::Type()) return;
  const auto& numbered = static_cast<const NumberedEvent&>(*event);
  switch (numbered.number()) {
    case kEventLevel:
      Redisplay();
      break;
    case kEventSendState:
      SendStateChanged(numbered.parameter());
      break;
    case kEventRestored:
    case kEventMaximised:
      Recentre();
      if (display_ != nullptr) PostNumberedEvent(display_, numbered.number());
      break;
    default:
      break;
  }
}

void CwControlWindow::closeEvent(QCloseEvent* event) {
  if (!closed_) Shutdown();
  event->accept();
}

void CwControlWindow::Shutdown() {
  closed_ = true;
  sendTimer_.stop();
  context_.windows.Unregister(Client::CwControl);
  // Also shuts the engine down, which shows an error recorded since the start.
  station_.KeyerStop();
  PostToFrame(kEventCwClosed);
  WindowRegistry& windows = context_.windows;
  for (const WindowSlot slot : {WindowSlot::CwDisplay, WindowSlot::Display}) {
    CloseAndWait(windows.Window(slot),
                 [&windows, slot] { return windows.Window(slot) == nullptr; });
  }
}

}  // namespace sonarch
