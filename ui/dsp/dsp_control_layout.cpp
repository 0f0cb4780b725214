// The DSP control window's controls, placed in dialog units.
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <algorithm>

#include "ui/common/help_window.h"
#include "ui/dsp/dsp_control_window.h"
#include "ui/dsp/dsp_icons.h"

namespace sonarch {

namespace {

constexpr int kRowHeight = 10;
constexpr int kHeight = DspControlWindow::kHeight;
constexpr int kEntryWidth = 46;
constexpr int kBinSpinWidth = 9;
constexpr int kValueSpinWidth = 22;

struct BandRow {
  int y;
  const char* check;
  const char* checkText;
  FrequencyField start;
  const char* startName;
  const char* startTip;
  const char* startSpin;
  const char* startSpinTip;
  const char* lock;
  int lockY;
  const char* widthPrompt;
  FrequencyField width;
  const char* widthName;
  const char* widthTip;
  const char* widthSpin;
  const char* widthSpinTip;
  const char* checkTip;
};

constexpr BandRow kBandRows[kBandCount] = {
    {60, "LOC:BANDPASS1", " Pass Band Start", FrequencyField::kBandPassFreq1, "BANDPASSFREQ1",
     "Start Frequency of Passband 1", "LOC:BANDPASSLEFT1", "Adjust Start Frequency of Passband 1",
     "LOCKPASSSTART1", 59, "Pass Band Width", FrequencyField::kBandPassWidthFreq1,
     "BANDPASSWIDTHFREQ1", "Width of Passband 1", "BANDPASSWIDTH1", "Adjust Width of Passband 1",
     "Bandpass Filter 1 On/Off"},
    {75, "LOC:BANDPASS2", " Pass Band 2 Start", FrequencyField::kBandPassFreq2, "BANDPASSFREQ2",
     "Start Frequency of Passband 2", "LOC:BANDPASSLEFT2", "Adjust Start Frequency of Passband 2",
     "LOCKPASSSTART2", 74, "Pass Band Width", FrequencyField::kBandPassWidthFreq2,
     "BANDPASSWIDTHFREQ2", "Width of Passband 2", "BANDPASSWIDTH2", "Adjust Width of Passband 2",
     "Bandpass Filter 2 On/Off"},
    {90, "LOC:BANDREJECT", " Reject Band Start", FrequencyField::kRejectFreq, "REJECTFREQ",
     "Start Frequency of Rejectband", "LOC:REJECTBANDLEFT", "Adjust Start Frequency of Rejectband",
     "LOCKREJECTSTART", 90, "Reject Band Width", FrequencyField::kRejectWidthFreq,
     "REJECTWIDTHFREQ", "Width of Reject Band", "REJECTWIDTH", "Adjust Width of Reject Band",
     "Band Reject Filter On/Off"},
};

}  // namespace

QCheckBox* DspControlWindow::AddCheck(const char* name, int x, int y, const char* text,
                                      const char* tip) {
  auto* check = new QCheckBox(QString::fromUtf8(text), this);
  check->setObjectName(QString::fromUtf8(name));
  if (tip != nullptr) check->setToolTip(QString::fromUtf8(tip));
  check->move(units_.Point(x, y));
  check->resize(check->sizeHint().width(), units_.Y(kRowHeight));
  return check;
}

QSpinBox* DspControlWindow::AddSpin(const char* name, int x, int y, int width, int low, int high,
                                    const char* tip) {
  auto* spin = new QSpinBox(this);
  spin->setObjectName(QString::fromUtf8(name));
  if (tip != nullptr) spin->setToolTip(QString::fromUtf8(tip));
  spin->setRange(low, high);
  // The bottom row stays inside the window.
  spin->setGeometry(units_.Rect(x, y, width, std::min(kRowHeight + 1, kHeight - y)));
  return spin;
}

QLineEdit* DspControlWindow::AddEntry(FrequencyField field, const char* name, int x, int y,
                                      const char* tip) {
  auto* entry = new QLineEdit(this);
  entry->setObjectName(QString::fromUtf8(name));
  entry->setToolTip(QString::fromUtf8(tip));
  entry->setAlignment(Qt::AlignRight);
  entry->setGeometry(units_.Rect(x, y, kEntryWidth, kRowHeight + 1));
  entry->installEventFilter(this);
  entry->setAcceptDrops(true);
  entries_[static_cast<size_t>(field)] = entry;
  return entry;
}

QPushButton* DspControlWindow::AddButton(const char* name, int x, int y, int width, int height,
                                         const char* tip) {
  auto* button = new QPushButton(this);
  button->setObjectName(QString::fromUtf8(name));
  if (tip != nullptr) button->setToolTip(QString::fromUtf8(tip));
  button->setGeometry(units_.Rect(x, y, width, height));
  button->setIconSize(QSize(units_.X(width) - 6, units_.Y(height) - 6));
  button->setFocusPolicy(Qt::TabFocus);
  return button;
}

void DspControlWindow::AddPrompt(const char* text, int x, int y, int width) {
  auto* prompt = new QLabel(QString::fromUtf8(text), this);
  prompt->setGeometry(units_.Rect(x, y, width, kRowHeight));
}

void DspControlWindow::AddFrame(int x, int y, int width, int height, const char* colour) {
  auto* frame = new QFrame(this);
  frame->setGeometry(units_.Rect(x, y, width, height));
  if (colour != nullptr) {
    frame->setStyleSheet(QStringLiteral("QFrame { border: 1px solid %1; }").arg(colour));
  } else {
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Sunken);
  }
  frame->lower();
}

