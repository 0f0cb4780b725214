#include "ui/wizard/audio_wizard.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <string>

#include "data/startup/ini_file.h"
#include "data/startup/preserved_settings.h"
#include "engine/engine_events.h"
#include "settings/engine_settings_keys.h"
#include "ui/common/dialog_units.h"
#include "ui/common/help_window.h"
#include "ui/common/numbered_event.h"
#include "ui/common/qt_text.h"
#include "ui/common/window_events.h"
#include "ui/common/window_placement.h"

namespace sonarch {
namespace {

constexpr int kWindowWidth = 230;  // dialog units
constexpr int kWindowHeight = 103;
constexpr int kFontPixels = 14;

constexpr uint16_t kMessageNoRate = 1037;
constexpr uint16_t kMessageOtherRate = 1038;
constexpr uint16_t kMessageNoMixer = 1041;
constexpr uint16_t kMessageBadDevice = 1042;
constexpr uint16_t kMessageWizardFailed = 1048;

class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// The settings the wizard looks after, as the engine holds them now.
WizardSettings EngineState(AudioEngine& engine) {
  auto locked = engine.Edit();
  const MixerSettings& mixer = locked.MixerConfig();
  const EngineParameters& params = locked.Parameters();
  const EngineSettings& settings = locked.Settings();
  return {mixer.mixer,         mixer.mixerLine,     mixer.mixerLineBoost,
          params.inputVolume,  settings.sampleRate, mixer.bypassVolumeFactor,
          settings.bufferTime, params.suspendState, params.restarting};
}

}  // namespace

namespace {
// Where the wizard was left, as every window keeps it.
constexpr std::string_view kProcedure = "AudioWizard";
}  // namespace

AudioWizard::AudioWizard(UiContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window),
      context_(context),
      engine_(context.engine),
      run_(EngineState(engine_)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle("Audio Wizard");
  HelpWindow::SetTopic(*this, kHelpKeyword);
  QFont font("Arial");
  font.setPixelSize(kFontPixels);
  setFont(font);
  pages_ = std::make_unique<WizardPages>(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(pages_->sheet);
  // Every page's texts stay whole, on any screen.
  setFixedSize(DialogUnits(font).Size(kWindowWidth, kWindowHeight).expandedTo(sizeHint()));
  const IniFile positions(context_.dataFolder / kWindowPositionsFile);
  WindowPlacement(positions).Restore(*this, kProcedure);
  Connect();
  Open();
}

AudioWizard::~AudioWizard() {
  Shutdown();
}

void AudioWizard::setVisible(bool visible) {
  QWidget::setVisible(visible && !closed_);
}

void AudioWizard::Open() {
  const WizardSettings opening = run_.Opening();
  {
    auto locked = engine_.Edit();
    locked.Settings().sampleRate = opening.sampleRate;
    locked.Settings().bufferTime = LimitBufferTime(opening.bufferTime);
  }
  context_.windows.Register(Client::WizardCheck, this);
  context_.windows.Post(Client::MainFrame, kEventWizardOpened);
  if (AudioWindowOpen()) {
    ReopenMixer();
    if (!engine_.StartStreams(StreamStart::kStop)) {
      close();
      return;
    }
    for (QWidget* control :
         std::initializer_list<QWidget*>{pages_->sampleRate, pages_->sampleRatePrompt,
                                         pages_->bufferTime, pages_->bufferTimePrompt}) {
      control->setEnabled(false);
    }
    RefreshAudioWindows();
  }
  pages_->Show(WizardPage::kSetup);
  {
    const QSignalBlocker blockRate(pages_->sampleRate);
    const QSignalBlocker blockTime(pages_->bufferTime);
    const QSignalBlocker blockBypass(pages_->bypassVolumeFactor);
    pages_->sampleRate->setValue(static_cast<int>(opening.sampleRate));
    pages_->bufferTime->setValue(LimitBufferTime(opening.bufferTime));
    pages_->bypassVolumeFactor->setValue(opening.bypassVolumeFactor);
  }
  ShowLatency();
  uint16_t speakerVolume = 0;
  {
    auto locked = engine_.Edit();
    speakerVolume = locked.MixerConfig().speakerVolume;
  }
  ShowSpeakerVolume(speakerVolume);
  if (!FillLists()) {
    context_.messages.Show(kMessageNoMixer);
    close();
    return;
  }
  // The window stays centred when the screen changes size or resolution.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    connect(screen, &QScreen::geometryChanged, this,
            [this](const QRect& area) { move(area.center() - rect().center()); });
  }
}

