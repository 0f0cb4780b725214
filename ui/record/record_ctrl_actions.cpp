// The recording window's controls: file and size limit, time window, squelch,
// listening, recording and sending; and what the engine reports back.
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTime>
#include <algorithm>
#include <cstdint>

#include "data/startup/preserved_settings.h"
#include "engine/engine_events.h"
#include "ui/common/speaker_volume.h"
#include "ui/common/window_events.h"
#include "ui/dsp/dsp_window_rules.h"
#include "ui/frame/idle_callback.h"
#include "ui/record/record_ctrl_window.h"
#include "ui/record/record_window_rules.h"

namespace sonarch {

namespace {

// Message number shown by Playback when the file to send does not exist.
constexpr uint16_t kFileNotFound = 1058;

// Formats with the system locale's digit grouping; callers pass kilobytes already divided by 1000,
// not 1024.
QString Kb(uint64_t kb) {
  return QLocale::system().toString(static_cast<qulonglong>(kb));
}

}  // namespace

void RecordCtrlWindow::ConnectControls() {
  // The size limit is acted on only when editing finishes, not on every keystroke, and the
  // returned success is ignored here.
  connect(fileMax_, &QSpinBox::editingFinished, this,
          [this] { static_cast<void>(NormaliseFileAndLimit()); });
  connect(recordTime_, &QCheckBox::clicked, this, &RecordCtrlWindow::TimeWindowChanged);
  for (QSpinBox* spin : {startTime_, stopTime_})
    connect(spin, &QSpinBox::valueChanged, this, &RecordCtrlWindow::TimeWindowChanged);
  connect(squelch_, &QCheckBox::clicked, this, [this](bool on) {
    // The handle from engine.Edit() is held only for the lambda body, just long enough to set one
    // field.
    auto locked = context_.engine.Edit();
    locked->squelchOn = on ? 1 : 0;
  });
  connect(squelchCut_, &QSpinBox::valueChanged, this, [this](int value) {
    auto locked = context_.engine.Edit();
    locked->squelchCut = static_cast<uint8_t>(value);
  });
  connect(live_, &QCheckBox::clicked, this, &RecordCtrlWindow::LiveChanged);
  connect(speakerVolume_, &QSpinBox::valueChanged, this,
          [this](int value) { SetSpeakerVolume(context_, value); });
  // PAUSE mutes the speaker and PLAY unmutes it; both buttons are found by object name, so
  // BuildControls must have run first.
  for (const auto& [name, mute] : {std::pair{"PAUSE", true}, {"PLAY", false}}) {
    connect(findChild<QPushButton*>(QString::fromUtf8(name)), &QPushButton::clicked, this,
            [this, mute] {
              auto locked = context_.engine.Edit();
              locked.Mixer().SetSpeakerMute(mute);
            });
  }
  connect(fileSelect_, &QPushButton::clicked, this, &RecordCtrlWindow::SelectFile);
  connect(playback_, &QPushButton::clicked, this, &RecordCtrlWindow::Playback);
  connect(record_, &QPushButton::clicked, this, &RecordCtrlWindow::Record);
  connect(stop_, &QPushButton::clicked, this, &RecordCtrlWindow::Stop);
  // KILL first takes any half-typed spin text, then closes under a wait cursor that is restored
  // once close returns.
  connect(findChild<QPushButton*>(QStringLiteral("KILL")), &QPushButton::clicked, this, [this] {
    TakePendingEntries();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    close();
    QApplication::restoreOverrideCursor();
  });
}

void RecordCtrlWindow::TakePendingEntries() {
  // interpretText commits text typed into a spin box but not yet accepted, so the actions that
  // follow see what is on screen; the spins' change signals can fire as a result.
  for (QSpinBox* spin : {fileMax_, startTime_, stopTime_, squelchCut_, speakerVolume_})
    spin->interpretText();
}

std::filesystem::path RecordCtrlWindow::RecordFile() const {
  return context_.settings.Get(kRecordWaveOutputFileSetting);
}

// Returns false only when the normalised file name cannot be stored. When the free space cannot be
// read, the size limit is left as it is.
bool RecordCtrlWindow::NormaliseFileAndLimit() {
  const std::filesystem::path file =
      NormalWaveName(context_.settings.Get(kRecordWaveOutputFileSetting), "Record.wav");
  if (!context_.Store(kRecordWaveOutputFileSetting, file.string())) return false;
  outWave_->setText(QString::fromStdString(file.string()));
  outWave_->home(false);
  {
    auto locked = context_.engine.Edit();
    // The engine gets the same name, so it writes to the file the window shows.
    locked.Settings().recordWaveOutputFile = file.string();
  }
  const std::optional<uint64_t> freeBytes = freeSpace_(file);
  ShowFreeSpace(freeBytes);
  // Cleared first, so an unknown free space never leaves an earlier disk limit marked.
  limitedByDisk_ = false;
  if (!freeBytes) return true;
  // Clamped to INT32_MAX because the spin holds an int.
  const auto limit = static_cast<int>(std::min<uint64_t>(RecordLimitKb(*freeBytes), INT32_MAX));
  if (limit < fileMax_->value()) {
    // Below the spin's least value too when the drive is all but full.
    fileMax_->setMinimum(std::min(fileMax_->minimum(), limit));
    fileMax_->setValue(limit);
  }
  // Example: a disk limit of 5000 with the spin at 10000 sets the spin to 5000 and marks the limit
  // as the disk's; a disk limit of 20000 leaves 10000 and clears the mark. RecordingEnded uses the
  // mark to word its note.
  limitedByDisk_ = limit == fileMax_->value();
  return true;
}

void RecordCtrlWindow::ShowFreeSpace(std::optional<uint64_t> freeBytes) {
  // Bytes are shown as thousands; "?" means the free space is unknown.
  freeKb_->setText(freeBytes ? Kb(*freeBytes / 1000) : QStringLiteral("?"));
}

// A change of the time check box or of either time.
void RecordCtrlWindow::TimeWindowChanged() {
  // Both times are stored on every change, even with the box unchecked; only a checked box runs
  // the window check, which can uncheck it before the engine is told.
  context_.Store(kRecordStartTimeSetting, startTime_->value());
  context_.Store(kRecordStopTimeSetting, stopTime_->value());
  if (recordTime_->isChecked()) CheckTimeWindow();
  context_.engine.SetTimedRecording(recordTime_->isChecked());
}

// A refusal unchecks the box, turns timed recording off in the engine, beeps and shows its
// message; the times are still stored unless start is 0.
void RecordCtrlWindow::CheckTimeWindow() {
  const TimeWindowCheck check = CheckRecordTimeWindow(
      {static_cast<uint32_t>(startTime_->value()), static_cast<uint32_t>(stopTime_->value())},
      IdleCallback::TimeOfDayNow());
  if (check.refusal != 0) {
    recordTime_->setChecked(false);
    context_.engine.SetTimedRecording(false);
    QApplication::beep();
    static_cast<void>(context_.messages.Show(check.refusal));
    if (check.times.start == 0) return;  // neither time given: nothing to store
  }
  // The times returned by the check are written to the settings, the spins and the engine, so all
  // three agree.
  const auto [start, stop] = check.times;
  context_.Store(kRecordStartTimeSetting, int64_t{start});
  context_.Store(kRecordStopTimeSetting, int64_t{stop});
  {
    // Blocked so that setting the spins does not call TimeWindowChanged and run this check again.
    const QSignalBlocker quietStart(startTime_);
    const QSignalBlocker quietStop(stopTime_);
    startTime_->setValue(static_cast<int>(start));
    stopTime_->setValue(static_cast<int>(stop));
  }
  context_.engine.SetRecordTimes(start, stop);
}

void RecordCtrlWindow::LiveChanged() {
  {
    auto locked = context_.engine.Edit();
    const EngineParameters& p = locked.Parameters();
    if (p.restarting || WizardLevelOpen()) {
      live_->setChecked(p.suspendState != SuspendState::kRunning);
      return;
    }
  }
  ApplyLive();
}

// Live changes only what is heard: the receiver straight through the mixer,
// or the engine's played-back blocks. Capture and recording go on either way.
void RecordCtrlWindow::ApplyLive() {
  AudioEngine& engine = context_.engine;
  // A halted engine is first set running through SetSuspend. A checked Live then sets kSuspended
  // and an unchecked one kRunning, and ApplyAudioRouting puts that into effect.
  bool halted = false;
  {
    auto locked = engine.Edit();
    halted = locked->suspendState == SuspendState::kHalted;
  }
  if (halted) engine.SetSuspend(SuspendState::kRunning);
  {
    auto locked = engine.Edit();
    locked->suspendState = live_->isChecked() ? SuspendState::kSuspended : SuspendState::kRunning;
  }
  engine.ApplyAudioRouting();
}

// A cancelled dialog keeps the stored name, but the name is still normalised and the size shown is
// reset to 0.
void RecordCtrlWindow::SelectFile() {
  TakePendingEntries();
  const QString file = QFileDialog::getSaveFileName(
      this, QStringLiteral("Select output wave file"),
      QString::fromStdString(context_.settings.Get(kRecordWaveOutputFileSetting)),
      QStringLiteral("Wave Files (*.wav)"));
  if (!file.isEmpty()) context_.Store(kRecordWaveOutputFileSetting, file.toStdString());
  static_cast<void>(NormaliseFileAndLimit());
  currentSize_->setText(QStringLiteral("0"));
  update();
}

void RecordCtrlWindow::Playback() {
  const std::filesystem::path file = RecordFile();
  std::error_code error;
  // is_regular_file with an error code returns false on failure instead of throwing, so a missing
  // or unreadable path also shows the message with its name.
  if (!std::filesystem::is_regular_file(file, error)) {
    static_cast<void>(context_.messages.Show(kFileNotFound, file.string()));
    return;
  }
  TakePendingEntries();
  // The window hides only when SendRecording reports true.
  if (transmit_->SendRecording()) hide();
}

void RecordCtrlWindow::Record() {
  TakePendingEntries();
  // If normalisation fails, focus goes to the file name and nothing is disabled or started.
  if (!NormaliseFileAndLimit()) {
    outWave_->setFocus();
    return;
  }
  for (QWidget* control : {static_cast<QWidget*>(record_), static_cast<QWidget*>(fileSelect_),
                           static_cast<QWidget*>(playback_)})
    control->setEnabled(false);
  PinSizeLimit(true);
  currentSize_->setFocus();
  stop_->setEnabled(true);
  stopAsked_ = false;
  AudioEngine& engine = context_.engine;
  // The KB value times 1000 is widened first: the spin's top of 1,000,000,000 KB is 10^12 bytes,
  // beyond 32 bits.
  engine.SetMaxRecordBytes(uint64_t{static_cast<uint32_t>(fileMax_->value())} * 1000);
  ApplyLive();
  currentSize_->setText(QStringLiteral("0"));
  // The clock starts before StartRecording, so the elapsed time in ShowProgress counts from here.
  recordingClock_.start();
  elapsed_->setText(QStringLiteral("0:00:00"));
  engine.StartRecording();
}

void RecordCtrlWindow::Stop() {
  TakePendingEntries();
  stop_->setEnabled(false);
  // The wait cursor is pushed only on the first request; stopAsked_ makes RecordingEnded pop it
  // once and skip its status note.
  if (!stopAsked_) QApplication::setOverrideCursor(Qt::WaitCursor);
  stopAsked_ = true;
  context_.engine.StopRecordingAtInput();
}

// While a recording runs its limit stands, marked as fixed, and the focus
// passes it by.
void RecordCtrlWindow::PinSizeLimit(bool pinned) {
  if (pinned) {
    // The old range is kept for the unpin, and a range of one value stops any change; pinning and
    // unpinning must alternate, or the saved range is overwritten with the pinned one.
    fileMaxLow_ = fileMax_->minimum();
    fileMaxHigh_ = fileMax_->maximum();
    fileMax_->setRange(fileMax_->value(), fileMax_->value());
    QPalette fixed = fileMax_->palette();
    fixed.setColor(QPalette::Base, QColor(192, 192, 192));
    fixed.setColor(QPalette::Text, QColor(128, 0, 0));
    fileMax_->setPalette(fixed);
    fileMax_->setFocusPolicy(Qt::NoFocus);
  } else {
    fileMax_->setRange(fileMaxLow_, fileMaxHigh_);
    // Resets to the window's palette, dropping the fixed colours.
    fileMax_->setPalette(palette());
    fileMax_->setFocusPolicy(Qt::WheelFocus);
  }
}

void RecordCtrlWindow::ShowProgress() {
  uint64_t written = 0;
  bool recording = false;
  {
    // Bytes written, the recording flag and the suspend state are read under one edit handle, and
    // Live is made to mirror the engine.
    auto locked = context_.engine.Edit();
    written = locked.Files().bytesWritten();
    recording = locked->recordOn != 0;
    live_->setChecked(locked->suspendState != SuspendState::kRunning);
  }
  // The size shown is capped at the limit: 10,500,000 bytes written against a limit of 10000 shows
  // 10,000.
  const uint64_t kb = std::min<uint64_t>(written / 1000, static_cast<uint64_t>(fileMax_->value()));
  currentSize_->setText(Kb(kb));
  ShowLevel();
  if (recording && recordingClock_.isValid()) {
    // Elapsed milliseconds are taken modulo one day so that QTime can show them; a recording past
    // 24 hours wraps back to 0:00:00.
    elapsed_->setText(QTime::fromMSecsSinceStartOfDay(
                          static_cast<int>(recordingClock_.elapsed() % (24 * 3600 * 1000)))
                          .toString(QStringLiteral("H:mm:ss")));
    // The free space is refreshed only while recording.
    ShowFreeSpace(freeSpace_(RecordFile()));
  }
}

void RecordCtrlWindow::ShowLevel() {
  // The level is read without the lock: a torn value only shows for one tick.
  level_->setValue(
      static_cast<int>(std::min<uint32_t>(context_.engine.Edit().Results().audioLevel, 100)));
}

// kEventRecordStopped: parameter 0 when the recording was stopped (by Stop, its limit or
// the engine), 1 when an overrun halted the engine.
void RecordCtrlWindow::RecordingEnded(uint8_t parameter) {
  AudioEngine& engine = context_.engine;
  SuspendState suspendState = SuspendState::kRunning;
  bool restarting = false;
  uint64_t written = 0;
  uint64_t limit = 0;
  {
    // recordOn is cleared and the engine values are copied under one handle, so the rest of the
    // method works from those copies after the handle is gone.
    auto locked = engine.Edit();
    locked->recordOn = 0;
    suspendState = locked->suspendState;
    restarting = locked->restarting != 0;
    written = locked.Files().bytesWritten();
    limit = locked.Files().maxRecordBytes();
  }
  for (QWidget* control : {static_cast<QWidget*>(record_), static_cast<QWidget*>(fileSelect_),
                           static_cast<QWidget*>(playback_)})
    control->setEnabled(true);
  stop_->setEnabled(false);
  PinSizeLimit(false);
  currentSize_->setFocus();
  // Live is enabled only when no restart is under way and the wizard level is closed, and its tick
  // follows the engine only when it is enabled.
  live_->setEnabled(!restarting && !WizardLevelOpen());
  if (live_->isEnabled()) live_->setChecked(suspendState != SuspendState::kRunning);
  if (suspendState == SuspendState::kHalted) level_->setValue(0);
  ShowProgress();
  // A note is posted only for an end the operator did not ask for: an overrun, or reaching the
  // limit. Example: 5,000,000 bytes written against a 5,000,000-byte limit that came from the disk
  // reads "disk is full (5,000 KB written)".
  if (!stopAsked_) {
    if (parameter == 1) {
      emit statusNote(QStringLiteral("Recording stopped: the sound card input overran"));
    } else if (written >= limit) {
      emit statusNote(limitedByDisk_
                          ? QStringLiteral("Recording stopped: the disk is full (%1 KB written)")
                                .arg(Kb(written / 1000))
                          : QStringLiteral("Recording stopped: the size limit of %1 KB was reached")
                                .arg(Kb(limit / 1000)));
    }
  } else {
    QApplication::restoreOverrideCursor();
  }
  stopAsked_ = false;
  // Posted on every end, whether asked for or not.
  PostToFrame(kEventFileState);
}

}  // namespace sonarch
