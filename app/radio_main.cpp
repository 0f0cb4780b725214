// radio: the desktop program. Start-up runs in its fixed order, then the
// frame runs until the operator closes it.

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <string_view>

#include "data/startup/data_folder.h"
#include "data/startup/preserved_settings.h"
#include "data/startup/startup_sequence.h"
#include "data/upgrade/shipped_container.h"
#include "engine/audio_engine.h"
#include "platform/audio/demo_signal.h"
#include "platform/audio/portaudio_devices.h"
#include "platform/audio/server_devices.h"
#include "platform/audio/sound_cards.h"
#include "platform/audio/virtual_sound_card.h"
#include "platform/mixer/mixer_devices.h"
#include "ui/common/frame_engine_host.h"
#include "ui/common/message_boxes.h"
#include "ui/common/upgrade_progress_window.h"
#include "ui/displays/display_factory.h"
#include "ui/frame/instance_channel.h"
#include "ui/frame/main_frame.h"

namespace sonarch {
namespace {

// The engine with the devices it plays through: the sound server's, else
// every real card, and the virtual card, which plays the demo recording in a
// loop.
struct EngineParts {
  EngineParts(FrameEngineHost& host, PortAudioDevices::Diagnostics diagnostics)
      : realCards(std::move(diagnostics)), engine(cards, mixers, clients, host) {
    virtualCard.SetSource(std::make_unique<RecordingSource>(MakeDemoSignal(), true));
    virtualCard.SetCollectPlayback(false);
    virtualCard.SetInputGain(mixers.VirtualCard().CaptureGain());
  }

  ServerDevices serverDevices{std::string(StartupSequence::kProductName)};
  PortAudioDevices realCards;
  VirtualSoundCard virtualCard{VirtualSoundCard::Pacing::kRealTime};
  SoundCards cards{serverDevices, realCards, virtualCard};
  MixerDevices mixers{MixerDevices::Scope::kSystem};
  ClientSlots clients;
  AudioEngine engine;
};

// The progress window "Initializing...": small, borderless, centred.
class ProgressWindow final : public QWidget {
 public:
  explicit ProgressWindow(std::string_view text)
      : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName("ProgressIndicator");
    setStyleSheet("background: white;");
    auto* label = new QLabel(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    label->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    resize(240, 80);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      move(screen->availableGeometry().center() - rect().center());
    }
  }
};

class DesktopStartup final : public StartupWindows {
 public:
  DesktopStartup(ErrorCatalogue& messages, MessageBoxes& boxes,
                 const std::filesystem::path& dataFolder)
      : messages_(messages), boxes_(boxes), dataFolder_(dataFolder), host_(messages) {}

  void SetSequence(StartupSequence& sequence) {
    sequence_ = &sequence;
    sequence.SetUpgradeProgress(&upgradeProgress_);
  }

  void ShowProgress(std::string_view text) override {
    progress_ = std::make_unique<ProgressWindow>(text);
    progress_->show();
    QApplication::processEvents();
  }
  void CloseProgress() override { progress_.reset(); }
  void CreateDisplayTools() override {}  // each display makes its own pens

