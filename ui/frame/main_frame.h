#pragma once

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>
#include <string_view>

#include "data/startup/ini_file.h"
#include "data/upgrade/table_version_manager.h"
#include "platform/serial/termios_serial.h"
#include "platform/timer/thread_timer.h"
#include "station/clip_playback.h"
#include "ui/common/frame_engine_host.h"
#include "ui/common/ui_context.h"
#include "ui/common/window_placement.h"
#include "ui/frame/command_states.h"
#include "ui/frame/frame_actions.h"
#include "ui/frame/frame_rules.h"
#include "ui/frame/frame_status_bar.h"
#include "ui/frame/idle_callback.h"
#include "ui/sending/voice_keyer.h"
#include "ui/transmit/frame_transmit.h"
#include "ui/update/update_check.h"

namespace sonarch {

// Starts the display of `code` (1..6) as a window inside `parent`; the
// display fills WindowSlot::Display and posts kEventDisplayOpened when it opens.
using DisplayOpener = std::function<QWidget*(DisplayCode code, QWidget* parent)>;

struct FrameOptions {
  const IniFile& windowPositions;  // "RADIO.INI"
  FrameEngineHost& engineHost;     // learns the frame for the engine's notices
  // Installs or creates the data files at opening; false ends the program.
  std::function<bool()> prepareDataFiles;
  // Called once the frame has opened (start-up closes its progress window).
  std::function<void()> opened;
  // Empty while the program has no displays: the display buttons open none.
  DisplayOpener openDisplay;
  // The serial ports push-to-talk may use; null: the machine's own.
  SerialPorts* serialPorts = nullptr;
  // What file maintenance works on the table files with: start-up's.
  UpgradeServices& upgrade;
  // Whether the machine is online, for the weekly update offer.
  std::function<bool()> internetConnected = InternetConnected;
};

// The application frame (procedure Main): menus, toolbar, status zones and
// the idle panel. It opens the audio windows, starts the engine on their
// behalf, keeps its commands in step with the open windows, paces the
// displays from its idle callback and routes the function keys. Every other
// window tells it things by posting numbered events.
class MainFrame final : public QMainWindow {
  Q_OBJECT

 public:
  static constexpr std::string_view kProcedure = "Main";
  static constexpr std::string_view kHelpKeyword = "~Veltrane Sonarch";
  // The maker's web address, a setting of its own; while it is empty the
  // web site entry and the idle panel's button are disabled with kNoWebSite.
  static constexpr SettingKey<std::string> kWebSiteSetting{"WebSite", {}, 256};
  static constexpr const char* kNoWebSite =
      "No web address is set: give one as WebSite=... in the [Preserved] section of SETTINGS.INI";

  MainFrame(UiContext& context, FrameOptions options, QWidget* parent = nullptr);
  ~MainFrame() override;

  // The frame's opening: registers and loads the persistent settings, makes
  // the data files ready, restores its placement and enters the idle state.
  // False when the program cannot go on.
  [[nodiscard]] bool Open();

  // The run flag audioSetupDone: the audio wizard sets it when it completes.
  void SetAudioSetupDone(bool done) { audioSetupDone_ = done; }

  // Message 1224: posts `number` to `target` by way of the frame, from any
  // thread. Nothing arrives when `target` is gone by then.
  static void PostThrough(QObject* frame, QObject* target, int number, uint8_t parameter = 0);

  [[nodiscard]] QAction* action(Command command) const { return actions_[command]; }
  [[nodiscard]] const CommandStates& commandStates() const { return states_; }
  [[nodiscard]] bool IdleCallbackRunning() const { return idle_.Running(); }
  [[nodiscard]] QWidget* idlePanel() const { return idlePanel_; }
  [[nodiscard]] QWidget* workspace() const { return centralWidget(); }
  [[nodiscard]] const FrameStatusBar& statusZones() const { return status_; }
  // Push-to-talk, transmit mode and the program keys, for the windows that transmit.
  [[nodiscard]] FrameTransmit& transmit() { return transmit_; }
  [[nodiscard]] VoiceKeyer& voiceKeyer() { return voiceKeyer_; }

 protected:
  void customEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // main_frame.cpp: events, command states, idle panel, closing.
  void ConnectCommands();
  void EnsurePresets();
  void ContextHelp();
  void OnNumberedEvent(int number, uint8_t parameter);
  void ApplyCommandStates();
  void AfterCommandChange();
  void UpdateIdlePanel();
  [[nodiscard]] QString WebSite() const;
  void RewriteStatusBar();
  [[nodiscard]] OpenAudioWindows OpenWindows() const;
  [[nodiscard]] bool FileInputMode();
  void CloseOtherWindows();
  void NotAvailableYet(Command command);
  // A passing note on the status bar, such as a failure nobody is shown in a box.
  void NoteOnStatusBar(const QString& text);
  void OnFunctionKey(int code);
  void ForwardWindowState(int number);
  void CentreChildren();
  [[nodiscard]] SerialPorts& Ports();
  void OpenHardwareInterface();
  void OpenProgramKeys();
  void OfferWeeklyUpdate();

  // frame_commands.cpp: the menu and toolbar commands.
  void RepairFiles();
  void PrintSetup();
  void Clipboard(const char* slot);

  // frame_audio_windows.cpp: opening the audio windows and starting the engine.
  void OpenAudioWindow(Command command);
  void OpenPlaybackTool(Command command);
  void OpenRecorder();
  [[nodiscard]] bool AudioSetupValid();
  [[nodiscard]] AudioSetup CurrentAudioSetup() const;
  void OpenWizard();
  void OnAudioSetupNeeded();
  void OnDspOpened();
  void OnRecorderOpened();
  void OnCwOpened();
  void OnWizardClosed();
  void OnEngineError();
  void CopySettingsToEngine();
  void ShowDspInfo();

  // frame_displays.cpp: the display selection.
  void DisplayButton(DisplayCode code);
  void NoDisplay();
  void OpenDisplay(DisplayCode code);
  void CloseDisplays();
  void OnDisplaysChanged();
  void ResizeDisplay(int number);
  void SwitchOrientation();
  void ForwardRedraw();
  void SetDisplayWindow(uint8_t code);
  void PlaceBelowDsp(QWidget& display) const;

  UiContext& context_;
  FrameOptions options_;
  WindowPlacement placement_;
  FrameActions actions_;
  FrameStatusBar status_;
  CommandStates states_;
  IdleCallback idle_;
  TermiosSerialPorts systemPorts_;
  // The clips beside the engine: the DTMF sender's and the voice keyer's.
  ClipPlayback clips_{context_.engine};
  ThreadTimer keyerClock_;
  VoiceKeyer voiceKeyer_;
  FrameTransmit transmit_;
  QPointer<QWidget> idlePanel_;
  DisplayCode openDisplayCode_ = kNoDisplay;
  bool audioSetupDone_ = false;
  bool opened_ = false;

  QPointer<QWidget> dvkSetup_;
};

}  // namespace sonarch
