/*
 * Tests the main frame over FrameRig's real engine on a virtual sound card. It checks which
 * commands and tool buttons are enabled or shown as the DSP, CW, recording and wizard windows open
 * and close, and that the engine starts and stops with them. It also covers display choice,
 * function keys routed to the DSP window, status-bar text, placement kept in RADIO.INI, the
 * single-instance channel, the web-site setting, default presets and help topics. Each test builds
 * its own rig and opens the frame, usually followed by CompleteAudioSetup. Most changes travel
 * through posted events, so results are awaited with QTRY_ macros, and modal windows are answered
 * by timers armed before the command that shows them.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <atomic>
#include <set>
#include <thread>

#include "data/catalogue/table_catalogue.h"
#include "data/startup/preserved_settings.h"
#include "engine/engine_events.h"
#include "engine/wave_file_format.h"
#include "frame/frame_rig.h"
#include "settings/preset_book.h"
#include "ui/common/help_window.h"
#include "ui/common/numbered_event.h"
#include "ui/common/window_events.h"
#include "ui/dsp/dsp_control_window.h"
#include "ui/dsp/dsp_file_selection.h"
#include "ui/frame/instance_channel.h"
#include "ui/record/record_ctrl_window.h"
#include "ui/sending/dvk_sender_window.h"

namespace sonarch {

using test_support::EventWindow;
using test_support::FrameRig;

namespace {

// Whether the QAction with this object name is enabled.
bool Enabled(const FrameRig& rig, const char* name) {
  return rig.Find<QAction>(name)->isEnabled();
}
// Whether the tool button with this object name is visible.
bool Shown(const FrameRig& rig, const char* name) {
  return rig.Find<QToolButton>(name)->isVisible();
}

// Returns the page of the first visible help window, or an empty string when none is shown.
QString ShownHelpPage() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (auto* help = qobject_cast<HelpWindow*>(window); help && help->isVisible()) {
      return help->CurrentPage();
    }
  }
  return {};
}

// Builds the DSP window directly in the frame's workspace rather than through the DSPCTRL command.
// WA_DeleteOnClose frees it when it closes, so the returned pointer must not be used after
// close().
DspControlWindow* OpenDsp(FrameRig& rig) {
  auto* dsp = new DspControlWindow(rig.context, rig.frame->workspace());
  dsp->setAttribute(Qt::WA_DeleteOnClose);
  dsp->show();
  return dsp;
}

}  // namespace

class MainFrameTest : public QObject {
  Q_OBJECT

 private slots:
  // Every Command value below kCommandCount must have a QAction named by FieldName. The calculator
  // command only gives a notice, which lands in the RecordingSink.
  void EveryCommandCarriesItsFieldName() {
    FrameRig rig;
    QVERIFY(rig.Open());
    for (int i = 0; i < kCommandCount; ++i) {
      const auto name = FieldName(static_cast<Command>(i));
      QVERIFY2(rig.Find<QAction>(name.data()) != nullptr, name.data());
    }
    QCOMPARE(rig.Find<QAction>("ILGADATA")->text(), QStringLiteral("&ILGA Data\tCtrl-I"));
    QCOMPARE(rig.Find<QAction>("ILGADATA")->shortcut(), QKeySequence(QStringLiteral("Ctrl+I")));
    QCOMPARE(rig.Find<QAction>("EXIT")->statusTip(), QStringLiteral("Exit Application"));
    QCOMPARE(rig.Find<QToolButton>("KILL")->toolTip(),
             QStringLiteral("Close / Exit this application - Ctrl-X"));
    QVERIFY(!rig.Find<QToolButton>("DSPCTRL")->icon().isNull());

    rig.Find<QAction>("UTILITIESCALCULATOR")->trigger();  // its window comes later
    QVERIFY(rig.sink.Saw("Calculator"));
  }

  // With kNoDspInfoMsgSetting at 0, opening the DSP window shows the modal hint named DSPInfoMsg.
  // Ticking NODSPINFOMSG and accepting stores 1, and the engine then starts.
  void DspHintCanBeTurnedOff() {
    FrameRig rig;
    QVERIFY(rig.Open());
    // Open() set this to 1 to keep the hint away; clearing it brings the hint back.
    QVERIFY(rig.settings.Set(kNoDspInfoMsgSetting, int64_t{0}).ok());
    // The hint is modal: answer it once it shows.
    QTimer answer;
    QString shown;
    QObject::connect(&answer, &QTimer::timeout, [&answer, &shown] {
      auto* hint = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (hint == nullptr) return;
      answer.stop();
      shown = hint->objectName();
      // SONARCH_SCREENSHOTS is a string-literal macro, joined to the file name at compile time.
      QDir().mkpath(SONARCH_SCREENSHOTS);
      hint->grab().save(SONARCH_SCREENSHOTS "/dsp_info_message.png");
      hint->findChild<QCheckBox*>("NODSPINFOMSG")->setChecked(true);
      hint->accept();
    });
    // Armed before OpenDsp, so the hint is answered whenever it appears.
    answer.start(10);
    OpenDsp(rig);
    QTRY_VERIFY(rig.engine.Running());
    QCOMPARE(shown, QStringLiteral("DSPInfoMsg"));
    QCOMPARE(rig.settings.Get(kNoDspInfoMsgSetting), 1);
  }

  void DspOpenedAndClosedSwitchTheCommands() {
    FrameRig rig;
    QVERIFY(rig.Open());
    QVERIFY(rig.frame->idlePanel() != nullptr);
    QVERIFY(!Shown(rig, "WAVEDISPLAY"));
    QVERIFY(Shown(rig, "CWCTRL"));
    QVERIFY(Enabled(rig, "CWCTRL"));

    DspControlWindow* dsp = OpenDsp(rig);
    QTRY_VERIFY(!Enabled(rig, "DSPCTRL"));
    // These five commands stay disabled while the DSP window is open, while DTMFSEND and
    // RECORDCTRL stay enabled.
    for (const char* off : {"HARDWAREINTERFACE", "DSPFILENAMES", "FILEREPAIR", "WEBUPDATES", "DVK"})
      QVERIFY2(!Enabled(rig, off), off);
    QVERIFY(Enabled(rig, "DTMFSEND"));
    QVERIFY(Enabled(rig, "RECORDCTRL"));
    for (const char* shown :
         {"WAVEDISPLAY", "SHAPEDISPLAY", "BARDISPLAY", "POWERDISPLAY", "FREQDISPLAY", "NODISPLAY"})
      QTRY_VERIFY2(Shown(rig, shown), shown);
    // The idle panel is removed while the DSP window is open and comes back after it closes.
    QTRY_VERIFY(rig.frame->idlePanel() == nullptr);

    dsp->close();
    QTRY_VERIFY(Enabled(rig, "DSPCTRL"));
    for (const char* on : {"HARDWAREINTERFACE", "DSPFILENAMES", "FILEREPAIR", "WEBUPDATES", "DVK",
                           "CWCTRL", "RECORDCTRL", "WIZARDCTRL"})
      QVERIFY2(Enabled(rig, on), on);
    for (const char* hidden : {"WAVEDISPLAY", "NODISPLAY", "MINUS", "PLUS"})
      QTRY_VERIFY2(!Shown(rig, hidden), hidden);
    QVERIFY(Shown(rig, "CWCTRL"));
    QTRY_VERIFY(rig.frame->idlePanel() != nullptr);
  }

  // The CW window disables DVK, DTMFSEND, HARDWAREINTERFACE and DIAGNOSTICS, starts the engine and
  // the idle callback, and stores 7 as the display setting. Closing it undoes all of that and
  // stores 0.
  void CwOpenedAndClosedSwitchTheCommands() {
    FrameRig rig;
    QVERIFY(rig.Open());
    rig.CompleteAudioSetup();
    rig.Find<QAction>("CWCTRL")->trigger();
    QWidget* cw = rig.windows.Window(Client::CwControl);
    QVERIFY(cw != nullptr);
    // Polled, because the commands are switched by an event that arrives after the trigger
    // returns.
    QTRY_VERIFY(!Enabled(rig, "DVK"));
    QVERIFY(!Enabled(rig, "CWCTRL"));
    for (const char* off : {"DVK", "DTMFSEND", "HARDWAREINTERFACE", "DIAGNOSTICS"})
      QVERIFY2(!Enabled(rig, off), off);
    QVERIFY(Enabled(rig, "WIZARDCTRL"));
    QVERIFY(rig.frame->IdleCallbackRunning());
    QCOMPARE(rig.settings.Get(kDisplayWindowSetting), 7);

    QVERIFY(rig.engine.Running());
    cw->close();
    QTRY_VERIFY(Enabled(rig, "DVK"));
    QVERIFY(!rig.engine.Running());
    for (const char* on : {"DSPCTRL", "CWCTRL", "RECORDCTRL", "WIZARDCTRL", "HARDWAREINTERFACE"})
      QVERIFY2(Enabled(rig, on), on);
    QVERIFY(!rig.frame->IdleCallbackRunning());
    QCOMPARE(rig.settings.Get(kDisplayWindowSetting), 0);
  }

  // The recording window runs the engine while it is open; what it notes
  // about a recording reaches the status bar.
  void RecordCtrlOpensTheRecordingWindow() {
    FrameRig rig;
    QVERIFY(rig.Open());
    rig.CompleteAudioSetup();
    rig.Find<QAction>("RECORDCTRL")->trigger();
    auto* recorder = qobject_cast<RecordCtrlWindow*>(rig.windows.Window(Client::Recorder));
    QVERIFY(recorder != nullptr);
    QVERIFY(recorder->isVisible());
    QTRY_VERIFY(rig.engine.Running());
    QTRY_VERIFY(!Enabled(rig, "RECORDCTRL"));
    const QString note = QStringLiteral("Recording stopped: the disk is full");
    // Emitting statusNote directly checks the frame's connection from the recorder to its status
    // bar.
    emit recorder->statusNote(note);
    QCOMPARE(rig.frame->statusBar()->currentMessage(), note);
    recorder->close();
    QTRY_VERIFY(!rig.engine.Running());
    QTRY_VERIFY(Enabled(rig, "RECORDCTRL"));
  }

  // A fresh start has no completed wizard, whatever the settings hold.
  void FirstDspPressAsksForTheWizard() {
    // SetAudioSetupDone(false) after CompleteAudioSetup leaves valid settings but no completed
    // wizard. DSPCTRL then gives the "Sound Card Initialization" notice and fills the WizardCheck
    // slot instead of DspControl.
    FrameRig rig;
    QVERIFY(rig.Open());
    rig.CompleteAudioSetup();
    rig.frame->SetAudioSetupDone(false);
    rig.Find<QAction>("DSPCTRL")->trigger();
    QTRY_VERIFY(rig.sink.Saw("Sound Card Initialization"));
    QTRY_VERIFY(rig.clients.IsFilled(Client::WizardCheck));
    QVERIFY(!rig.clients.IsFilled(Client::DspControl));
    QTRY_VERIFY(!Enabled(rig, "DSPCTRL"));  // kEventWizardOpened: the wizard holds the card
    rig.windows.Window(Client::WizardCheck)->close();
    QTRY_VERIFY(Enabled(rig, "DSPCTRL"));
  }

  // kEventWizardClosed with parameter 1: the wizard completed, so the DSP window opens
  // without asking for it again.
  void ACompletedWizardLetsTheDspWindowOpen() {
    FrameRig rig;
    QVERIFY(rig.Open());
    rig.CompleteAudioSetup();
    rig.frame->SetAudioSetupDone(false);
    // kEventWizardClosed with 1 marks the wizard as completed; processEvents delivers it before
    // DSPCTRL is triggered.
    PostNumberedEvent(rig.frame.get(), kEventWizardClosed, 1);
    QCoreApplication::processEvents();
    rig.Find<QAction>("DSPCTRL")->trigger();
    QTRY_VERIFY(rig.clients.IsFilled(Client::DspControl));
    QVERIFY(!rig.sink.Saw("Sound Card Initialization"));
    rig.windows.Window(Client::DspControl)->close();
    QTRY_VERIFY(!rig.engine.Running());
  }

  // DSPCTRL fills the DspControl slot before the trigger returns, while the engine start is
  // awaited. A clean start sends nothing to the sink.
  void EngineRunsWhileTheDspWindowIsOpen() {
    FrameRig rig;
    QVERIFY(rig.Open());
    rig.CompleteAudioSetup();
    // Display setting 0 means no display window opens with the engine, as NODISPLAY's test shows.
    QVERIFY(rig.settings.Set(kDisplayWindowSetting, int64_t{0}).ok());
    rig.Find<QAction>("DSPCTRL")->trigger();
    QVERIFY(rig.clients.IsFilled(Client::DspControl));
    QTRY_VERIFY(rig.engine.Running());
    QVERIFY(rig.frame->IdleCallbackRunning());
    QVERIFY(rig.sink.titles.empty());

    rig.windows.Window(Client::DspControl)->close();
    QTRY_VERIFY(!rig.engine.Running());
    QTRY_VERIFY(!rig.frame->IdleCallbackRunning());
    QVERIFY(!rig.clients.IsFilled(Client::DspControl));
  }

  // The speech window opens hidden with the DSP window; the microphone button
  // and the speaker button swap them, and both close together.
  void TheSpeechWindowTakesTurnsWithTheDspWindow() {
    FrameRig rig;
    QVERIFY(rig.Open());
    rig.CompleteAudioSetup();
    QVERIFY(rig.settings.Set(kDisplayWindowSetting, int64_t{0}).ok());
    rig.Find<QAction>("DSPCTRL")->trigger();
    QWidget* dsp = rig.windows.Window(Client::DspControl);
    QWidget* speech = rig.windows.Window(Client::SpeechControl);
    QVERIFY(dsp != nullptr && speech != nullptr);
    QVERIFY(!speech->isVisible());
    // TX shows the speech window and hides the DSP window; RECEIVEDSP swaps them back.
    dsp->findChild<QPushButton*>(QStringLiteral("TX"))->click();
    QTRY_VERIFY(speech->isVisible());
    QTRY_VERIFY(!dsp->isVisible());
    speech->findChild<QPushButton*>(QStringLiteral("RECEIVEDSP"))->click();
    QTRY_VERIFY(dsp->isVisible());
    QTRY_VERIFY(!speech->isVisible());
    dsp->close();
    // Closing the DSP window also frees the speech window's slot and stops the engine.
    QTRY_VERIFY(!rig.clients.IsFilled(Client::SpeechControl));
    QTRY_VERIFY(!rig.engine.Running());
  }

  void DspFilenamesOpensTheWaveFileSelection() {
    FrameRig rig;
    QVERIFY(rig.Open());
    bool shown = false;
    // Armed before the trigger, because DSPFILENAMES shows the dialog modally and trigger()
    // returns only after OK is clicked.
    test_support::OnModal<DspFileSelection>([&shown](DspFileSelection& dialog) {
      shown = dialog.objectName() == QStringLiteral("GetDSPFilenames");
      dialog.findChild<QPushButton*>(QStringLiteral("OKBUTTON"))->click();
    });
    rig.Find<QAction>("DSPFILENAMES")->trigger();
    QVERIFY(shown);
    QVERIFY(rig.sink.titles.empty());  // no "not available yet"
  }

  // The demo recording plays on the virtual card; the level bar moves with
  // it in normal running, with no overrun or wizard to refresh it. The card
  // has no input volume of its own, so the recording comes at a quarter of
  // its level, about where the wizard would set a real card (full level sits
  // above the bar's 100).
  void TheInputLevelBarFollowsTheSignal() {
    FrameRig rig;
    std::vector<int16_t> demo = MakeDemoSignal();
    // Integer division quarters every sample: 20000 becomes 5000, and -7 becomes -1.
    for (int16_t& sample : demo) sample = static_cast<int16_t>(sample / 4);
    // Replaced before Open, so the engine only ever reads the quieter signal.
    rig.card.SetSource(std::make_unique<RecordingSource>(std::move(demo), true));
    QVERIFY(rig.Open());
    rig.CompleteAudioSetup();
    QVERIFY(rig.settings.Set(kDisplayWindowSetting, int64_t{0}).ok());
    rig.Find<QAction>("DSPCTRL")->trigger();
    QTRY_VERIFY(rig.engine.Running());
    QWidget* dsp = rig.windows.Window(Client::DspControl);
    auto* level = dsp->findChild<QProgressBar*>("AUDIOLEVEL");
    QVERIFY(level != nullptr);
    // The window opens bypassed; processing starts when Bypass is cleared.
    auto* bypass = dsp->findChild<QCheckBox*>("LOC:BYPASSDSP");
    QVERIFY(bypass->isChecked());
    bypass->click();
    // The engine's suspendState reaching kRunning shows that processing has begun.
    QTRY_VERIFY(rig.engine.Edit()->suspendState == SuspendState::kRunning);
    // Clearing Bypass shows the level twice more on its own timer; after
    // that only the running engine moves the bar.
    QTest::qWait(1600);
    std::set<int> seen;
    QElapsedTimer clock;
    clock.start();
    // Samples the bar every 20 ms for up to 2 s and stops early at three distinct values; a bar
    // left at one reading fails.
    while (clock.elapsed() < 2000 && seen.size() < 3) {
      QTest::qWait(20);
      seen.insert(level->value());
    }
    QVERIFY2(seen.size() >= 3, qPrintable(QStringLiteral("%1 levels").arg(seen.size())));
    rig.windows.Window(Client::DspControl)->close();
    QTRY_VERIFY(!rig.engine.Running());
  }

  void TheOpenDisplayLivesInTheFrameAndMovesWithIt() {
    FrameRig rig;
    rig.realDisplays = true;
    QVERIFY(rig.Open());
    rig.CompleteAudioSetup();
    // 6 makes a display open with the engine, and realDisplays makes it the program's own display.
    QVERIFY(rig.settings.Set(kDisplayWindowSetting, int64_t{6}).ok());
    rig.Find<QAction>("DSPCTRL")->trigger();
    QTRY_VERIFY(rig.windows.Window(WindowSlot::Display) != nullptr);
    QWidget* display = rig.windows.Window(WindowSlot::Display);
    QVERIFY(!display->isWindow());
    const QPoint before = display->mapToGlobal(QPoint());
    rig.frame->move(rig.frame->pos() + QPoint(40, 30));
    QTRY_COMPARE(display->mapToGlobal(QPoint()), before + QPoint(40, 30));

    // Wider frame: the display is centred again.
    rig.frame->resize(rig.frame->width() + 120, rig.frame->height());
    QWidget* workspace = rig.frame->centralWidget();
    // Centred plus one: a workspace 1020 wide and a display 400 wide give x = 620 / 2 + 1 = 311.
    QTRY_COMPARE(display->x(), (workspace->width() - display->width()) / 2 + 1);
    rig.windows.Window(Client::DspControl)->close();
    QTRY_VERIFY(!rig.engine.Running());
  }

  // With EventWindow displays, the test checks what the frame forwards. kEventLevel reaches the
  // display as kEventRedraw. PLUS sends kEventLarger and disables PLUS and MINUS until
  // kEventDisplayResized re-enables MINUS.
  void DisplaysFollowTheButtonsAndGetTheRefresh() {
    FrameRig rig;
    QVERIFY(rig.Open());
    OpenDsp(rig);
    // The remembered display (6, power) opens with the engine.
    QTRY_VERIFY(rig.windows.Window(WindowSlot::Display) != nullptr);
    QTRY_VERIFY(!Enabled(rig, "POWERDISPLAY"));
    QVERIFY(Enabled(rig, "NODISPLAY"));
    QTRY_VERIFY(Shown(rig, "PLUS"));
    // realDisplays is false, so openDisplay built an EventWindow and the cast holds.
    auto* display = static_cast<EventWindow*>(rig.windows.Window(WindowSlot::Display));

    PostNumberedEvent(rig.frame.get(), kEventLevel);
    QTRY_VERIFY(display->Received(kEventRedraw));

    rig.Find<QAction>("PLUS")->trigger();
    QTRY_VERIFY(display->Received(kEventLarger));
    QVERIFY(!Enabled(rig, "PLUS"));
    QVERIFY(!Enabled(rig, "MINUS"));
    PostNumberedEvent(rig.frame.get(), kEventDisplayResized);
    QTRY_VERIFY(Enabled(rig, "MINUS"));

    // BARDISPLAY stores 1, disables its own action and re-enables POWERDISPLAY.
    rig.Find<QAction>("BARDISPLAY")->trigger();
    QTRY_COMPARE(rig.settings.Get(kDisplayWindowSetting), 1);
    QTRY_VERIFY(!Enabled(rig, "BARDISPLAY"));
    QVERIFY(Enabled(rig, "POWERDISPLAY"));

    // NODISPLAY closes the display, hides PLUS, disables itself and stores 0.
    rig.Find<QAction>("NODISPLAY")->trigger();
    QTRY_VERIFY(!Shown(rig, "PLUS"));
    QVERIFY(rig.windows.Window(WindowSlot::Display) == nullptr);
    QVERIFY(!Enabled(rig, "NODISPLAY"));
    QCOMPARE(rig.settings.Get(kDisplayWindowSetting), 0);
  }

  void AFailedEngineStartClosesTheDspWindow() {
    FrameRig rig;
    QVERIFY(rig.Open());
    // The filter refuses every wave format, so InitEngine fails when the DSP window opens. The
    // frame then closes the window, shows the error box and re-enables DSPCTRL.
    rig.card.SetFormatFilter([](WaveDirection, const WaveFormat&) { return false; });
    OpenDsp(rig);
    QTRY_VERIFY(!rig.clients.IsFilled(Client::DspControl));
    QVERIFY(!rig.engine.Running());
    QVERIFY(rig.sink.Saw(kErrorBoxTitle));
    QTRY_VERIFY(Enabled(rig, "DSPCTRL"));
  }

  void EngineErrorClosesTheClientWindows() {
    FrameRig rig;
    QVERIFY(rig.Open());
    OpenDsp(rig);
    QTRY_VERIFY(rig.engine.Running());
    // An engine error reported through the host closes the DSP window and stops the engine.
    rig.host.NotifyEngineError();
    QTRY_VERIFY(!rig.clients.IsFilled(Client::DspControl));
    QVERIFY(!rig.engine.Running());
  }

  // The decoder flags are set directly under the engine lock. kEventDecoderChanged makes the frame
  // rewrite its zones: zone 1 becomes "DTMF ", zone 2 starts with "CTCSS ", and zone 0 stays
  // empty.
  void DecoderNoticeRewritesTheStatusBar() {
    FrameRig rig;
    QVERIFY(rig.Open());
    QCOMPARE(rig.frame->statusZones().Zone(1), QString());
    {
      auto locked = rig.engine.Edit();
      locked->dtmfDecodeOn = 1;
      locked->ctcssDecodeOn = 1;
    }
    PostNumberedEvent(rig.frame.get(), kEventDecoderChanged);
    QTRY_COMPARE(rig.frame->statusZones().Zone(1), QStringLiteral("DTMF "));
    QVERIFY(rig.frame->statusZones().Zone(2).startsWith(QStringLiteral("CTCSS ")));
    QCOMPARE(rig.frame->statusZones().Zone(0), QString());
  }

  void FunctionKeysGoToTheDspWindow() {
    FrameRig rig;
    QVERIFY(rig.Open());
    // Keys pressed before any window holds DspControl must not reach the window registered later.
    QTest::keyClick(rig.frame.get(), Qt::Key_F2);                       // no DSP window: dropped
    QTest::keyClick(rig.frame.get(), Qt::Key_F5, Qt::ControlModifier);  // empty F5Prg: consumed
    auto* dsp = new EventWindow(rig.windows, nullptr);
    dsp->HoldClient(Client::DspControl);
    QTest::keyClick(rig.frame.get(), Qt::Key_F2);
    QTest::keyClick(rig.frame.get(), Qt::Key_F10);
    // F2 and F10 each arrive as kEventAlertKey, with parameters 113 and 121.
    QTRY_VERIFY(dsp->Received(kEventAlertKey, 113));
    QTRY_VERIFY(dsp->Received(kEventAlertKey, 121));
    // Exactly two events: nothing else from these key presses is forwarded.
    QCOMPARE(dsp->received.size(), std::size_t{2});
    dsp->close();
    // The window has no parent, so the test deletes it after closing it.
    delete dsp;
  }

  // The playback tools open from their commands; F10 in the DSP window sends
  // the clip of F10Wave through the frame's voice keyer.
  void PlaybackToolsAndTheVoiceKeyer() {
    FrameRig rig;
    QVERIFY(rig.Open());
    rig.CompleteAudioSetup();
    rig.Find<QAction>("DTMFSEND")->trigger();
    QWidget* dtmf = rig.windows.Window(Client::DtmfSend);
    QVERIFY(dtmf != nullptr && dtmf->isVisible());
    QCOMPARE(dtmf->windowTitle(), QStringLiteral("DTMF Send"));
    dtmf->close();
    QTRY_VERIFY(!rig.clients.IsFilled(Client::DtmfSend));
    rig.Find<QAction>("DVK")->trigger();
    auto* setup = rig.frame->findChild<QWidget*>("DVKSetup");
    QVERIFY(setup != nullptr && setup->isVisible());
    setup->close();

    const std::filesystem::path clip = rig.folder / "call sign.wav";
    std::string error;
    // 110250 samples at 11025 Hz make ten seconds of the constant value 100, so the sender is
    // still running when it is checked.
    QVERIFY(WriteMonoWaveFile(clip, 11025, std::vector<int16_t>(110250, 100), error));
    QVERIFY(rig.settings.Set(FunctionKeySetting(10).wave, clip.string()).ok());
    QVERIFY(rig.settings.Set(kDisplayWindowSetting, int64_t{0}).ok());
    rig.Find<QAction>("DSPCTRL")->trigger();
    QTRY_VERIFY(rig.engine.Running());
    QWidget* dsp = rig.windows.Window(Client::DspControl);
    QTest::keyClick(rig.frame.get(), Qt::Key_F10);
    QTRY_VERIFY(rig.frame->voiceKeyer().Sender() != nullptr);
    QCOMPARE(rig.frame->voiceKeyer().Sender()->findChild<QLabel*>("ACTIONSTRING")->text(),
             QStringLiteral("Sending Wave File assigned to F10 key"));
    // The DSP window hides while the keyer sends and shows again once StopDvkSender frees the
    // DvkSend slot.
    QVERIFY(dsp->isHidden());
    rig.frame->voiceKeyer().StopDvkSender();
    QTRY_VERIFY(!rig.clients.IsFilled(Client::DvkSend));
    QVERIFY(dsp->isVisible());
    dsp->close();
    QTRY_VERIFY(!rig.engine.Running());
  }

  void PostThroughTheFrameReachesTheWindow() {
    FrameRig rig;
    QVERIFY(rig.Open());
    EventWindow target(rig.windows, nullptr);
    // PostThrough hands the number and its parameter to the target window by way of the frame.
    MainFrame::PostThrough(rig.frame.get(), &target, kEventFrequencyPicked, 42);
    QTRY_VERIFY(target.Received(kEventFrequencyPicked, 42));
  }

  void PlacementIsKeptInRadioIni() {
    QTemporaryDir folder;
    QRect placed;
    {
      FrameRig rig(folder.path());
      QVERIFY(rig.Open());
      // Adding 37 and 21 to the minimum size keeps setGeometry from clamping it, so the saved
      // width equals placed.width().
      placed = QRect(40, 50, rig.frame->minimumWidth() + 37, rig.frame->minimumHeight() + 21);
      rig.frame->setGeometry(placed);
      QTRY_COMPARE(rig.frame->geometry(), placed);
      // Closing the frame writes its placement to RADIO.INI before the rig is destroyed at the end
      // of the block.
      rig.frame->close();
    }
    IniContents ini;
    QVERIFY(IniFile(std::filesystem::path(folder.path().toStdString()) / "RADIO.INI").Read(ini));
    QCOMPARE(QString::fromStdString(ini["Main"]["Width"]), QString::number(placed.width()));
    QCOMPARE(QString::fromStdString(ini["Main"]["Maximize"]), QStringLiteral("0"));

    // A second rig over the same folder reads RADIO.INI and must restore the exact geometry.
    FrameRig again(folder.path());
    QVERIFY(again.Open());
    QCOMPARE(again.frame->geometry(), placed);
  }

  void SecondStartAsksTheFirstToComeForward() {
    QTemporaryDir folder;
    const std::filesystem::path path = folder.path().toStdString();
    // With no channel listening yet, AskToRaise returns false.
    QVERIFY(!InstanceChannel(path).AskToRaise());  // nobody listens yet
    InstanceChannel first(path);
    bool raised = false;
    QVERIFY(first.Listen([&raised] { raised = true; }));
    std::atomic<bool> answered{false};
    // Asked from another thread while QTRY_VERIFY processes events here, so the first channel can
    // take the request and run its callback.
    std::thread second([&answered, path] { answered = InstanceChannel(path).AskToRaise(); });
    QTRY_VERIFY(raised);
    second.join();
    QVERIFY(answered);
  }

  void TheWebAddressIsASettingAndItsAbsenceIsExplained() {
    QTemporaryDir folder;
    {
      FrameRig rig(folder.path());
      QVERIFY(rig.Open());
      auto* site = rig.Find<QAction>("VISITWEBSITE");
      // With no web-site setting, both the action and the idle panel's WEBSITE button are
      // disabled, and kNoWebSite is their tool tip.
      QVERIFY(!site->isEnabled());
      QCOMPARE(site->toolTip(), QString::fromUtf8(MainFrame::kNoWebSite));
      auto* button = rig.frame->idlePanel()->findChild<QPushButton*>("WEBSITE");
      QVERIFY(!button->isEnabled());
      QCOMPARE(button->toolTip(), QString::fromUtf8(MainFrame::kNoWebSite));
      QVERIFY(!button->text().contains(QStringLiteral("example")));
      QVERIFY(
          rig.settings.Set(MainFrame::kWebSiteSetting, std::string("https://radio.example.net/"))
              .ok());
      // Saved to SETTINGS.INI so that the next rig, over the same folder, loads the address.
      QVERIFY(rig.settings.Save().ok());
    }
    FrameRig rig(folder.path());
    QVERIFY(rig.Open());
    auto* site = rig.Find<QAction>("VISITWEBSITE");
    QVERIFY(site->isEnabled());
    QCOMPARE(site->toolTip(), QStringLiteral("https://radio.example.net/"));
    auto* button = rig.frame->idlePanel()->findChild<QPushButton*>("WEBSITE");
    QVERIFY(button->isEnabled());
    QCOMPARE(button->text(), QStringLiteral("https://radio.example.net/"));
  }

  // The DEFAULT presets come back in the frame's data folder, whatever the
  // folder the program runs in.
  void EveryStartRestoresBothDefaultPresets() {
    FrameRig rig;
    // The current directory must differ from the data folder, or the test could not tell which
    // folder received the presets.
    QVERIFY(std::filesystem::current_path() != rig.folder);
    DataTable table(CatalogueTable("PRE"), rig.messages);
    table.SetFileName((rig.folder / std::string(table.def().defaultFile)).string());
    // Creates the presets file in the data folder under its catalogue default name, then closes it
    // so that Open() can restore the defaults into it.
    QVERIFY(table.OpenOrCreate().ok());
    table.Close();
    QVERIFY(rig.Open());
    QVERIFY(table.Open().ok());
    // Both the receive and the transmit books must hold kDefaultPreset.
    for (const uint8_t kind : {kReceivePresets, kTransmitPresets})
      QVERIFY(PresetBook(table, kind).Find(kDefaultPreset).has_value());
  }

  // F1 asks the focus for its topic: a control's own, else its window's,
  // else the introduction.
  void F1OpensTheTopicOfTheFocusedWindowAndControl() {
    FrameRig rig;
    QVERIFY(rig.Open());
    rig.CompleteAudioSetup();
    DspControlWindow* dsp = OpenDsp(rig);
    const struct {
      const char* control;
      const char* page;
    } cases[] = {{"PRESET", "presets.html"},
                 {"LOC:BYPASSDSP", "bypass_dsp.html"},
                 {"HELP", "dsp_control_window.html"}};
    for (const auto& c : cases) {
      auto* control = dsp->findChild<QWidget*>(c.control);
      QVERIFY2(control != nullptr, c.control);
      control->setFocus();
      // Activating the frame lets the focused control inside it keep focus, and the HELP action
      // then asks that focus for its topic.
      QApplication::setActiveWindow(rig.frame.get());
      QTRY_COMPARE(QApplication::focusWidget(), control);
      rig.Find<QAction>("HELP")->trigger();
      QCOMPARE(ShownHelpPage(), QStringLiteral(":/help/") + QString::fromUtf8(c.page));
    }
    dsp->close();
  }

  void EveryTopicTheFrameOpensHasAPage() {
    // PageOf maps a "~" keyword to a resource path under :/help/, and every listed keyword must
    // name a resource that exists.
    QCOMPARE(HelpWindow::PageOf("~Bypass DSP"), QStringLiteral(":/help/bypass_dsp.html"));
    for (const char* keyword : {"~Veltrane Sonarch", "~Introduction", "~Graphical Displays",
                                "~Resizeing Graphical Displays", "~Bypass DSP", "~Presets",
                                "~Visual Frequency Selection", "~Contents", "~How to Use Help"}) {
      QVERIFY2(QFile::exists(HelpWindow::PageOf(keyword)), keyword);
    }
    // ShowTopic returns the help window showing that keyword's page.
    HelpWindow& help = HelpWindow::ShowTopic("~Presets");
    QCOMPARE(help.CurrentPage(), QStringLiteral(":/help/presets.html"));
    help.close();
  }

  void Screenshots() {
    FrameRig rig;
    QVERIFY(rig.Open());
    QDir().mkpath(SONARCH_SCREENSHOTS);
    // Idle: the panel with its buttons sits inside the frame.
    auto* panel = rig.frame->findChild<QWidget*>("Splash");
    QVERIFY(panel != nullptr && panel->isVisible() && !panel->isWindow());
    QVERIFY(rig.frame->rect().contains(panel->geometry()));
    QVERIFY(rig.frame->grab().save(SONARCH_SCREENSHOTS "/frame_idle.png"));
    // The Reference menu lists every reference window, none of them a stub.
    QMenu* menu = qobject_cast<QMenu*>(rig.Find<QAction>("ILGADATA")->associatedObjects().value(0));
    QVERIFY(menu != nullptr);
    QVERIFY(menu->actions().size() >= 9);
    menu->adjustSize();
    QVERIFY(menu->grab().save(SONARCH_SCREENSHOTS "/frame_reference_menu.png"));
    // With the DSP window open it fills the frame's top, the display buttons show.
    OpenDsp(rig);
    QTRY_VERIFY(Shown(rig, "PLUS"));
    QWidget* dsp = rig.windows.Window(Client::DspControl);
    QVERIFY(dsp != nullptr && dsp->isVisible() && !dsp->isWindow());
    // y 0 places the DSP window at the top of the workspace.
    QCOMPARE(dsp->y(), 0);
    QVERIFY(rig.frame->grab().save(SONARCH_SCREENSHOTS "/frame_dsp.png"));
  }
};

}  // namespace sonarch

// QTEST_MAIN supplies main() with a QApplication; the moc include builds the meta-object for
// MainFrameTest.
QTEST_MAIN(sonarch::MainFrameTest)
#include "main_frame_test.moc"