  bool ReserveEngineMemory() override {
    try {
      const DebugLog& log = sequence_->debugLog();
      engine_ = std::make_unique<EngineParts>(
          host_, [&log](std::string_view line) { log.WriteDriver(line); });
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }
  void ReleaseEngineMemory() override { engine_.reset(); }

  bool BringForward(pid_t) override { return InstanceChannel(dataFolder_).AskToRaise(); }

  bool RunMainWindow() override {
    SettingsStore settings(sequence_->settingsPath(), std::string(kPreservedSection), messages_);
    if (Status prepared = settings.Prepare(); !prepared) {
      CloseProgress();
      (void)messages_.ShowText(Severity::kFatal, StartupSequence::kProductName, prepared.message());
      return false;
    }
    WindowRegistry windows(engine_->clients);
    UiContext context{engine_->engine, windows, messages_, settings, dataFolder_};
    context.upgrade = &sequence_->upgradeServices();
    MainFrame frame(context,
                    FrameOptions{
                        .windowPositions = sequence_->windowPositions(),
                        .engineHost = host_,
                        .prepareDataFiles = [this] { return sequence_->PrepareDataFiles().ok(); },
                        .opened = [this] { CloseProgress(); },
                        .openDisplay =
                            [&context](DisplayCode code, QWidget* parent) {
                              return OpenDisplay(code, context, parent);
                            },
                        .upgrade = sequence_->upgradeServices(),
                    });
    boxes_.SetOwner(&frame);
    if (!frame.Open()) {
      CloseProgress();
      return false;
    }
    InstanceChannel channel(dataFolder_);
    (void)channel.Listen([&frame] {
      frame.showNormal();
      frame.raise();
      frame.activateWindow();
    });
    frame.show();
    QApplication::exec();
    boxes_.SetOwner(nullptr);
    if (Status saved = settings.Save(); !saved) {
      (void)messages_.ShowText(Severity::kNotice, IniFile::kLockErrorTitle, saved.message());
    }
    return true;
  }

 private:
  ErrorCatalogue& messages_;
  MessageBoxes& boxes_;
  std::filesystem::path dataFolder_;
  FrameEngineHost host_;
  StartupSequence* sequence_ = nullptr;
  std::unique_ptr<ProgressWindow> progress_;
  UpgradeProgressWindow upgradeProgress_;
  std::unique_ptr<EngineParts> engine_;
};

}  // namespace
}  // namespace sonarch

namespace {

constexpr std::string_view kRadioUsage =
    "usage: radio [/SWITCH ...]\n"
    "       radio --help | --version\n"
    "\n"
    "  /Restart        skip the single-instance check\n"
    "  /RestartRepair  resume a recorded repair once the previous instance has ended\n"
    "  /Extract        write the shipped data container afresh before installing its files\n"
    "  /Create         write the container afresh and re-create every shipped data file\n"
    "  /Upgrade        file maintenance checks every table file and opens only when one fails\n"
    "  /Upgrade=FILE   check and upgrade only FILE in file maintenance\n"
    "  /DebugDump[+][=FILE] and the /Log..., /Ignore... switches: debug logging\n"
    "\n"
    "The data folder is $SONARCH_HOME, else $XDG_DATA_HOME/veltrane-sonarch.\n"
    "See radio(1).\n";

// Answered on the terminal before any window opens, so they work without a display.
std::optional<int> AnswerTerminalSwitch(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help") {
      std::fputs(kRadioUsage.data(), stdout);
      return 0;
    }
    if (arg == "--version") {
      std::puts("radio " SONARCH_VERSION);
      return 0;
    }
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace sonarch;
  if (const std::optional<int> answered = AnswerTerminalSwitch(argc, argv)) return *answered;
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(true);

  StartupOptions options;
  options.commandLine = CommandLine(argc, argv);
  options.programPath = QCoreApplication::applicationFilePath().toStdString();
  options.dataFolder = ResolveDataFolder();
  options.shippedContainer = ShippedContainer();

  // Without a screen no one could answer a box: the messages go to the
  // terminal, as radio-batch's do.
  MessageBoxes boxes;
  StderrSink terminal;
  const QString platform = QGuiApplication::platformName();
  MessageSink& sink = platform == "offscreen" || platform == "minimal"
                          ? static_cast<MessageSink&>(terminal)
                          : static_cast<MessageSink&>(boxes);
  ErrorCatalogue messages(sink);
  DesktopStartup windows(messages, boxes, options.dataFolder);
  StartupSequence sequence(std::move(options), windows, sink);
  windows.SetSequence(sequence);
  // The windows' messages are logged like start-up's; only windows show
  // them, and they open after the logs have been started.
  messages.SetLog(&sequence.debugLog());
  return sequence.Run() == StartupSequence::Outcome::kEnded ? 1 : 0;
}
