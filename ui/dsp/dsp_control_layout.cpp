// The DSP control window's controls, placed in dialog units.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>

#include "ui/common/audio_panel.h"
#include "ui/common/control_tip.h"
#include "ui/dsp/dsp_control_window.h"
#include "ui/dsp/dsp_icons.h"

namespace sonarch {

namespace {

// kRowHeight is the placer's row height; kHeight is the window height in dialog units handed to
// PanelPlacer.
constexpr int kRowHeight = PanelPlacer::kRowHeight;
constexpr int kHeight = DspControlWindow::kHeight;
// Width of every frequency entry in dialog units: entries at x 82 and 217 end at 128 and 263,
// exactly where their bin spins start.
constexpr int kEntryWidth = 46;
// Narrow spin beside an entry; a start spin at 128 ends at 137, where the band's lock check
// begins.
constexpr int kBinSpinWidth = 9;
// Width of the squelch cutoff, noise-reduction stages and delay spins.
constexpr int kValueSpinWidth = 22;

// One band filter's row: its on/off check, start entry and bin spin, lock check, width prompt, and
// width entry and spin. Entries and spins sit one unit above y; the lock check has its own lockY.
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
  // One unit above y for the two pass bands (59 against 60) and equal to y for the reject band
  // (90).
  int lockY;
  const char* widthPrompt;
  FrequencyField width;
  const char* widthName;
  const char* widthTip;
  const char* widthSpin;
  const char* widthSpinTip;
  const char* checkTip;
};

// Indexed by band, in the same order as bandChecks_, startSpins_, widthSpins_ and lockChecks_; the
// rows sit 15 units apart, two pass bands above the reject band.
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

// Creates a right-aligned entry one unit taller than a row, routes its events through this
// window's eventFilter, lets it take drops and files it in entries_ under its field. The two
// cutoff fields plus the six band fields fill the eight slots.
QLineEdit* DspControlWindow::AddEntry(FrequencyField field, const char* name, int x, int y,
                                      const char* tip) {
  auto* entry = new QLineEdit(this);
  entry->setObjectName(QString::fromUtf8(name));
  SetTip(*entry, QString::fromUtf8(tip));
  entry->setAlignment(Qt::AlignRight);
  entry->setGeometry(units_.Rect(x, y, kEntryWidth, kRowHeight + 1));
  entry->installEventFilter(this);
  entry->setAcceptDrops(true);
  entries_[static_cast<size_t>(field)] = entry;
  return entry;
}

// Called by the constructor before the strip and any connections exist; ConnectTransport later
// finds the PAUSE, PLAY, TX and KILL buttons by the object names given here.
void DspControlWindow::BuildControls() {
  const PanelPlacer place(*this, units_, kHeight);
  // Six frames 15 units apart, the first one unit taller. Each control row sits 3 units below its
  // frame's top: rows at 15, 30, 45, 60, 75 and 90.
  for (const int y : {12, 27, 42, 57, 72, 87}) place.Frame(4, y, 272, y == 12 ? 16 : 15);
  PlaceBypass(place);

  // Each plain switch is paired with the ReceiveSettings byte it mirrors, so one loop can copy
  // every switch both ways; EQ has no tip.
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
  // switches_ keeps the table's order.
  for (const auto& s : switches)
    switches_.emplace_back(place.Check(s.name, s.x, s.y, s.text, s.tip), s.local);
  // Only presets switch the tone decoders.
  findChild<QCheckBox*>(QStringLiteral("LOC:DECODEDTMF"))->setEnabled(false);
  findChild<QCheckBox*>(QStringLiteral("LOC:DECODECTCSS"))->setEnabled(false);

  // A null name gives an unnamed label.
  place.Prompt(nullptr, "Squelch Level", 204, 15, 46);
  squelchCut_ =
      place.Spin("LOC:SQUELCHCUT", 251, 14, kValueSpinWidth, 1, 10, "Squelch Cutoff Level");

  allowTx_ = place.Check("LOC:ALLOWTX", 279, 15, " Tx", "Allow transmit on/off");
  // A 13-unit square icon button; its click is connected by the name "TX".
  auto* tx = place.Button("TX", 304, 13, 13, 13, "Switch to transmit/speech DSP processing");
  tx->setIcon(MicrophoneIcon());
  // The check's " DVK" and the " Repeat" prompt under it form a two-line caption.
  dvkRepeat_ = place.Check("LOC:DVKREPEAT", 279, 23, " DVK",
                           "Ignore DVK (Digital Voice Kkeyer) macro key 'repeat' behavior");
  place.Prompt(nullptr, " Repeat", 283, 31, 30);

  place.Prompt(nullptr, "Filter Stages", 82, 30, 45);
  // Noise reduction: 3 to 75 filter stages, delay 1 to 50.
  lmsLen_ = place.Spin("LOC:LMSLEN", 128, 29, kValueSpinWidth, 3, 75, "Noise Reduction Aggression");
  place.Prompt(nullptr, "Delay", 153, 30, 22);
  lmsDelay_ =
      place.Spin("LOC:LMSDELAY", 176, 29, kValueSpinWidth, 1, 50, "Noise Reduction Fine Tuning");

  AddEntry(FrequencyField::kHighFreq, "HIGHFREQ", 82, 44, "Reject Below Filter Frequency");
  // The reject-below bin runs from 1 to 1023.
  highBin_ = place.Spin("LOC:HIGHBIN", 128, 44, kBinSpinWidth, 1, 1023,
                        "Adjust Reject Below Cutoff Frequency");
  AddEntry(FrequencyField::kLowFreq, "LOWFREQ", 217, 44, "Reject Above Filter Frequency");
  // 1024 is a cut-off above the spectrum: nothing rejected.
  lowBin_ = place.Spin("LOC:LOWBIN", 263, 44, kBinSpinWidth, 0, 1024,
                       "Adjust Reject Above Cutoff Frequency");

  // Places the three band rows from kBandRows; start spins run 0 to 1022 and width spins 1 to
  // 1023.
  for (int i = 0; i < kBandCount; ++i) {
    const BandRow& row = kBandRows[i];
    bandChecks_[i] = place.Check(row.check, 8, row.y, row.checkText, row.checkTip);
    AddEntry(row.start, row.startName, 82, row.y - 1, row.startTip);
    startSpins_[i] =
        place.Spin(row.startSpin, 128, row.y - 1, kBinSpinWidth, 0, 1022, row.startSpinTip);
    lockChecks_[i] = place.Check(row.lock, 137, row.lockY, "",
                                 "Disable/Enable automatic start frequency adjustment");
    lockChecks_[i]->setIcon(LockIcon());
    // With no text, the lock check is shrunk to its icon's natural width and one row's height,
    // converted to pixels by units_.
    lockChecks_[i]->resize(lockChecks_[i]->sizeHint().width(), units_.Y(kRowHeight));
    // The 61-unit prompt at 155 ends at 216, one unit before the width entry.
    place.Prompt(nullptr, row.widthPrompt, 155, row.y, 61);
    AddEntry(row.width, row.widthName, 217, row.y - 1, row.widthTip);
    widthSpins_[i] =
        place.Spin(row.widthSpin, 263, row.y - 1, kBinSpinWidth, 1, 1023, row.widthSpinTip);
  }

  PlaceRecordAndHelp(place, kHelpKeyword);
  // Pause at 278 and play at 299, each 18 units wide, leaving a 3-unit gap.
  auto* pause = place.Button("PAUSE", 278, 78, 18, 14, "Suspend / Mute audio output");
  pause->setIcon(style()->standardIcon(QStyle::SP_MediaPause));
  auto* play = place.Button("PLAY", 299, 78, 18, 14,
                            "Resume (listening to) audio output (when \"paused/suspended\")");
  play->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
  PlaceBottomRow(place);
}

}  // namespace sonarch
