// The speech control window's controls, placed in dialog units.
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/common/control_tip.h"
#include "ui/common/help_window.h"
#include "ui/dsp/dsp_icons.h"
#include "ui/speech/eq_slider.h"
#include "ui/speech/speech_control_window.h"

namespace sonarch {

namespace {

constexpr int kRowHeight = 10;
constexpr int kHeight = SpeechControlWindow::kHeight;
constexpr int kLevelSpinWidth = 22;

}  // namespace

QCheckBox* SpeechControlWindow::AddCheck(const char* name, int x, int y, const char* text,
                                         const char* tip) {
  auto* check = new QCheckBox(QString::fromUtf8(text), this);
  check->setObjectName(QString::fromUtf8(name));
  SetTip(*check, QString::fromUtf8(tip != nullptr ? tip : text).trimmed());
  // Without a tip of its own the box shows none; its name is still read out.
  if (tip == nullptr) check->setToolTip(QString());
  check->move(units_.Point(x, y));
  check->resize(check->sizeHint().width(), units_.Y(kRowHeight));
  return check;
}

QSpinBox* SpeechControlWindow::AddSpin(const char* name, int x, int y, int width, const char* tip) {
  auto* spin = new QSpinBox(this);
  spin->setObjectName(QString::fromUtf8(name));
  SetTip(*spin, QString::fromUtf8(tip));
  spin->setRange(1, 10);
  spin->setGeometry(units_.Rect(x, y, width, std::min(kRowHeight + 1, kHeight - y)));
  return spin;
}

QPushButton* SpeechControlWindow::AddButton(const char* name, int x, int y, int width, int height,
                                            const char* tip) {
  auto* button = new QPushButton(this);
  button->setObjectName(QString::fromUtf8(name));
  SetTip(*button, QString::fromUtf8(tip));
  button->setGeometry(units_.Rect(x, y, width, height));
  button->setIconSize(QSize(units_.X(width) - 6, units_.Y(height) - 6));
  button->setFocusPolicy(Qt::TabFocus);
  return button;
}

void SpeechControlWindow::AddPrompt(const char* name, const char* text, int x, int y, int width) {
  auto* prompt = new QLabel(QString::fromUtf8(text), this);
  if (name != nullptr) prompt->setObjectName(QString::fromUtf8(name));
  prompt->setGeometry(units_.Rect(x, y, width, kRowHeight));
}

void SpeechControlWindow::AddFrame(int x, int y, int width, int height, const char* colour) {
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

void SpeechControlWindow::BuildControls() {
  AddFrame(277, 12, 41, 31);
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
    uint8_t TransmitSettings::*local;
  } switches[] = {
      {"LOC:LIMITER", 7, 14, " Limiter", nullptr, &TransmitSettings::limiter},
      {"LOC:COMPRESSOR", 121, 14, " Compression", "\"Compress\" volume dynamics",
       &TransmitSettings::compressor},
      {"LOC:NOISEGATE", 7, 27, " Noise Gate", nullptr, &TransmitSettings::noiseGate},
      {"LOC:TXAGC", 121, 28, " AGC", nullptr, &TransmitSettings::txAgc},
      {"LOC:TXEQ", 7, 41, " EQ", nullptr, &TransmitSettings::txEq},
  };
  for (const auto& s : switches)
    switches_.emplace_back(AddCheck(s.name, s.x, s.y, s.text, s.tip), s.local);

  const struct {
    const char* name;
    const char* prompt;
    int x;
    int y;
    const char* tip;
    uint8_t TransmitSettings::*local;
  } levels[] = {
      {"LOC:LIMITERCUT", "Threshold", 96, 14, "Limiter threshold", &TransmitSettings::limiterCut},
      {"LOC:COMPRESSORCUT", "Threshold", 210, 14, "Compression delay factor",
       &TransmitSettings::compressorCut},
      {"LOC:COMPRESSORRATIO", "Ratio", 254, 14, "Compression degree/aggression",
       &TransmitSettings::compressorRatio},
      {"LOC:NOISEGATECUT", "Threshold", 96, 27, "Noise gate threshold",
       &TransmitSettings::noiseGateCut},
  };
  for (const auto& l : levels) {
    const int promptWidth = l.prompt[0] == 'R' ? 20 : 34;
    AddPrompt(nullptr, l.prompt, l.x - promptWidth - 1, l.y + 1, promptWidth);
    levels_.emplace_back(AddSpin(l.name, l.x, l.y, kLevelSpinWidth, l.tip), l.local);
  }
  // These two have no tip of their own; the prompt is read out instead.
  for (const char* name : {"LOC:LIMITERCUT", "LOC:NOISEGATECUT"})
    findChild<QSpinBox*>(QString::fromUtf8(name))->setToolTip(QString());

  AddSliders();

  allowTxCheck_ = AddCheck("LOC:ALLOWTX", 279, 15, " Tx", "Allow transmit on/off");
  dvkRepeatCheck_ = AddCheck("LOC:DVKREPEAT", 279, 23, " DVK",
                             "Ignore DVK (Digital Voice Kkeyer) macro key 'repeat' behavior");
  AddPrompt(nullptr, " Repeat", 283, 31, 30);
  auto* receive = AddButton("RECEIVEDSP", 304, 13, 13, 13, "Switch to receive DSP processing");
  receive->setIcon(style()->standardIcon(QStyle::SP_MediaVolume));

  record_ = AddButton("RECORD", 278, 46, 18, 14, "Start/Stop DSP ouput to a wave file");
  record_->setIcon(RecordIcon());
  selectRecordFile_ = AddButton("SELECTRECORDFILE", 297, 46, 18, 14, "Select DSP ouput wave file");
  selectRecordFile_->setText(QStringLiteral("..."));
  auto* help = AddButton("HELP", 299, 60, 16, 14, "Detailed help information");
  help->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
  connect(help, &QPushButton::clicked, this,
          [this] { emit helpRequested(QString::fromUtf8(kHelpKeyword)); });
  auto* kill = AddButton("KILL", 290, 96, 18, 14, "Close the real-time DSP window");
  kill->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

  AddPrompt(nullptr, "Input Level", 8, 104, 38);
  level_ = new QProgressBar(this);
  level_->setObjectName(QStringLiteral("AUDIOLEVEL"));
  level_->setAccessibleName(QStringLiteral("Input Level"));
  level_->setRange(0, 100);
  level_->setTextVisible(false);
  level_->setGeometry(units_.Rect(48, 104, 86, 7));

  AddPrompt("DISPLAYSPEED:PROMPT", "Display Speed", 140, 104, 47);
  displaySpeed_ = AddSpin("DISPLAYSPEED", 188, 103, 20, "Speed at which to update display");
  // Kept for the settings; this window has no display speed to offer.
  displaySpeed_->hide();
  findChild<QLabel*>(QStringLiteral("DISPLAYSPEED:PROMPT"))->hide();
  AddPrompt(nullptr, "Volume", 225, 104, 26);
  speakerVolume_ = AddSpin("SPEAKERVOLUME", 252, 103, 20, "Audio output volume");
}

void SpeechControlWindow::AddSliders() {
  for (int band = 0; band < kTxEqBands; ++band) {
    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("SLIDERGROUP:%1").arg(band + 1));
    group->setGeometry(units_.Rect(35 + 24 * band, 42, 22, 58));
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* slider = new EqSlider(group);
    slider->setObjectName(QStringLiteral("LOC:TXEQGAIN_%1").arg(band + 1));
    slider->setAccessibleName(QStringLiteral("EQ band %1").arg(band + 1));
    layout->addWidget(slider, 0, Qt::AlignHCenter);
    sliders_[static_cast<size_t>(band)] = slider;
  }
}

}  // namespace sonarch