void AudioWizard::Connect() {
  WizardPages& p = *pages_;
  connect(p.mixer, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index < 0) return;
    {
      auto locked = engine_.Edit();
      locked.MixerConfig().mixer = pages_->mixer->itemText(index).toStdString();
    }
    FillLines();
  });
  connect(p.mixerLine, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index < 0) return;
    {
      auto locked = engine_.Edit();
      locked.MixerConfig().mixerLine = pages_->mixerLine->itemText(index).toStdString();
    }
    ShowBoost();
  });
  connect(p.boost, &QCheckBox::toggled, this, [this](bool on) {
    auto locked = engine_.Edit();
    locked.MixerConfig().mixerLineBoost = on ? 1 : 0;
  });
  connect(p.sampleRate, &QSpinBox::valueChanged, this, [this] {
    (void)TestSampleRate();
    ShowLatency();
  });
  connect(p.bufferTime, &QDoubleSpinBox::valueChanged, this, [this](double value) {
    const float limited = LimitBufferTime(static_cast<float>(value));
    {
      const QSignalBlocker block(pages_->bufferTime);
      pages_->bufferTime->setValue(limited);
    }
    ShowLatency();
    auto locked = engine_.Edit();
    locked.Settings().bufferTime = limited;
  });
  connect(p.bypassVolumeFactor, &QSpinBox::valueChanged, this, [this](int value) {
    auto locked = engine_.Edit();
    locked.MixerConfig().bypassVolumeFactor = static_cast<int16_t>(value);
  });
  for (QSpinBox* speaker : {p.speakerVolume, p.speakerVolume2}) {
    connect(speaker, &QSpinBox::valueChanged, this, [this](int value) {
      {
        auto locked = engine_.Edit();
        locked.MixerConfig().speakerVolume = static_cast<uint16_t>(value);
      }
      ShowSpeakerVolume(value);
      engine_.ApplyAudioRouting();
    });
  }
  connect(p.gainLevel, &QSpinBox::valueChanged, this, [this](int value) {
    {
      auto locked = engine_.Edit();
      locked->inputVolume = run_.SetGainLevel(value);
    }
    engine_.ApplyAudioRouting();
  });

  connect(p.next, &QPushButton::clicked, this, &AudioWizard::Next);
  connect(p.advanced, &QPushButton::clicked, this, &AudioWizard::Advanced);
  connect(p.back, &QPushButton::clicked, this,
          [this] { LeaveLevelPage(run_.Back(), WizardPage::kSetup); });
  connect(p.doneSkip, &QPushButton::clicked, this,
          [this] { LeaveLevelPage(run_.Skip(), WizardPage::kDone); });
  for (QPushButton* cancel : {p.cancel, p.cancelSearch}) {
    connect(cancel, &QPushButton::clicked, this, [this] {
      if (!run_.Cancel()) return;
      TakeEntries();
      close();
    });
  }
  connect(p.finish, &QPushButton::clicked, this, [this] {
    if (!run_.Finish()) return;
    TakeEntries();
    close();
  });
}

bool AudioWizard::AudioWindowOpen() const {
  const ClientSlots& clients = context_.windows.clients();
  return clients.IsFilled(Client::DspControl) || clients.IsFilled(Client::Recorder) ||
         clients.IsFilled(Client::CwControl);
}

