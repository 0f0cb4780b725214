// The Morse window's controls, placed in dialog units.
#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTextEdit>

#include "ui/common/control_tip.h"
#include "ui/common/qt_text.h"
#include "ui/cw/cw_control_window.h"
#include "ui/cw/cw_window_rules.h"

namespace sonarch {

namespace {

constexpr int kRowHeight = 10;
constexpr int kReceiveRow = 2;
constexpr int kReceiveButtons = 14;
constexpr int kReceiveText = 27;
constexpr int kSendRow = 70;
constexpr int kSendSettings = 82;
constexpr int kSendText = 94;
// The columns the status readouts of both panes share.
constexpr int kStateX = 64;
constexpr int kElementsX = 112;
constexpr int kKeyDownX = 154;
constexpr int kSpeedX = 165;

// The received and the queued text are shown in a fixed-pitch font so the
// send cursor box covers exactly one character.
QFont TextFont() {
  QFont font(QStringLiteral("Courier New"), 9);
  font.setStyleHint(QFont::TypeWriter);
  return font;
}

}  // namespace

QPushButton* CwControlWindow::AddButton(const char* name, const char* text, int x, int y, int width,
                                        const char* tip) {
  auto* button = new QPushButton(Text(text), this);
  button->setObjectName(Text(name));
  SetTip(*button, Text(tip));
  button->setGeometry(units_.Rect(x, y, width, kRowHeight + 1));
  button->setFocusPolicy(Qt::TabFocus);
  return button;
}

QLabel* CwControlWindow::AddReadout(const char* name, int x, int y, int width, const char* tip) {
  auto* readout = new QLabel(this);
  readout->setObjectName(Text(name));
  SetTip(*readout, Text(tip));
  readout->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  readout->setGeometry(units_.Rect(x, y, width, kRowHeight));
  return readout;
}

QSpinBox* CwControlWindow::AddSpin(const char* name, const char* prompt, int x, int y,
                                   int promptWidth, int low, int high, const char* tip) {
  auto* label = new QLabel(Text(prompt), this);
  label->setGeometry(units_.Rect(x, y, promptWidth, kRowHeight));
  auto* spin = new QSpinBox(this);
  spin->setObjectName(Text(name));
  SetTip(*spin, Text(tip));
  spin->setRange(low, high);
  spin->setGeometry(units_.Rect(x + promptWidth, y - 1, 20, kRowHeight + 1));
  label->setBuddy(spin);
  return spin;
}

QCheckBox* CwControlWindow::AddCheck(const char* name, const char* text, int x, int y, int width,
                                     const char* tip) {
  auto* check = new QCheckBox(Text(text), this);
  check->setObjectName(Text(name));
  SetTip(*check, Text(tip));
  check->setGeometry(units_.Rect(x, y, width, kRowHeight));
  return check;
}

QTextEdit* CwControlWindow::AddText(const char* name, int y, int height, int columns,
                                    const char* tip) {
  auto* text = new QTextEdit(this);
  text->setObjectName(Text(name));
  SetTip(*text, Text(tip));
  text->setFont(TextFont());
  text->setAcceptRichText(false);
  text->setLineWrapMode(QTextEdit::FixedColumnWidth);
  text->setLineWrapColumnOrWidth(columns);
  text->setWordWrapMode(QTextOption::WrapAnywhere);
  text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  text->setContextMenuPolicy(Qt::NoContextMenu);
  text->setGeometry(units_.Rect(4, y, kWidth - 8, height));
  return text;
}

void CwControlWindow::BuildControls() {
  // Receive pane.
  auto* signalPrompt = new QLabel(tr("Signal #"), this);
  signalPrompt->setGeometry(units_.Rect(4, kReceiveRow, 28, kRowHeight));
  auto* signalGroup = new QButtonGroup(this);
  for (int n = 1; n <= 2; ++n) {
    auto* radio = new QRadioButton(QString::number(n), this);
    radio->setObjectName(QStringLiteral("SIGNALNUM:%1").arg(n));
    SetTip(*radio, tr("Select 1 of 2 established signals"));
    radio->setGeometry(units_.Rect(32 + 15 * (n - 1), kReceiveRow, 15, kRowHeight));
    signalGroup->addButton(radio, n);
    signalButtons_[static_cast<std::size_t>(n - 1)] = radio;
  }
  signalGroup->setObjectName(QStringLiteral("SIGNALNUM"));
  connect(signalGroup, &QButtonGroup::idClicked, this, &CwControlWindow::SelectSignal);
  rcvState_ = AddReadout("RCVSTATE", kStateX, kReceiveRow, 46, "State of the receive decoder");
  rcvString_ = AddReadout("RCVSTRING", kElementsX, kReceiveRow, 40,
                          "Dots and dashes of the character received");
  rcvChar_ = AddReadout("RCVCHAR", kKeyDownX, kReceiveRow, 9, "Lit while the received tone is on");
  rcvSpeed_ = AddReadout("RCVSPEED", kSpeedX, kReceiveRow, kWidth - 4 - kSpeedX,
                         "Speed of the received signal");

  AddButton("CLEAR:2", "Clear", 4, kReceiveButtons, 26, "Clear CW receive window");
  AddButton("RELOCK:2", "ReLock", 32, kReceiveButtons, 28,
            "Attempt to (re)lock on signal in Code Copy Bar");
  AddButton("PAUSE", "(Un)Pause", 62, kReceiveButtons, 36, "Pause/(Un)Pause decoding");
  noiseAverage_ = AddSpin("NOISEAVERAGE", "Noise Factoring Width", 100, kReceiveButtons + 1, 72, 1,
                          7, "Width of area to establish the noise level");
  autoDrift_ = AddCheck("AUTODRIFTADJUST", " Auto Drift Adjust", 195, kReceiveButtons + 1, 66,
                        "Automatically track signals frequency");
  autoLevel_ = AddCheck("AUTOLEVELADJUST", " Level Adjust", 263, kReceiveButtons + 1, 51,
                        "Automatically adjust to signals amplitude");
  rcvDisplay_ =
      AddText("RCVDISPLAY", kReceiveText, kSendRow - kReceiveText - 3,
              static_cast<int>(MorseDecoder::kDisplayDrop), "Text received from the signal");
  rcvDisplay_->setReadOnly(true);

  // Send pane.
  AddButton("CLEAR", "Clear", 4, kSendRow, 26, "Clear CW send window");
  AddButton("RELOCK", "ReLock", 32, kSendRow, 28, "Attempt to (re)lock on keyer / straight key");
  sndState_ = AddReadout("SNDSTATE", kStateX, kSendRow, 46, "State of the send side");
  sndString_ = AddReadout("SNDSTRING", kElementsX, kSendRow, 40,
                          "Dots and dashes of the character keyed by hand");
  sndChar_ = AddReadout("SNDCHAR", kKeyDownX, kSendRow, 9, "Lit while a paddle keys");
  sndSpeed_ =
      AddReadout("SNDSPEED", kSpeedX, kSendRow, kWidth - 4 - kSpeedX, "Speed of the sent signal");

  charSpeed_ = AddSpin("CWCHARSPEED", "Char. Speed", 4, kSendSettings + 1, 36, 3, 50,
                       "Character speed at which to send");
  wordSpeed_ = AddSpin("CWWORDSPEED", "Word", 62, kSendSettings + 1, 16, 3, 50,
                       "Word speed at which to send");
  rightHanded_ = AddCheck("RIGHTHANDEDKEY", " Right Handed", 100, kSendSettings + 1, 56,
                          "Use keyer as right handed");
  paddles_ = AddReadout("PADDLES", 158, kSendSettings, 36, "Whether Morse paddles are connected");
  speakerVolume_ =
      AddSpin("SPEAKERVOLUME", "Volume", 196, kSendSettings + 1, 22, 1, 10, "Audio output volume");
  bypass_ = AddCheck("LOC:BYPASSDSP", " Tune/Bypass", 240, kSendSettings + 1, 50,
                     "Suspend processing CW");
  auto* help = AddButton("HELP", "", 291, kSendSettings, 11, "Detailed help information");
  help->setIcon(QIcon(QStringLiteral(":/icons/help.svg")));
  auto* exit = AddButton("CWEXIT", "", 303, kSendSettings, 11, "Close the morse code window");
  exit->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

  sndDisplay_ =
      AddText("SNDDISPLAY", kSendText, kHeight - kSendText - 1, kSendColumns, "Text to send as CW");
  sndDisplay_->setAcceptDrops(false);
  sndDisplay_->installEventFilter(this);
  // The box marks the next character to send; only while sending.
  sndBox_ = new QFrame(this);
  sndBox_->setObjectName(QStringLiteral("SNDBOX"));
  sndBox_->setFrameStyle(QFrame::Box | QFrame::Plain);
  sndBox_->setStyleSheet(QStringLiteral("QFrame { color: red; }"));
  sndBox_->setAttribute(Qt::WA_TransparentForMouseEvents);
  sndBox_->hide();
}

}  // namespace sonarch
