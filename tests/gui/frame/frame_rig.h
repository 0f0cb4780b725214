#pragma once

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "data/startup/error_catalogue.h"
#include "data/startup/ini_file.h"
#include "data/startup/preserved_settings.h"
#include "data/startup/settings_store.h"
#include "data/startup/startup_sequence.h"
#include "engine/audio_engine.h"
#include "platform/audio/demo_signal.h"
#include "platform/audio/virtual_sound_card.h"
#include "platform/mixer/mixer_devices.h"
#include "platform/serial/simulated_serial.h"
#include "ui/common/frame_engine_host.h"
#include "ui/common/numbered_event.h"
#include "ui/common/window_events.h"
#include "ui/common/window_slots.h"
#include "ui/displays/display_factory.h"
#include "ui/frame/main_frame.h"

namespace sonarch::test_support {

// A modal window holds the test until it is answered: `act` runs on the
// modal window of type T once it shows.
template <typename T>
void OnModal(const std::function<void(T&)>& act) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
    if (modal == nullptr) return;
    timer->stop();
    timer->deleteLater();
    act(*modal);
  });
  timer->start(10);
}

// Keeps the operator's messages instead of showing boxes; questions are
// answered Yes, and Abort or Retry as `abortRetryAnswer` says.
class RecordingSink final : public MessageSink {
 public:
  Answer Show(Severity severity, std::string_view title, std::string_view text) override {
    titles.emplace_back(title);
    texts.emplace_back(text);
    return severity == Severity::kQuestion ? Answer::kYes : Answer::kOk;
  }
  Answer AbortRetry(std::string_view title, std::string_view text) override {
    (void)Show(Severity::kNotice, title, text);
    return abortRetryAnswer;
  }
  Answer abortRetryAnswer = Answer::kRetry;
  [[nodiscard]] bool Saw(std::string_view title) const {
    for (const std::string& t : titles)
      if (t == title) return true;
    return false;
  }
  std::vector<std::string> titles;
  std::vector<std::string> texts;
};

// A window that records its numbered events. It can hold an engine client
// slot or a frame slot; a display posts kEventDisplayOpened/kEventDisplayClosed like the real ones.
class EventWindow final : public QWidget {
 public:
  EventWindow(WindowRegistry& windows, QWidget* parent) : QWidget(parent), windows_(windows) {
    resize(200, 100);
  }
  void HoldClient(Client client) {
    client_ = client;
    windows_.Register(client, this);
  }
  void HoldDisplay() {
    display_ = true;
    windows_.Fill(WindowSlot::Display, this);
    PostNumberedEvent(windows_.Window(Client::MainFrame), kEventDisplayOpened);
  }
  [[nodiscard]] bool Received(int number, int parameter = -1) const {
    for (const auto& [n, p] : received)
      if (n == number && (parameter < 0 || p == parameter)) return true;
    return false;
  }
  std::vector<std::pair<int, int>> received;

 protected:
  void customEvent(QEvent* event) override {
    if (event->type() != NumberedEvent::Type()) return;
    const auto* numbered = static_cast<NumberedEvent*>(event);
    received.emplace_back(numbered->number(), numbered->parameter());
  }
  void closeEvent(QCloseEvent* event) override {
    if (client_) windows_.Unregister(*client_);
    if (display_) {
      windows_.Clear(WindowSlot::Display);
      PostNumberedEvent(windows_.Window(Client::MainFrame), kEventDisplayClosed);
    }
    QWidget::closeEvent(event);
  }

 private:
  WindowRegistry& windows_;
  std::optional<Client> client_;
  bool display_ = false;
};

// A frame over a real engine on a real-time virtual sound card, with its
// files in a temporary data folder.
struct FrameRig {
  explicit FrameRig(const QString& folderPath = {})
      : folder(folderPath.isEmpty() ? std::filesystem::path(temporary.path().toStdString())
                                    : std::filesystem::path(folderPath.toStdString())) {
    card.SetSource(std::make_unique<RecordingSource>(MakeDemoSignal(), true));
    card.SetCollectPlayback(false);
  }
  ~FrameRig() {
    if (frame) frame->close();
    frame.reset();
    engine.ShutdownEngine();
  }

  // Opens and shows the frame; the DSP hint stays away so no modal box waits.
  bool Open() {
    frame = std::make_unique<MainFrame>(
        context, FrameOptions{.windowPositions = positions,
                              .engineHost = host,
                              .prepareDataFiles = {},
                              .opened = {},
                              .openDisplay = [this](DisplayCode code, QWidget* parent) -> QWidget* {
                                if (realDisplays) return OpenDisplay(code, context, parent);
                                auto* display = new EventWindow(windows, parent);
                                display->setObjectName(QStringLiteral("DISPLAY%1").arg(code));
                                display->HoldDisplay();
                                return display;
                              },
                              .serialPorts = &serialPorts,
                              .upgrade = upgradeServices,
                              .internetConnected = [this] { return online; }});
    if (!frame->Open()) return false;
    if (!settings.Set(kNoDspInfoMsgSetting, 1)) return false;
    frame->show();
    return QTest::qWaitForWindowExposed(frame.get());
  }

  // Settings under which AudioSetupValid passes on the virtual card.
  void CompleteAudioSetup() {
    QVERIFY(settings.Set(kMixerSetting, std::string(VirtualSoundCard::kName)).ok());
    QVERIFY(settings.Set(kMixerLineSetting, std::string("Line-In")).ok());
    QVERIFY(settings.Set(kInputLevelSetting, int64_t{30000}).ok());
    frame->SetAudioSetupDone(true);
  }

  template <typename T>
  T* Find(const char* name) const {
    return frame->findChild<T*>(QString::fromUtf8(name));
  }

  QTemporaryDir temporary;
  std::filesystem::path folder;
  VirtualSoundCard card{VirtualSoundCard::Pacing::kRealTime};
  MixerDevices mixers{MixerDevices::Scope::kSimulatedOnly};
  SimulatedSerialPorts serialPorts{{"/dev/ttyUSB0"}};  // one adapter, plugged in
  ClientSlots clients;
  RecordingSink sink;
  ErrorCatalogue messages{sink};
  FrameEngineHost host{messages};
  AudioEngine engine{card, mixers, clients, host};
  WindowRegistry windows{clients};
  SettingsStore settings{folder / "SETTINGS.INI", "Preserved", messages};
  IniFile positions{folder / "RADIO.INI"};
  UiContext context{engine, windows, messages, settings, folder};
  UpgradeLog upgradeLog{folder};
  UpgradeMessages upgradeMessages{messages, upgradeLog};
  RecoveryRecords recovery{folder};
  VersionInfoFile versions{folder, std::string(StartupSequence::kProductVersion)};
  UpgradeServices upgradeServices{upgradeMessages, recovery, versions};
  std::unique_ptr<MainFrame> frame;
  bool realDisplays = false;  // the program's displays instead of event recorders
  bool online = false;        // offline, the weekly update offer stays away
};

}  // namespace sonarch::test_support
