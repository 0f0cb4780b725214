// The speech control window's controls, placed in dialog units.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/common/audio_panel.h"
#include "ui/speech/eq_slider.h"
#include "ui/speech/speech_control_window.h"

namespace sonarch {

namespace {

constexpr int kHeight = SpeechControlWindow::kHeight;
constexpr int kLevelSpinWidth = 22;

}  // namespace

void SpeechControlWindow::BuildControls() {
  const PanelPlacer place(*this, units_, kHeight);
  PlaceBypass(place);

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
    switches_.emplace_back(place.Check(s.name, s.x, s.y, s.text, s.tip), s.local);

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
    place.Prompt(nullptr, l.prompt, l.x - promptWidth - 1, l.y + 1, promptWidth);
    levels_.emplace_back(place.Spin(l.name, l.x, l.y, kLevelSpinWidth, 1, 10, l.tip), l.local);
  }
  // These two have no tip of their own; the prompt is read out instead.
  for (const char* name : {"LOC:LIMITERCUT", "LOC:NOISEGATECUT"})
    findChild<QSpinBox*>(QString::fromUtf8(name))->setToolTip(QString());

  AddSliders();

  allowTxCheck_ = place.Check("LOC:ALLOWTX", 279, 15, " Tx", "Allow transmit on/off");
  dvkRepeatCheck_ = place.Check("LOC:DVKREPEAT", 279, 23, " DVK",
                                "Ignore DVK (Digital Voice Kkeyer) macro key 'repeat' behavior");
  place.Prompt(nullptr, " Repeat", 283, 31, 30);
  auto* receive = place.Button("RECEIVEDSP", 304, 13, 13, 13, "Switch to receive DSP processing");
  receive->setIcon(style()->standardIcon(QStyle::SP_MediaVolume));

  PlaceRecordAndHelp(place, kHelpKeyword);
  PlaceBottomRow(place);
  // Kept for the settings; this window has no display speed to offer.
  displaySpeed_->hide();
  findChild<QLabel*>(QStringLiteral("DISPLAYSPEED:PROMPT"))->hide();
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