void AudioWizard::ReopenMixer() {
  auto locked = engine_.Edit();
  const EngineParameters& params = locked.Parameters();
  const RoutingState state{params.suspendState, params.inputVolume, params.fileInputMode != 0, 0};
  // A mixer that fails to open has recorded the engine's error, which the
  // frame reports; the wizard goes on with the streams either way.
  (void)locked.Mixer().ReopenMixerIfNeeded(state, !engine_.Running());
  // Routes again with the keyer's state, which only the engine knows.
  engine_.ApplyAudioRouting();
}

void AudioWizard::RefreshAudioWindows() {
  context_.windows.Post(Client::DspControl, kEventLevel);
  context_.windows.Post(Client::CwControl, kEventLevel);
  context_.windows.Post(Client::Recorder, kEventRecordStopped);
}

bool AudioWizard::FillLists() {
  std::vector<std::string> devices;
  std::string mixer;
  {
    auto locked = engine_.Edit();
    devices = locked.Mixer().ListDevices();
    mixer = locked.MixerConfig().mixer;
  }
  const std::optional<size_t> chosen = ChooseDevice(devices, mixer);
  {
    const QSignalBlocker block(pages_->mixer);
    pages_->mixer->clear();
    for (const std::string& name : devices) pages_->mixer->addItem(Text(name));
    pages_->mixer->setCurrentIndex(chosen ? static_cast<int>(*chosen) : -1);
  }
  if (!chosen) {
    const QSignalBlocker block(pages_->mixerLine);
    pages_->mixerLine->clear();
    auto locked = engine_.Edit();
    locked.MixerConfig().mixer.clear();
    locked.MixerConfig().mixerLine.clear();
    return false;
  }
  {
    auto locked = engine_.Edit();
    locked.MixerConfig().mixer = devices[*chosen];
  }
  FillLines();
  return true;
}

void AudioWizard::FillLines() {
  std::vector<std::string> lines;
  std::string line;
  {
    auto locked = engine_.Edit();
    lines = locked.Mixer().ListInputLines(locked.MixerConfig().mixer);
    line = locked.MixerConfig().mixerLine;
  }
  const std::optional<size_t> chosen = ChooseLine(lines, line);
  {
    const QSignalBlocker block(pages_->mixerLine);
    pages_->mixerLine->clear();
    for (const std::string& name : lines) pages_->mixerLine->addItem(Text(name));
    pages_->mixerLine->setCurrentIndex(chosen ? static_cast<int>(*chosen) : -1);
  }
  {
    auto locked = engine_.Edit();
    locked.MixerConfig().mixerLine = chosen ? lines[*chosen] : std::string();
  }
  ShowBoost();
}

void AudioWizard::ShowBoost() {
  std::string line;
  int state = kNoBoostControl;
  uint32_t boost = 0;
  {
    auto locked = engine_.Edit();
    const MixerSettings& mixer = locked.MixerConfig();
    line = mixer.mixerLine;
    boost = mixer.mixerLineBoost;
    if (!line.empty()) state = locked.Mixer().BoostState(mixer.mixer, line);
  }
  const bool hasBoost = state != kNoBoostControl;
  pages_->boost->setVisible(hasBoost);
  pages_->boost->setEnabled(hasBoost);
  if (hasBoost && run_.BoostLineChanged(line)) {
    const QSignalBlocker block(pages_->boost);
    pages_->boost->setChecked(BoostChecked(boost));
  }
}

void AudioWizard::ShowLatency() {
  const auto rate = static_cast<uint32_t>(pages_->sampleRate->value());
  const float seconds = static_cast<float>(pages_->bufferTime->value());
  pages_->bufferTime->setToolTip(QString::fromStdString(BufferTimeTip(rate, seconds)));
}

