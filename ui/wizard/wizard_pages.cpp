/*
 * Builds the audio wizard's four pages (set-up, automatic level search, done, manual level) as one
 * stacked sheet and stores each control in a WizardPages field so the wizard can read and wire it.
 * Small helpers make labels, buttons, spins and level bars with an object name and a size in
 * dialog units taken from the window's font, so the layout scales with that font. Every control is
 * created with its page as parent, and each page with the sheet as parent, so the sheet owns them
 * through Qt's parent tree. The pages go into the sheet in WizardPage number order, which is what
 * lets Show and Shown convert between a page and its index by one.
 */
#include "ui/wizard/wizard_pages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ui/common/control_tip.h"
#include "ui/common/dialog_units.h"
#include "ui/common/help_window.h"
#include "ui/wizard/audio_wizard.h"
#include "ui/wizard/wizard_rules.h"

namespace sonarch {
namespace {

// Control widths in dialog units.
constexpr int kListWidth = 80;
// The small spin holds at most two digits and a sign: bypass volume -32..32, gain 3..10, speaker
// volume 1..10.
constexpr int kSpinWidth = 40;
constexpr int kSmallSpinWidth = 24;
constexpr int kButtonWidth = 40;
constexpr int kBarWidth = 120;

// Each label is parented to the page it sits on, so it is deleted with that page.
QLabel* Text(const char* text, QWidget* page) {
  return new QLabel(QString::fromUtf8(text), page);
}

// Each string gets its own label, one per row, which keeps the long instructions on the lines they
// were written on.
void AddTexts(QVBoxLayout* layout, QWidget* page, std::initializer_list<const char*> texts) {
  for (const char* text : texts) layout->addWidget(Text(text, page));
}

// The tip is optional; the minimum width gives short captions such as &Back the same width as
// longer ones. The ampersand marks the Alt key mnemonic.
QPushButton* Button(const char* name, const char* text, const char* tip, QWidget* page,
                    const DialogUnits& units) {
  auto* button = new QPushButton(QString::fromUtf8(text), page);
  button->setObjectName(QString::fromUtf8(name));
  if (tip != nullptr) SetTip(*button, QString::fromUtf8(tip));
  button->setMinimumWidth(units.X(kButtonWidth));
  return button;
}

// Each page that offers help gets its own button; all of them open the one topic named by the
// wizard's help keyword, and the lambda captures nothing.
QPushButton* HelpButton(QWidget* page, const DialogUnits& units) {
  QPushButton* help = Button("HELP", "&Help", nullptr, page, units);
  QObject::connect(help, &QPushButton::clicked,
                   [] { HelpWindow::ShowTopic(AudioWizard::kHelpKeyword); });
  return help;
}

// The leading stretch pushes the buttons to the right edge, in the order given.
QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  for (QPushButton* button : buttons) row->addWidget(button);
  return row;
}

// Keyboard tracking is off, so the value changes only when typing is committed (Enter or loss of
// focus), not on each keystroke: typing 44100 does not pass through 4, 44 and 441.
QSpinBox* Spin(const char* name, int low, int high, const char* tip, QWidget* page, int width,
               const DialogUnits& units) {
  auto* spin = new QSpinBox(page);
  spin->setObjectName(QString::fromUtf8(name));
  spin->setRange(low, high);
  spin->setKeyboardTracking(false);
  if (tip != nullptr) SetTip(*spin, QString::fromUtf8(tip));
  spin->setFixedWidth(units.X(width));
  return spin;
}

// A bar is voiced by the prompt beside it.
QProgressBar* LevelBar(const char* name, const char* prompt, QWidget* page,
                       const DialogUnits& units) {
  // The 0..100 range matches what GainBarValue and LevelBarValue return. The percentage text is
  // hidden, so only the bar's length shows the value.
  auto* bar = new QProgressBar(page);
  bar->setObjectName(QString::fromUtf8(name));
  bar->setAccessibleName(QString::fromUtf8(prompt));
  bar->setRange(0, 100);
  bar->setTextVisible(false);
  bar->setMinimumWidth(units.X(kBarWidth));
  return bar;
}

}  // namespace