void DspControlWindow::BuildControls() {
  AddFrame(4, 12, 272, 16);
  AddFrame(277, 12, 41, 31);
  AddFrame(4, 27, 272, 15);
  AddFrame(4, 42, 272, 15);
  AddFrame(4, 57, 272, 15);
  AddFrame(4, 72, 272, 15);
  AddFrame(4, 87, 272, 15);
  AddFrame(46, 102, 90, 11, "black");
  AddFrame(61, 102, 60, 12, "teal");

  bypass_ = AddCheck("LOC:BYPASSDSP", 264, 1, " Bypass &DSP", "Suspends / Resumes DSP processing");
  HelpWindow::SetTopic(*bypass_, "~Bypass DSP");

  const struct {
    const char* name;
    int x;
    int y;
    const char* text;
    const char* tip;
    uint8_t ReceiveSettings::*local;
  } switches[] = {
      {"LOC:AGC", 8, 15, " AGC", "Automatic Gain Control On/Off", &ReceiveSettings::agc},
      {"LOC:EQ", 36, 15, " EQ", nullptr, &ReceiveSettings::eq},
      {"LOC:AUTONOTCH", 60, 15, " Auto Notch", "Automatic Notch Filter On/Off",
       &ReceiveSettings::autoNotch},
      {"LOC:AUTOPEAK", 110, 15, " Auto Peak", "Automatic Peaking Filter On/Off",
       &ReceiveSettings::autoPeak},
      {"LOC:SQUELCH", 159, 15, " Squelch", "Squelch On/Off", &ReceiveSettings::squelch},
      {"LOC:LMS", 8, 30, " Noise Reduction", "Noise Reduction On/Off", &ReceiveSettings::lms},
      {"LOC:DECODEDTMF", 200, 30, " DTMF", "Decode DTMF Tones", &ReceiveSettings::decodeDtmf},
      {"LOC:DECODECTCSS", 237, 30, " CTCSS", "Decode CTCSS Tones", &ReceiveSettings::decodeCtcss},
      {"LOC:HIGHPASS", 8, 45, " Reject Below", "Reject Below Filter On/Off",
       &ReceiveSettings::highPass},
      {"LOC:LOWPASS", 140, 45, " Reject Above", "Reject Above Filter On/Off",
       &ReceiveSettings::lowPass},
  };
  for (const auto& s : switches)
    switches_.emplace_back(AddCheck(s.name, s.x, s.y, s.text, s.tip), s.local);
  // Only presets switch the tone decoders.
  findChild<QCheckBox*>(QStringLiteral("LOC:DECODEDTMF"))->setEnabled(false);
  findChild<QCheckBox*>(QStringLiteral("LOC:DECODECTCSS"))->setEnabled(false);

  AddPrompt("Squelch Level", 204, 15, 46);
  squelchCut_ = AddSpin("LOC:SQUELCHCUT", 251, 14, kValueSpinWidth, 1, 10, "Squelch Cutoff Level");

  allowTx_ = AddCheck("LOC:ALLOWTX", 279, 15, " Tx", "Allow transmit on/off");
  auto* tx = AddButton("TX", 304, 13, 13, 13, "Switch to transmit/speech DSP processing");
  tx->setIcon(MicrophoneIcon());
  dvkRepeat_ = AddCheck("LOC:DVKREPEAT", 279, 23, " DVK",
                        "Ignore DVK (Digital Voice Kkeyer) macro key 'repeat' behavior");
  AddPrompt(" Repeat", 283, 31, 30);

  AddPrompt("Filter Stages", 82, 30, 45);
  lmsLen_ = AddSpin("LOC:LMSLEN", 128, 29, kValueSpinWidth, 3, 75, "Noise Reduction Aggression");
  AddPrompt("Delay", 153, 30, 22);
  lmsDelay_ =
      AddSpin("LOC:LMSDELAY", 176, 29, kValueSpinWidth, 1, 50, "Noise Reduction Fine Tuning");

  AddEntry(FrequencyField::kHighFreq, "HIGHFREQ", 82, 44, "Reject Below Filter Frequency");
  highBin_ = AddSpin("LOC:HIGHBIN", 128, 44, kBinSpinWidth, 1, 1023,
                     "Adjust Reject Below Cutoff Frequency");
  AddEntry(FrequencyField::kLowFreq, "LOWFREQ", 217, 44, "Reject Above Filter Frequency");
  // 1024 is a cut-off above the spectrum: nothing rejected.
  lowBin_ = AddSpin("LOC:LOWBIN", 263, 44, kBinSpinWidth, 0, 1024,
                    "Adjust Reject Above Cutoff Frequency");

  for (int i = 0; i < kBandCount; ++i) {
    const BandRow& row = kBandRows[i];
    bandChecks_[i] = AddCheck(row.check, 8, row.y, row.checkText, row.checkTip);
    AddEntry(row.start, row.startName, 82, row.y - 1, row.startTip);
    startSpins_[i] =
        AddSpin(row.startSpin, 128, row.y - 1, kBinSpinWidth, 0, 1022, row.startSpinTip);
    lockChecks_[i] = AddCheck(row.lock, 137, row.lockY, "",
                              "Disable/Enable automatic start frequency adjustment");
    lockChecks_[i]->setIcon(LockIcon());
    lockChecks_[i]->resize(lockChecks_[i]->sizeHint().width(), units_.Y(kRowHeight));
    AddPrompt(row.widthPrompt, 155, row.y, 61);
    AddEntry(row.width, row.widthName, 217, row.y - 1, row.widthTip);
    widthSpins_[i] =
        AddSpin(row.widthSpin, 263, row.y - 1, kBinSpinWidth, 1, 1023, row.widthSpinTip);
  }

  record_ = AddButton("RECORD", 278, 46, 18, 14, "Start/Stop DSP ouput to a wave file");
  record_->setIcon(RecordIcon());
  selectRecordFile_ = AddButton("SELECTRECORDFILE", 297, 46, 18, 14, "Select DSP ouput wave file");
  selectRecordFile_->setText(QStringLiteral("..."));
  auto* help = AddButton("HELP", 299, 60, 16, 14, "Detailed help information");
  help->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
  connect(help, &QPushButton::clicked, this,
          [this] { emit helpRequested(QString::fromUtf8(kHelpKeyword)); });
  auto* pause = AddButton("PAUSE", 278, 78, 18, 14, "Suspend / Mute audio output");
  pause->setIcon(style()->standardIcon(QStyle::SP_MediaPause));
  auto* play = AddButton("PLAY", 299, 78, 18, 14,
                         "Resume (listening to) audio output (when \"paused/suspended\")");
  play->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
  auto* kill = AddButton("KILL", 290, 96, 18, 14, "Close the real-time DSP window");
  kill->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

  AddPrompt("Input Level", 8, 104, 38);
  level_ = new QProgressBar(this);
  level_->setObjectName(QStringLiteral("AUDIOLEVEL"));
  level_->setRange(0, 100);
  level_->setTextVisible(false);
  level_->setGeometry(units_.Rect(48, 104, 86, 7));

  AddPrompt("Display Speed", 140, 104, 47);
  displaySpeed_ = AddSpin("DISPLAYSPEED", 188, 103, 20, 1, 10, "Speed at which to update display");
  AddPrompt("Volume", 225, 104, 26);
  speakerVolume_ = AddSpin("SPEAKERVOLUME", 252, 103, 20, 1, 10, "Audio output volume");
}

}  // namespace sonarch