bool AudioWizard::TestSampleRate() {
  const WaitCursor wait;
  const auto rate = static_cast<uint32_t>(pages_->sampleRate->value());
  engine_.Edit().Settings().sampleRate = rate;
  if (engine_.TestSampleRate(rate)) {
    run_.RatePassed(rate);
    return true;
  }
  for (const RateDirection direction : RateSearchDirections(rate, run_.LastTestedRate())) {
    engine_.Edit().Settings().sampleRate = rate;
    if (const uint32_t found = engine_.SearchSampleRate(rate, direction); found != 0) {
      {
        const QSignalBlocker block(pages_->sampleRate);
        pages_->sampleRate->setValue(static_cast<int>(found));
      }
      context_.messages.Show(kMessageOtherRate, {}, std::to_string(found));
      pages_->sampleRate->setFocus();
      return false;
    }
  }
  engine_.Edit().Settings().sampleRate = rate;
  context_.messages.Show(kMessageNoRate, {}, engine_.Error().Get().text);
  // The operator has been told; the error must not come back in a later box.
  engine_.Error().Clear();
  pages_->sampleRate->setFocus();
  return false;
}

void AudioWizard::TakeEntries() {
  pages_->sampleRate->interpretText();
  pages_->bufferTime->interpretText();
  pages_->bypassVolumeFactor->interpretText();
}

void AudioWizard::ShowSpeakerVolume(int volume) {
  for (QSpinBox* speaker : {pages_->speakerVolume, pages_->speakerVolume2}) {
    const QSignalBlocker block(speaker);
    speaker->setValue(volume);
  }
}

void AudioWizard::RefreshBars() {
  uint16_t volume = 0;
  uint32_t level = 0;
  {
    auto locked = engine_.Edit();
    volume = locked->inputVolume;
    level = locked.Results().audioLevel;
  }
  if (pages_->Shown() == WizardPage::kAutoLevel) {
    pages_->displayInputLevel->setValue(GainBarValue(volume));
    pages_->audioLevel->setValue(LevelBarValue(level));
  } else {
    pages_->audioLevel2->setValue(LevelBarValue(level));
  }
  update();
}

void AudioWizard::Next() {
  if (run_.Page() != WizardPage::kSetup) return;
  TakeEntries();
  if (!FillLists()) {
    context_.messages.Show(kMessageBadDevice);
    pages_->mixer->setFocus();
    return;
  }
  {
    auto locked = engine_.Edit();
    if (locked.MixerConfig().mixer.empty() || locked.MixerConfig().mixerLine.empty()) return;
  }
  if (!AudioWindowOpen()) {
    if (!TestSampleRate()) return;
    auto locked = engine_.Edit();
    locked->inputVolume = VolumeForNext(locked->inputVolume);
  }
  engine_.SetAutoLevel(false);
  {
    auto locked = engine_.Edit();
    if (pages_->boost->isEnabled())
      locked.MixerConfig().mixerLineBoost = pages_->boost->isChecked() ? 1 : 0;
    locked.Settings().bufferTime = LimitBufferTime(locked.Settings().bufferTime);
  }
  context_.windows.Register(Client::WizardLevel, this);
  bool started = false;
  {
    const WaitCursor wait;
    started = engine_.RestartForWizard();
  }
  if (!started) {
    context_.windows.Unregister(Client::WizardLevel);
    PostNumberedEvent(this, kEventCheckOverrun);
    return;
  }
  {
    auto locked = engine_.Edit();
    if (const std::optional<uint16_t> volume = run_.StartLevelPage(locked->inputVolume)) {
      locked->inputVolume = *volume;
    }
  }
  engine_.ApplyAudioRouting();
  {
    const QSignalBlocker block(pages_->gainLevel);
    pages_->gainLevel->setValue(run_.GainLevel());
  }
  pages_->Show(WizardPage::kManualLevel);
  RefreshBars();
}

void AudioWizard::Advanced() {
  const std::optional<uint16_t> volume = run_.Advanced();
  if (!volume) return;
  pages_->Show(WizardPage::kAutoLevel);
  {
    auto locked = engine_.Edit();
    locked->inputVolume = *volume;
  }
  engine_.ApplyAudioRouting();
  engine_.SetAutoLevel(true);
  RefreshBars();
}