// The sheet is a child of the wizard window; the units come from that window's font.
WizardPages::WizardPages(QWidget* window) : sheet(new QStackedWidget(window)) {
  const DialogUnits units(window->font());

  // Set-up.
  auto* setup = new QWidget(sheet);
  auto* setupLayout = new QVBoxLayout(setup);
  AddTexts(setupLayout, setup,
           {"To setup audio settings:",
            "1) Tune your radio to a clear station with a constant signal (eg music)",
            "2) Set the volume to a comfortable listening level",
            "3) Plug the radio's audio output into one of your soundcard's input lines",
            "4) When ready, select the Next button"});
  // Both lists start empty here; the device and line entries are filled in later.
  mixer = new QComboBox(setup);
  mixer->setObjectName("MIXER");
  SetTip(*mixer, "Select Mixer/Sound card to use");
  mixer->setMinimumWidth(units.X(kListWidth));
  mixerLine = new QComboBox(setup);
  mixerLine->setObjectName("MIXERLINE");
  SetTip(*mixerLine, "Soundcard input line to capture audio from");
  mixerLine->setMinimumWidth(units.X(kListWidth));
  boost = new QCheckBox(" Boost", setup);
  boost->setObjectName("BOOST");
  // The lists keep their place whether or not the line has a boost switch.
  QSizePolicy keepPlace = boost->sizePolicy();
  keepPlace.setRetainSizeWhenHidden(true);
  boost->setSizePolicy(keepPlace);
  // Any rate in this range can be entered; whether the card accepts it is tested separately.
  sampleRate = Spin("SAMPLERATE", 2000, 48000, "Sample rate at which to capture audio", setup,
                    kSpinWidth, units);
  bufferTime = new QDoubleSpinBox(setup);
  bufferTime->setObjectName("BUFFERTIME");
  // Wider than the allowed times, so that a typed value reaches the limit
  // rule instead of being refused by the spin.
  bufferTime->setRange(0.0, 9.99);
  // A quarter-second step with two decimals, so stepped values such as 1.25 show exactly.
  bufferTime->setSingleStep(0.25);
  bufferTime->setDecimals(2);
  bufferTime->setKeyboardTracking(false);
  bufferTime->setFixedWidth(units.X(kSpinWidth));
  // The range fits the int16_t bypassVolumeFactor setting with room to spare.
  bypassVolumeFactor = Spin("BYPASSVOLUMEFACTOR", -32, 32,
                            "Volume adjustment factor for switching between Bypass DSP & DSP",
                            setup, kSmallSpinWidth, units);
  sampleRatePrompt = Text("Sample Rate", setup);
  bufferTimePrompt = Text("Buffer Time", setup);
  // Its tip tells the delay the time gives, so the prompt names it.
  bufferTime->setAccessibleName(bufferTimePrompt->text());

  // Columns 0 to 2 hold the device and line, column 3 stretches as the gap, and columns 4 and 5
  // hold the prompts and spins. Buffer time sits alone in row 0, above the sample rate.
  auto* controls = new QGridLayout;
  controls->addWidget(bufferTimePrompt, 0, 4, Qt::AlignRight);
  controls->addWidget(bufferTime, 0, 5);
  // The prompt spans columns 0 and 1 so that row 2 can put the boost check in column 0 with the
  // line prompt beside it.
  controls->addWidget(Text("Audio Device", setup), 1, 0, 1, 2, Qt::AlignRight);
  controls->addWidget(mixer, 1, 2);
  controls->addWidget(sampleRatePrompt, 1, 4, Qt::AlignRight);
  controls->addWidget(sampleRate, 1, 5);
  controls->addWidget(boost, 2, 0);
  controls->addWidget(Text("Input Line", setup), 2, 1, Qt::AlignRight);
  controls->addWidget(mixerLine, 2, 2);
  controls->addWidget(Text("Bypass Volume", setup), 2, 4, Qt::AlignRight);
  controls->addWidget(bypassVolumeFactor, 2, 5, Qt::AlignRight);
  controls->setColumnStretch(3, 1);
  setupLayout->addLayout(controls);
  // Only the Help buttons get a click handler in this file; Next, Cancel and the other buttons are
  // connected elsewhere.
  next = Button("NEXTBUTTON", "&Next", nullptr, setup, units);
  cancel = Button("CANCEL", "&Cancel", "Cancel the Audio Wizard", setup, units);
  setupLayout->addStretch();
  setupLayout->addLayout(ButtonRow({next, HelpButton(setup, units), cancel}));

  // Automatic level search.
  auto* search = new QWidget(sheet);
  auto* searchLayout = new QVBoxLayout(search);
  AddTexts(searchLayout, search, {"Please Wait..."});
  // The first bar shows the input gain and the second the measured input level.
  displayInputLevel = LevelBar("DISPLAYINPUTLEVEL", "Input Gain", search, units);
  audioLevel = LevelBar("AUDIOLEVEL", "Input Level", search, units);
  speakerVolume = Spin("SPEAKERVOLUME", 1, 10, "Output (speaker line) volume level", search,
                       kSmallSpinWidth, units);
  auto* bars = new QGridLayout;
  bars->addWidget(Text("Input Gain", search), 0, 0);
  bars->addWidget(displayInputLevel, 0, 1);
  bars->addWidget(Text("Input Level", search), 1, 0);
  bars->addWidget(audioLevel, 1, 1);
  searchLayout->addLayout(bars);
  AddTexts(searchLayout, search,
           {"(If the wizard does not complete (in a minute), radio volume may be inappropriate.)"});
  auto* speaker = new QHBoxLayout;
  speaker->addWidget(Text("Speaker Volume", search));
  speaker->addWidget(speakerVolume);
  speaker->addStretch();
  searchLayout->addLayout(speaker);
  // The same base name is reused on the manual page with a ":2" suffix (CANCELBUTTON:2,
  // AUDIOLEVEL:2, SPEAKERVOLUME:2), so that every object name stays distinct.
  cancelSearch = Button("CANCELBUTTON", "&Cancel", nullptr, search, units);
  searchLayout->addStretch();
  searchLayout->addLayout(ButtonRow({cancelSearch}));

  // Done.
  auto* done = new QWidget(sheet);
  auto* doneLayout = new QVBoxLayout(done);
  AddTexts(doneLayout, done,
           {"The soundcard audio levels and mixer settings to use with your computer",
            "and audio input have been determined / set.",
            " You should run the Audio Wizard again if you experience audio problems.",
            " (if audio sounds distorted, turn down radio volume & re-run)"});
  finish = Button("FINISH", "&Finish", "Close the Audio Wizard", done, units);
  doneLayout->addStretch();
  doneLayout->addLayout(ButtonRow({finish, HelpButton(done, units)}));

  // Manual level.
  auto* manual = new QWidget(sheet);
  auto* manualLayout = new QVBoxLayout(manual);
  AddTexts(manualLayout, manual,
           {"Adjust the radio volume / \"input gain\" as necessary to bring the",
            "\"input level indicator\" to approximately 70%.",
            "(Lowest possible radio volume will probably give the best results.)",
            "If your radio output has a volume level it will probably need to be adjusted",
            "for much lower than a comfortable listening level if you were listening to it.",
            "(But you should be hearing radio audio only from your computer and",
            "not directly from the radio itself.)"});
  // The spin's range is the same kMinGainLevel..kMaxGainLevel that WizardRun clamps to, so every
  // value the spin shows is a level the run accepts.
  gainLevel = Spin("GAINLEVEL", kMinGainLevel, kMaxGainLevel,
                   "Amplification level for selected audio line", manual, kSmallSpinWidth, units);
  audioLevel2 = LevelBar("AUDIOLEVEL:2", "Input Level", manual, units);
  speakerVolume2 = Spin("SPEAKERVOLUME:2", 1, 10, nullptr, manual, kSmallSpinWidth, units);
  // This spin has no tip, so it gets an accessible name directly instead.
  speakerVolume2->setAccessibleName("Volume");
  auto* levels = new QGridLayout;
  levels->addWidget(Text("Input Gain", manual), 0, 0);
  levels->addWidget(gainLevel, 0, 1);
  levels->addWidget(Text("Input Level", manual), 0, 3, Qt::AlignRight);
  levels->addWidget(audioLevel2, 0, 4);
  levels->addWidget(Text("Volume", manual), 1, 0);
  levels->addWidget(speakerVolume2, 1, 1);
  levels->setColumnStretch(2, 1);
  manualLayout->addLayout(levels);
  back = Button("BACK", "&Back", nullptr, manual, units);
  advanced = Button("ADVANCED", "&Advanced", "Perform fine tuning of audio levels", manual, units);
  doneSkip = Button("CANCELBUTTON:2", "&Done / Skip", "Complete & skip fine tuning", manual, units);
  manualLayout->addStretch();
  manualLayout->addLayout(ButtonRow({back, advanced, HelpButton(manual, units), doneSkip}));

  // In page order, so that a page's number less one is its index.
  for (QWidget* page : {setup, search, done, manual}) sheet->addWidget(page);
}

void WizardPages::Show(WizardPage page) {
  // kSetup (1) becomes index 0 and kManualLevel (4) becomes index 3; the value is not
  // range-checked.
  sheet->setCurrentIndex(static_cast<int>(page) - 1);
}

WizardPage WizardPages::Shown() const {
  // The constructor always adds the four pages, so the index is 0..3 and the result is 1..4.
  return static_cast<WizardPage>(sheet->currentIndex() + 1);
}

}  // namespace sonarch
