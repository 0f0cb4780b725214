// The recording window's controls, placed in dialog units.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTime>
#include <tuple>

#include "data/catalogue/ctcss_table.h"
#include "ui/common/control_tip.h"
#include "ui/common/help_window.h"
#include "ui/dsp/dsp_icons.h"
#include "ui/record/record_ctrl_window.h"
#include "ui/record/record_window_rules.h"

namespace sonarch {

namespace {

// Layout sizes in dialog units, turned into pixels by units_.
constexpr int kRowHeight = 10;
constexpr int kButtonWidth = 18;
constexpr int kButtonHeight = 14;
constexpr int kSizeWidth = 52;
// Buttons made by AddButton get the buttons topic; the other controls get the controls topic.
constexpr const char* kControlsTopic = "~Audio Recording Controls";
constexpr const char* kButtonsTopic = "~Audio Recording Buttons";

// A time of day as "hh:mm", blank when not set.
class TimeOfDaySpin final : public QSpinBox {
 public:
  using QSpinBox::QSpinBox;

 protected:
  // Values are hundredths of a second since midnight plus one, so 0 stays free for "not set":
  // 360001 shows as 01:00, since (360001 - 1) * 10 ms is 3,600,000 ms.
  QString textFromValue(int value) const override {
    if (value <= 0) return {};
    return QTime::fromMSecsSinceStartOfDay((value - 1) * 10).toString(QStringLiteral("hh:mm"));
  }
  // Blank or unparsable text gives 0, the unset value; the h:mm format accepts one or two hour
  // digits.
  int valueFromText(const QString& text) const override {
    const QTime time = QTime::fromString(text.trimmed(), QStringLiteral("h:mm"));
    return time.isValid() ? time.msecsSinceStartOfDay() / 10 + 1 : 0;
  }
  // Partial text is Intermediate rather than Invalid, so typing can go on; only blank text or a
  // complete h:mm is Acceptable.
  QValidator::State validate(QString& text, int&) const override {
    if (text.trimmed().isEmpty()) return QValidator::Acceptable;
    return QTime::fromString(text.trimmed(), QStringLiteral("h:mm")).isValid()
               ? QValidator::Acceptable
               : QValidator::Intermediate;
  }
};

}  // namespace

void RecordCtrlWindow::Place(QWidget* control, QWidget* parent, int x, int y, int width,
                             int height) {
  // Positions are the window's; a control inside a group is placed relative to it.
  QRect rect = units_.Rect(x, y, width, height);
  // Only the direct parent's position is subtracted, so a group must sit directly in the window.
  // Example: a group at pixel (50, 60) shifts its child's window rectangle by (-50, -60).
  if (parent != this) rect.translate(-parent->pos());
  control->setGeometry(rect);
}

// Groups have no title and are placed in window coordinates; their children are also given window
// coordinates and are converted by Place.
QWidget* RecordCtrlWindow::AddGroup(const char* name, int x, int y, int width, int height,
                                    const char* tip) {
  auto* group = new QGroupBox(this);
  group->setObjectName(QString::fromUtf8(name));
  if (tip != nullptr) SetTip(*group, QString::fromUtf8(tip));
  group->setGeometry(units_.Rect(x, y, width, height));
  HelpWindow::SetTopic(*group, kControlsTopic);
  return group;
}

// The height is one row; the width then comes from the check box's size hint, replacing the 0
// passed to Place.
QCheckBox* RecordCtrlWindow::AddCheck(QWidget* parent, const char* name, int x, int y,
                                      const char* text, const char* tip) {
  auto* check = new QCheckBox(QString::fromUtf8(text), parent);
  check->setObjectName(QString::fromUtf8(name));
  if (tip != nullptr) SetTip(*check, QString::fromUtf8(tip));
  Place(check, parent, x, y, 0, kRowHeight);
  check->resize(check->sizeHint().width(), check->height());
  HelpWindow::SetTopic(*check, kControlsTopic);
  return check;
}

// A spin is one unit taller than a row, with its range set before placing.
QSpinBox* RecordCtrlWindow::AddSpin(QWidget* parent, const char* name, int x, int y, int width,
                                    int low, int high, const char* tip) {
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(QString::fromUtf8(name));
  if (tip != nullptr) SetTip(*spin, QString::fromUtf8(tip));
  spin->setRange(low, high);
  Place(spin, parent, x, y, width, kRowHeight + 1);
  HelpWindow::SetTopic(*spin, kControlsTopic);
  return spin;
}

// Read-only line edits that show values; they are always direct children of the window.
QLineEdit* RecordCtrlWindow::AddShown(const char* name, int x, int y, int width, const char* tip) {
  auto* entry = new QLineEdit(this);
  entry->setObjectName(QString::fromUtf8(name));
  entry->setReadOnly(true);
  SetTip(*entry, QString::fromUtf8(tip));
  Place(entry, this, x, y, width, kRowHeight + 1);
  HelpWindow::SetTopic(*entry, kControlsTopic);
  return entry;
}

// The icon is 6 pixels smaller than the button each way; buttons take focus by Tab only, not by
// click.
QPushButton* RecordCtrlWindow::AddButton(const char* name, int x, int y, const char* tip) {
  auto* button = new QPushButton(this);
  button->setObjectName(QString::fromUtf8(name));
  if (tip != nullptr) SetTip(*button, QString::fromUtf8(tip));
  Place(button, this, x, y, kButtonWidth, kButtonHeight);
  button->setIconSize(QSize(units_.X(kButtonWidth) - 6, units_.Y(kButtonHeight) - 6));
  button->setFocusPolicy(Qt::TabFocus);
  HelpWindow::SetTopic(*button, kButtonsTopic);
  return button;
}

void RecordCtrlWindow::AddPrompt(QWidget* parent, const char* text, int x, int y, int width) {
  auto* prompt = new QLabel(QString::fromUtf8(text), parent);
  Place(prompt, parent, x, y, width, kRowHeight);
}

// All coordinates are window dialog units, even for controls inside groups. This must run before
// ConnectControls, which uses these members and finds PAUSE, PLAY and KILL by object name.
void RecordCtrlWindow::BuildControls() {
  // The file group is only a frame; its controls are children of the window.
  AddGroup("FILE", 0, 0, 197, 45, nullptr);
  AddPrompt(this, "Record File Name", 22, 8, 60);
  outWave_ = AddShown("OUTWAVE", 82, 7, 97, "Output file name for recorded audio");
  fileSelect_ = AddButton("FILESELECT", 181, 6, "Select a wave file for audio recording");
  fileSelect_->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  // Made smaller than a standard button, and moved back to the controls topic after AddButton set
  // the buttons topic.
  fileSelect_->resize(units_.Size(14, 12));
  HelpWindow::SetTopic(*fileSelect_, kControlsTopic);
  playback_ = AddButton("PLAYBACK", 2, 16, nullptr);
  SetTip(*playback_, QStringLiteral("Send the recording"));
  playback_->setIcon(style()->standardIcon(QStyle::SP_MediaVolume));
  AddPrompt(this, "File Size Maximum (in KB)", 30, 21, 95);
  fileMax_ =
      AddSpin(this, "FILEMAX", 127, 20, kSizeWidth, 100, 1'000'000'000, "Max. file size to allow");
  AddPrompt(this, "Current File Size (in KB)", 30, 33, 95);
  currentSize_ =
      AddShown("CURRENTSIZE", 127, 32, kSizeWidth, "Current file size of recorded audio");
  currentSize_->setAlignment(Qt::AlignRight);

  // The time window, in whole minutes.
  QWidget* timeGroup = AddGroup("TIMEGROUP", 32, 43, 165, 20, "Time Activated Record");
  recordTime_ = AddCheck(timeGroup, "LOC:RECORDTIME", 38, 50, " Time", "Timed Record On/Off");
  AddPrompt(timeGroup, "Start", 72, 50, 20);
  startTime_ = new TimeOfDaySpin(timeGroup);
  stopTime_ = new TimeOfDaySpin(timeGroup);
  for (auto [spin, name, x, tip] :
       {std::tuple{startTime_, "LOC:RECORDSTARTTIME", 92, "Timed Record Start Time"},
        {stopTime_, "LOC:RECORDSTOPTIME", 150, "Timed Record Stop Time"}}) {
    spin->setObjectName(QString::fromUtf8(name));
    SetTip(*spin, QString::fromUtf8(tip));
    // 0 is the blank unset value, the top is kDayHundredths, and each arrow step moves by
    // kMinuteHundredths.
    spin->setRange(0, static_cast<int>(kDayHundredths));
    spin->setSingleStep(static_cast<int>(kMinuteHundredths));
    Place(spin, timeGroup, x, 49, 34, kRowHeight + 1);
    HelpWindow::SetTopic(*spin, kControlsTopic);
  }
  AddPrompt(timeGroup, "Stop", 130, 50, 18);

  QWidget* squelch = AddGroup("SQUELCHGROUP", 32, 61, 132, 20, "Squelch Activated Record");
  squelch_ =
      AddCheck(squelch, "LOC:SQUELCH", 37, 68, " Squelch", "Squelch Activated Record On/Off");
  AddPrompt(squelch, "Squelch Level", 88, 68, 48);
  // The squelch trigger level runs from 1 to 10.
  squelchCut_ = AddSpin(squelch, "LOC:SQUELCHCUT", 138, 67, 22, 1, 10, "Squelch Trigger Level");

  // The tone-activated recordings are shown but not offered.
  QWidget* ctcss = AddGroup("CTCSSGROUP", 32, 79, 132, 20, "CTCSS Activated Record");
  AddCheck(ctcss, "LOC:DECODECTCSS", 37, 86, " CTCSS", "CTCSS Activated Record On/Off");
  auto* tones = new QComboBox(ctcss);
  tones->setObjectName(QStringLiteral("CTCSS:FREQUENCY"));
  SetTip(*tones, QStringLiteral("CTCSS tone that starts the recording"));
  for (const float tone : kCtcssTones)
    tones->addItem(QStringLiteral("%1 Hz").arg(static_cast<double>(tone), 0, 'f', 2), tone);
  Place(tones, ctcss, 90, 85, 70, kRowHeight + 2);
  // Disabling the group disables every control inside it.
  ctcss->setEnabled(false);

  QWidget* dtmf = AddGroup("DTMFGROUP", 32, 97, 158, 34, "DTMF Activated Record");
  AddCheck(dtmf, "LOC:DECODEDTMF", 37, 104, " DTMF", "DTMF Activated Record On/Off");
  AddPrompt(dtmf, "DTMF Sequence", 84, 104, 52);
  auto* sequence = new QLineEdit(dtmf);
  sequence->setObjectName(QStringLiteral("LOC:DTMFRECSEQUENCE"));
  SetTip(*sequence, QStringLiteral("DTMF Activated Record Activation Sequence"));
  // At most ten characters.
  sequence->setMaxLength(10);
  Place(sequence, dtmf, 138, 103, 48, kRowHeight + 1);
  AddPrompt(dtmf, "Record duration (in minutes)", 37, 117, 99);
  auto* duration = new QDoubleSpinBox(dtmf);
  duration->setObjectName(QStringLiteral("LOC:DTMFRECTIME"));
  SetTip(*duration, QStringLiteral("DTMF Activated Record Duration"));
  // From 0.1 to 360 minutes, in tenths.
  duration->setRange(0.1, 360.0);
  duration->setDecimals(1);
  Place(duration, dtmf, 138, 116, 40, kRowHeight + 1);
  dtmf->setEnabled(false);

  // Help asks for the window's help topic through a signal instead of opening help itself.
  auto* help = AddButton("HELP", 7, 84, "Detaled help information");
  help->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
  connect(help, &QPushButton::clicked, this,
          [this] { emit helpRequested(QString::fromUtf8(kHelpKeyword)); });
  // KILL's click is wired in ConnectControls.
  auto* kill = AddButton("KILL", 172, 82, "Close the audio recording window");
  kill->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

  AddPrompt(this, "Input Level", 4, 140, 40);
  level_ = new QProgressBar(this);
  level_->setObjectName(QStringLiteral("AUDIOLEVEL"));
  SetTip(*level_, QStringLiteral("Input Level"));
  // Runs from 0 to 100, matching ShowLevel's clamp to 100.
  level_->setRange(0, 100);
  level_->setTextVisible(false);
  Place(level_, this, 46, 139, 62, 10);
  live_ = AddCheck(this, "LOC:BYPASSDSP", 112, 139, " Live",
                   "Listen to audio live (without processing)");
  AddPrompt(this, "Volume", 144, 140, 26);
  // The output volume runs from 1 to 10 and is applied on each change through SetSpeakerVolume.
  speakerVolume_ = AddSpin(this, "SPEAKERVOLUME", 170, 139, 22, 1, 10, "Audio output volume");

  auto* pause = AddButton("PAUSE", 18, 156, "Suspend / Mute audio output (may still record)");
  pause->setIcon(style()->standardIcon(QStyle::SP_MediaPause));
  auto* play =
      AddButton("PLAY", 62, 156, "Resume (listening to) audio output (when \"paused/suspended\")");
  play->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
  record_ = AddButton("RECORD", 105, 156, "Start Recording");
  record_->setIcon(RecordIcon());
  stop_ = AddButton("STOP", 148, 156, "Stop Recording");
  stop_->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
  // Stop starts disabled; Record enables it, and Stop and RecordingEnded disable it again.
  stop_->setEnabled(false);

  AddPrompt(this, "Recording Time", 4, 175, 54);
  elapsed_ = AddShown("ELAPSED", 60, 174, 34, "Time since the recording started");
  AddPrompt(this, "Free (in KB)", 100, 175, 40);
  // Right-aligned like the size fields; ShowFreeSpace fills it in, with "?" when the free space is
  // unknown.
  freeKb_ = AddShown("FREESPACE", 142, 174, kSizeWidth, "Free space left on the recording's drive");
  freeKb_->setAlignment(Qt::AlignRight);
}

}  // namespace sonarch