void AudioWizard::LeaveLevelPage(bool ok, WizardPage page) {
  if (!ok) return;
  const WaitCursor wait;
  pages_->Show(page);
  EndMeasurement();
}

void AudioWizard::EndMeasurement() {
  engine_.SetAutoLevel(false);
  context_.windows.Unregister(Client::WizardLevel);
  if (!AudioWindowOpen()) {
    engine_.ShutdownEngine();
    return;
  }
  ReopenMixer();
  const bool stopped = engine_.StartStreams(StreamStart::kStop);
  if (!closed_) {
    // Still open: the streams stay stopped for restarting, so that Next can
    // start the level page again.
    if (!stopped) close();
    return;
  }
  // The frame restarts the audio window's streams as they were.
  auto locked = engine_.Edit();
  locked->suspendState = run_.Saved().suspendState;
  locked->restarting = run_.Saved().restarting;
}

void AudioWizard::customEvent(QEvent* event) {
  if (event->type() != NumberedEvent::Type()) return;
  switch (static_cast<NumberedEvent*>(event)->number()) {
    case kEventLevel:
      RefreshBars();
      break;
    case kEventLevelFound:
      LeaveLevelPage(run_.LevelFound(), WizardPage::kDone);
      break;
    case kEventCheckOverrun:
      run_.Fail();
      close();
      break;
    case kEventRestored:
    case kEventMaximised:
      Recentre();
      break;
    default:
      break;
  }
}

// Over the frame when it has been restored or maximised, else on the screen.
void AudioWizard::Recentre() {
  QRect area;
  if (const QWidget* frame = context_.windows.Window(Client::MainFrame)) {
    area = frame->frameGeometry();
  } else if (const QScreen* shown = screen()) {
    area = shown->availableGeometry();
  }
  move(area.center() - rect().center());
}

void AudioWizard::closeEvent(QCloseEvent* event) {
  Shutdown();
  QWidget::closeEvent(event);
}

void AudioWizard::Shutdown() {
  if (closed_) return;
  closed_ = true;
  context_.windows.Unregister(Client::WizardCheck);
  // Kept or restored before the measurement ends, so that the mixer an open
  // audio window goes on with is opened on the line it will use.
  Apply(run_.Closing(EngineState(engine_)));
  EndMeasurement();
  RefreshAudioWindows();
  Persist();
  const IniFile positions(context_.dataFolder / kWindowPositionsFile);
  (void)WindowPlacement(positions).Save(*this, kProcedure);
  if (run_.Failed()) context_.messages.Show(kMessageWizardFailed);
  context_.windows.Post(Client::MainFrame, kEventWizardClosed, run_.Completed() ? 1 : 0);
}

void AudioWizard::Apply(const WizardSettings& settings) {
  auto locked = engine_.Edit();
  MixerSettings& mixer = locked.MixerConfig();
  mixer.mixer = settings.mixer;
  mixer.mixerLine = settings.mixerLine;
  mixer.mixerLineBoost = settings.mixerLineBoost;
  mixer.bypassVolumeFactor = settings.bypassVolumeFactor;
  locked->inputVolume = settings.inputVolume;
  locked.Settings().sampleRate = settings.sampleRate;
  locked.Settings().bufferTime = settings.bufferTime;
}

void AudioWizard::Persist() {
  static constexpr std::string_view kWizardKeys[] = {
      kMixerSetting.name,         kMixerLineSetting.name,  kMixerLineBoostSetting.name,
      kInputLevelSetting.name,    kSampleRateSetting.name, kRecord16Setting.name,
      kRecordEventSetting.name,   kBufferTimeSetting.name, kBypassVolumeFactorSetting.name,
      kSpeakerVolumeSetting.name,
  };
  const Status kept = [this] {
    auto locked = engine_.Edit();
    return StoreEngineSettings(locked, kWizardKeys, context_.settings);
  }();
  if (!kept) context_.messages.Show(kProgramErrorMessage, {}, kept.message());
}

}  // namespace sonarch
