/*
 * Tests the DSP control window by driving its named child widgets the way a user would, then
 * reading the engine's parameters back under its edit lock. Each test gets a fresh DspWindowWorld
 * from init, and Open creates the window against it and waits for the opened event. A later test
 * may close the window and call Open again on the same world to act as a restart. Helpers type
 * into entries, pick presets, send synthetic drag and drop events and swap in a recording transmit
 * side. Through these the tests check Hz-to-bin conversion, preset loading, filter exclusion,
 * recording, file playback and transmit routing.
 */
#include "ui/dsp/dsp_control_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "data/startup/preserved_settings.h"
#include "dsp_window_fixture.h"
#include "engine/engine_events.h"
#include "engine/wave_file_format.h"
#include "platform/audio/demo_signal.h"
#include "platform/mixer/simulated_mixer.h"
#include "ui/common/frequency_text.h"
#include "ui/common/window_events.h"
#include "ui/displays/bar_display.h"
#include "ui/displays/display_factory.h"

namespace sonarch {

namespace {

// A mono 16-bit wave file of the first `seconds` of the demo recording.
void WriteDemoWave(const std::filesystem::path& file, uint32_t rate, double seconds) {
  // The samples are cut to rate times seconds; with 11024 and 2.0 that is 22048 samples. If the
  // demo signal is shorter, resize pads the tail with zeros.
  std::vector<int16_t> samples = MakeDemoSignal(rate);
  samples.resize(static_cast<size_t>(rate * seconds));
  std::string error;
  // A failed write ends the whole test run through qFatal, not just the current test.
  if (!WriteMonoWaveFile(file, rate, samples, error)) qFatal("%s", error.c_str());
}

// The transmit side, recorded.
class RecordingTransmit final : public TransmitControl {
 public:
  // Each override only records what it was asked, so tests can check the calls afterwards; the
  // port result comes from portOpens and can be set per test.
  bool OpenPttPort() override { return portOpens; }
  void ClosePttPort() override { ++portCloses; }
  void SetTransmitMode(bool on) override { transmitMode = on; }
  bool SendDvkClip(int keyCode) override {
    clips.push_back(keyCode);
    return true;
  }
  // Always fails, so no test here can depend on a recording being sent.
  bool SendRecording() override { return false; }
  void RunFunctionKeyProgram(int keyCode) override { programs.push_back(keyCode); }
  uint8_t DvkRepeat() const override { return dvkRepeat; }
  void SetDvkRepeat(uint8_t on) override { dvkRepeat = on; }
  void StopDvkSender() override { ++senderStops; }

  // Set it to false before enabling transmit to make the port open fail.
  bool portOpens = true;
  int portCloses = 0;
  bool transmitMode = false;
  std::vector<int> clips;
  std::vector<int> programs;
  uint8_t dvkRepeat = 0;
  int senderStops = 0;
};

}  // namespace

class DspControlWindowTest : public QObject {
  Q_OBJECT

 private:
  // Recreated in each init, so presets, settings and the engine never carry over between tests.
  std::unique_ptr<DspWindowWorld> world_;
  // QPointer becomes null when the window deletes itself on close, which tests wait on with
  // QTRY_VERIFY(window_.isNull()).
  QPointer<DspControlWindow> window_;

  // Opens the window as the frame does and waits until its preset is loaded.
  void Open() {
    // The window is parented to the frame and uses the world's context, so it must be deleted
    // before world_ is reset.
    window_ = new DspControlWindow(world_->context, &world_->frame);
    window_->show();
    // The opened event marks that the preset has been loaded; processEvents then flushes anything
    // the window posted in response before a test reads controls.
    QTRY_VERIFY(world_->frame.Received(kEventDspOpened));
    QCoreApplication::processEvents();
  }

  template <typename T>
  T* Control(const char* name) {
    // Controls are found by objectName, which is why tests use the window's names such as
    // "LOC:AGC" and "PRESET:2".
    T* control = window_->findChild<T*>(QString::fromUtf8(name));
    // A missing control aborts the whole run rather than failing one check, since every later
    // check on it would be meaningless.
    if (control == nullptr) qFatal("no control %s", name);
    return control;
  }

  QString EntryText(const char* name) { return Control<QLineEdit>(name)->text(); }

  void Type(const char* entry, const QString& text) {
    QLineEdit* edit = Control<QLineEdit>(entry);
    // Select-all makes the typed text replace the entry's content, and the Return press commits it
    // the way a user would.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
  }

  void Choose(const QString& preset) {
    auto* list = Control<QComboBox>("PRESET:2");
    const int row = list->findText(preset);
    QVERIFY(row >= 0);
    // setCurrentIndex alone does not emit activated, which Qt only emits on user interaction, so
    // the signal is emitted by hand to reach the window's load path.
    list->setCurrentIndex(row);
    emit list->activated(row);
  }

  // A drag from a display entering the entry, then dropped on it.
  static void Drop(QWidget* target, const QMimeData& mime) {
    // Both events go through sendEvent, so the window handles them synchronously; the enter comes
    // first because a widget normally accepts drops only after accepting the enter.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
  }

  EngineParameters Parameters() {
    // The copy is taken while the edit lock is held, and the lock is released on return; tests
    // then compare against a snapshot rather than live engine state.
    auto locked = world_->harness.engine.Edit();
    return locked.Parameters();
  }

 private slots:
  void init() {
    world_ = std::make_unique<DspWindowWorld>();
    Open();
  }

  void cleanup() {
    // Deleting a null QPointer is harmless, so this also covers tests that closed the window
    // themselves.
    delete window_;
    world_.reset();
  }

  void OpensBypassedOnTheDefaultPresetWithTheEngineRunning() {
    QVERIFY(world_->frame.engineStarted);
    QVERIFY(world_->harness.engine.Running());
    QCOMPARE(world_->registry.Window(Client::DspControl), window_.data());
    QCOMPARE(EntryText("PRESET"), QStringLiteral("DEFAULT"));
    QVERIFY(Control<QCheckBox>("LOC:BYPASSDSP")->isChecked());
    QVERIFY(!Control<QCheckBox>("LOC:DECODEDTMF")->isEnabled());
    QCOMPARE(Control<QComboBox>("PRESET:2")->count(), 3);
    const EngineParameters p = Parameters();
    QVERIFY(p.suspendState == SuspendState::kSuspended);
    // 111 bins at 5.3828125 Hz each is 597.49 Hz, matching the HIGHFREQ text below; the default
    // pass band is 18 bins wide from that start.
    QCOMPARE(p.rejectBelowBin, uint16_t{111});
    QCOMPARE(p.bandPass1Hi, uint16_t{111 + 18});
    QCOMPARE(EntryText("HIGHFREQ"), QStringLiteral("     597.49Hz"));
    // The default delay is 6, not a third of 24, so it comes from the preset rather than from the
    // stages rule.
    QCOMPARE(Control<QSpinBox>("LOC:LMSLEN")->value(), 24);
    QCOMPARE(Control<QSpinBox>("LOC:LMSDELAY")->value(), 6);
  }

  void HzEntriesBecomeBins_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("spin");
    QTest::addColumn<int>("bin");
    // 600 / 5.3828125 is 111.46, which becomes bin 111 and is shown back as 111 × 5.3828125 =
    // 597.49 Hz.
    QTest::newRow("reject below 600") << "HIGHFREQ"
                                      << "600"
                                      << "     597.49Hz"
                                      << "LOC:HIGHBIN" << 111;
    // 6000 Hz would be bin 1114, past the top, so it is held at 1024, shown as 1024 × 5.3828125 =
    // 5512.00 Hz.
    QTest::newRow("reject above 6000") << "LOWFREQ"
                                       << "6000"
                                       << "   5,512.00Hz"
                                       << "LOC:LOWBIN" << 1024;
    // Zero Hz is raised to bin 1, the lowest one accepted here.
    QTest::newRow("reject above 0") << "LOWFREQ"
                                    << "0"
                                    << "       5.38Hz"
                                    << "LOC:LOWBIN" << 1;
    // Grouped input is accepted; 1000 / 5.3828125 is 185.78, which goes to the nearest bin, 186,
    // shown as 1,001.20 Hz.
    QTest::newRow("reject band start") << "REJECTFREQ"
                                       << "1,000"
                                       << "   1,001.20Hz"
                                       << "LOC:REJECTBANDLEFT" << 186;
  }

  void HzEntriesBecomeBins() {
    QFETCH(QString, entry);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, spin);
    QFETCH(int, bin);
    Type(entry.toUtf8().constData(), typed);
    QCOMPARE(EntryText(entry.toUtf8().constData()), shown);
    // The entry, its spin box and the matching engine field must all agree on one bin.
    QCOMPARE(Control<QSpinBox>(spin.toUtf8().constData())->value(), bin);
    const EngineParameters p = Parameters();
    if (entry == "HIGHFREQ") QCOMPARE(int{p.rejectBelowBin}, bin);
    if (entry == "LOWFREQ") QCOMPARE(int{p.rejectAboveBin}, bin);
    if (entry == "REJECTFREQ") QCOMPARE(int{p.rejectBandLo}, bin);
  }

  void APassBandNearTheTopIsCutToFit() {
    // 1000 Hz of width is 186 bins.
    Type("BANDPASSWIDTHFREQ1", "1000");
    QCOMPARE(Control<QSpinBox>("BANDPASSWIDTH1")->value(), 186);
    Type("BANDPASSFREQ1", "5000");
    // 5000 Hz starts at bin 929; 929 + 186 would pass bin 1023, so the width is cut to 1023 − 929
    // = 94 and the high edge sits at 1023.
    QCOMPARE(Control<QSpinBox>("LOC:BANDPASSLEFT1")->value(), 929);
    QCOMPARE(Control<QSpinBox>("BANDPASSWIDTH1")->value(), 94);
    const EngineParameters p = Parameters();
    QCOMPARE(p.bandPass1Lo, uint16_t{929});
    QCOMPARE(p.bandPass1Hi, uint16_t{1023});
  }

  void StagesSetTheDelay_data() {
    QTest::addColumn<int>("stages");
    QTest::addColumn<int>("delay");
    // The delay follows the stages as a third, truncated: 30 gives 10, 3 gives 1, 75 gives 25.
    QTest::newRow("30") << 30 << 10;
    QTest::newRow("3") << 3 << 1;
    QTest::newRow("75") << 75 << 25;
  }

  void StagesSetTheDelay() {
    QFETCH(int, stages);
    QFETCH(int, delay);
    Control<QSpinBox>("LOC:LMSLEN")->setValue(stages);
    QCOMPARE(Control<QSpinBox>("LOC:LMSDELAY")->value(), delay);
    QCOMPARE(int{Parameters().lmsDelay}, delay);
    QCOMPARE(int{Parameters().lmsTaps}, stages);
  }

  void TheAdaptiveFiltersExcludeEachOther() {
    // Notch and LMS may run together; only the peak filter excludes them.
    Control<QCheckBox>("LOC:AUTONOTCH")->click();
    Control<QCheckBox>("LOC:LMS")->click();
    QVERIFY(Control<QCheckBox>("LOC:AUTONOTCH")->isChecked());
    QVERIFY(Control<QCheckBox>("LOC:LMS")->isChecked());
    QCOMPARE(Parameters().autoNotchOn, uint8_t{1});
    QCOMPARE(Parameters().lmsOn, uint8_t{1});

    // Turning on the peak filter clears both of the others in the check boxes and in the engine.
    Control<QCheckBox>("LOC:AUTOPEAK")->click();
    QVERIFY(!Control<QCheckBox>("LOC:AUTONOTCH")->isChecked());
    QVERIFY(!Control<QCheckBox>("LOC:LMS")->isChecked());
    EngineParameters p = Parameters();
    QCOMPARE(p.autoPeakOn, uint8_t{1});
    QCOMPARE(p.autoNotchOn, uint8_t{0});
    QCOMPARE(p.lmsOn, uint8_t{0});

    // Turning LMS back on clears the peak filter in return.
    Control<QCheckBox>("LOC:LMS")->click();
    QVERIFY(!Control<QCheckBox>("LOC:AUTOPEAK")->isChecked());
    p = Parameters();
    QCOMPARE(p.autoPeakOn, uint8_t{0});
    QCOMPARE(p.lmsOn, uint8_t{1});
  }

  void LoadingAPresetOnlyAdds() {
    Control<QCheckBox>("LOC:AGC")->click();
    Control<QCheckBox>("LOC:SQUELCH")->click();
    // A preset sets the switches it holds but does not clear ones the user turned on, so AGC and
    // squelch stay on after loading.
    Choose("Quiet");
    QCOMPARE(EntryText("PRESET"), QStringLiteral("Quiet"));
    QVERIFY(Control<QCheckBox>("LOC:AGC")->isChecked());
    QVERIFY(Control<QCheckBox>("LOC:SQUELCH")->isChecked());
    QVERIFY(Control<QCheckBox>("LOC:HIGHPASS")->isChecked());
    QVERIFY(Control<QCheckBox>("LOC:LMS")->isChecked());
    const EngineParameters p = Parameters();
    QCOMPARE(p.rxAgcOn, uint8_t{1});
    QCOMPARE(p.rejectBelowOn, uint8_t{1});
    // 300 / 5.3828125 is 55.73; preset loading truncates this to 55 instead of taking the nearest
    // bin.
    QCOMPARE(p.rejectBelowBin, uint16_t{55});  // 300 Hz, truncated
    QCOMPARE(p.lmsTaps, uint8_t{30});
    QCOMPARE(p.lmsDelay, uint8_t{7});  // the preset's own delay, not a third
    QTRY_VERIFY(world_->frame.Received(kEventLevel));

    // All off clears every switch but leaves the stored bin values, as the last check shows.
    Control<QPushButton>("ALLOFF")->click();
    QVERIFY(!Control<QCheckBox>("LOC:AGC")->isChecked());
    QCOMPARE(Parameters().rejectBelowOn, uint8_t{0});
    QCOMPARE(Parameters().rejectBelowBin, uint16_t{55});  // values stay
  }

  void SaveAndDeleteFollowTheName() {
    Choose("SSB Voice");
    // Both buttons are expected to start disabled on "SSB Voice"; typing a new name enables them.
    QVERIFY(!Control<QPushButton>("SAVE")->isEnabled());
    QVERIFY(!Control<QPushButton>("DELETE")->isEnabled());
    Type("PRESET", "Mine");
    QVERIFY(Control<QPushButton>("SAVE")->isEnabled());
    QVERIFY(Control<QPushButton>("DELETE")->isEnabled());

    // 250 Hz becomes bin 46, shown as 247.61 Hz when the preset is reloaded.
    Type("HIGHFREQ", "250");
    Control<QPushButton>("SAVE")->click();
    // Saving under a new name adds one row to the three built-in presets.
    QCOMPARE(Control<QComboBox>("PRESET:2")->count(), 4);
    QCOMPARE(EntryText("PRESET"), QStringLiteral("Mine"));
    Control<QPushButton>("ALLOFF")->click();
    Choose("Mine");
    QVERIFY(Control<QCheckBox>("LOC:AGC")->isChecked());
    QCOMPARE(EntryText("HIGHFREQ"), QStringLiteral("     247.61Hz"));
    QVERIFY(Control<QPushButton>("DELETE")->isEnabled());

    // Deleting clears the name entry, and with it the save button is disabled again.
    Control<QPushButton>("DELETE")->click();
    QVERIFY(EntryText("PRESET").isEmpty());
    QVERIFY(!Control<QPushButton>("SAVE")->isEnabled());
    QCOMPARE(Control<QComboBox>("PRESET:2")->findText("Mine"), -1);
  }

  // The window opens on DEFAULT, so delete is enabled at once.
  void DefaultComesBackAfterDeletionAndRestart() {
    QVERIFY(Control<QPushButton>("DELETE")->isEnabled());
    Control<QPushButton>("DELETE")->click();
    QCOMPARE(Control<QComboBox>("PRESET:2")->findText("DEFAULT"), -1);
    // Closing releases the window's client slot as well as sending the closed event.
    window_->close();
    QTRY_VERIFY(window_.isNull());
    QVERIFY(world_->frame.Received(kEventDspClosed));
    QVERIFY(!world_->harness.clients.IsFilled(Client::DspControl));

    // The next start of the frame.
    DataTable table(CatalogueTable("PRE"), world_->messages);
    // The presets table is reopened from the same file the window used, then EnsureDefaultPresets
    // puts DEFAULT back as a frame start would.
    table.SetFileName((world_->folder.path() / "Default Presets.rap").string());
    QVERIFY(table.Open().ok());
    QVERIFY(EnsureDefaultPresets(table).ok());
    table.Close();
    Open();
    QCOMPARE(EntryText("PRESET"), QStringLiteral("DEFAULT"));
    QVERIFY(Control<QComboBox>("PRESET:2")->findText("DEFAULT") >= 0);
    QVERIFY(Control<QPushButton>("SAVE")->isEnabled());
  }

  void ADroppedFrequencyIsTaken() {
    Type("BANDPASSFREQ1", "1000");
    // 1000 Hz set the start to bin 186, here in Hz: 1001.20.
    const double start = 186 * 5.3828125;
    QMimeData mime;
    mime.setText(QStringLiteral("   1,234.56Hz"));
    QLineEdit* width = Control<QLineEdit>("BANDPASSWIDTHFREQ1");
    Drop(width, mime);
    // The width is the distance from the start in bins, rounded to the nearest: (1234.56 − 1001.20
    // + 2.69) / 5.3828125 is 43.85, giving 43.
    const int expected = static_cast<int>((1234.56 - start + 5.3828125 / 2) / 5.3828125);
    QTRY_COMPARE(Control<QSpinBox>("BANDPASSWIDTH1")->value(), expected);
    QCOMPARE(Parameters().bandPass1Hi, uint16_t(186 + expected));

    // A frequency under the pass band's start must leave the width as it was.
    mime.setText(QStringLiteral("     900.00Hz"));  // below the start: nothing
    Drop(width, mime);
    QCoreApplication::processEvents();
    QCOMPARE(Control<QSpinBox>("BANDPASSWIDTH1")->value(), expected);
  }

  // Visual frequency selection end to end: a column picked on the bar
  // display, its text dropped on the width entry of pass band 1.
  void AFrequencyPickedOnADisplaySetsTheWidth() {
    Type("BANDPASSFREQ1", "100");
    // Display 1 is expected to be a bar display; the cast checks this before its methods are used.
    auto* bar = dynamic_cast<BarDisplay*>(OpenDisplay(1, world_->context, nullptr));
    QVERIFY(bar != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(bar));
    // The display is resized and refreshed before its columns are looked up by name.
    bar->resize(300, bar->height());
    bar->Refresh();
    QWidget* column = bar->findChild<QWidget*>(QStringLiteral("POS:75"));
    QVERIFY(column != nullptr);
    QTest::mouseClick(column, Qt::LeftButton);
    // The expected width is computed from the text the click left pending, so the test does not
    // depend on which frequency column 75 maps to.
    const double picked = ParseHz(bar->PendingDropText().toStdString()).value();
    const std::unique_ptr<QMimeData> mime = bar->MakeDropData();
    Drop(Control<QLineEdit>("BANDPASSWIDTHFREQ1"), *mime);
    const uint16_t start = Parameters().bandPass1Lo;
    const int expected = static_cast<int>((picked - start * 5.3828125 + 5.3828125 / 2) / 5.3828125);
    QTRY_COMPARE(Control<QSpinBox>("BANDPASSWIDTH1")->value(), expected);
    QCOMPARE(Parameters().bandPass1Hi, uint16_t(start + expected));
    bar->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  void AWidthSpunTwiceMovesAnUnlockedStart() {
    auto* width = Control<QSpinBox>("BANDPASSWIDTH1");
    auto* start = Control<QSpinBox>("LOC:BANDPASSLEFT1");
    // The first step up widens the band without moving the start.
    width->stepUp();
    QCoreApplication::processEvents();
    QCOMPARE(start->value(), 111);
    // The second step moves the start down to 110 and the width reaches 20, so the high edge is
    // 130.
    width->stepUp();
    QTRY_COMPARE(Parameters().bandPass1Lo, uint16_t{110});
    QCOMPARE(start->value(), 110);
    QCOMPARE(Parameters().bandPass1Hi, uint16_t{110 + 20});

    // With the start locked, further steps must leave it at 110.
    Control<QCheckBox>("LOCKPASSSTART1")->click();
    width->stepUp();
    width->stepUp();
    QCoreApplication::processEvents();
    QCOMPARE(start->value(), 110);
  }

  void ClearingBypassProcessesTheAudio() {
    Control<QCheckBox>("LOC:HIGHPASS")->click();
    // Clearing bypass takes the engine out of its suspended state, so stepping the card produces
    // processed playback.
    Control<QCheckBox>("LOC:BYPASSDSP")->click();
    QVERIFY(Parameters().suspendState == SuspendState::kRunning);
    QVERIFY(!Control<QCheckBox>("LOC:BYPASSDSP")->isChecked());
    world_->harness.Step(20 * kNewSamples);
    QVERIFY(!world_->harness.card.TakePlayback().empty());
    QTRY_VERIFY(world_->frame.Received(kEventLevel) ||
                Parameters().suspendState == SuspendState::kRunning);
    // The engine's new results keep the check box as the engine has it.
    PostNumberedEvent(window_, kEventLevel);
    QTRY_VERIFY(!Control<QCheckBox>("LOC:BYPASSDSP")->isChecked());
  }

  void RecordWritesTheProcessedOutput() {
    const auto file = world_->folder.path() / "out.wav";
    QVERIFY(world_->settings.Set(kDspWaveOutputFileSetting, file.string()));
    // While bypassed the record button is ignored; bypass is cleared first for the next click to
    // count.
    Control<QPushButton>("RECORD")->click();  // bypassed: ignored
    QCOMPARE(Parameters().dspOutputToFile, uint8_t{0});
    Control<QCheckBox>("LOC:BYPASSDSP")->click();
    Control<QPushButton>("RECORD")->click();
    QCOMPARE(Parameters().dspOutputToFile, uint8_t{1});
    // The file can't be changed while recording is on.
    QVERIFY(!Control<QPushButton>("SELECTRECORDFILE")->isEnabled());
    world_->harness.Step(10 * kNewSamples);
    Control<QPushButton>("RECORD")->click();
    QCOMPARE(Parameters().dspOutputToFile, uint8_t{0});
    QVERIFY(Control<QPushButton>("SELECTRECORDFILE")->isEnabled());
    // The file must be larger than the 44-byte canonical wave header, so samples were written.
    QVERIFY(std::filesystem::file_size(file) > 44);
  }

  void TheLineIsHeardOnlyWhileBypassedAfterADelay() {
    SimulatedMixer& card = world_->harness.mixers.VirtualCard();
    Control<QCheckBox>("LOC:BYPASSDSP")->click();
    // Clearing bypass leaves the line unmuted at first; within three seconds it is muted.
    QCOMPARE(card.Mute(SimulatedMixer::kLineIn), std::optional<bool>(false));
    QTRY_COMPARE_WITH_TIMEOUT(card.Mute(SimulatedMixer::kLineIn), std::optional<bool>(true), 3000);
    Control<QCheckBox>("LOC:BYPASSDSP")->click();
    QVERIFY(Parameters().suspendState == SuspendState::kSuspended);
    // Setting bypass again keeps it muted at first, then unmutes it within three seconds.
    QCOMPARE(card.Mute(SimulatedMixer::kLineIn), std::optional<bool>(true));
    QTRY_COMPARE_WITH_TIMEOUT(card.Mute(SimulatedMixer::kLineIn), std::optional<bool>(false), 3000);
  }

  void TransmitRequestsGoToTheTransmitSide() {
    RecordingTransmit transmit;
    window_->SetTransmitControl(&transmit);
    // The window's calls reach the recording stub set just above.
    Control<QCheckBox>("LOC:ALLOWTX")->click();
    QCOMPARE(Parameters().allowTx, uint8_t{1});
    Control<QCheckBox>("LOC:ALLOWTX")->click();
    QCOMPARE(Parameters().allowTx, uint8_t{0});
    // Turning transmit off closes the port once and stops the sender once.
    QCOMPARE(transmit.portCloses, 1);
    QCOMPARE(transmit.senderStops, 1);
    transmit.portOpens = false;
    // With the port failing to open, the box is left unchecked and disabled, and the engine stays
    // at 0.
    Control<QCheckBox>("LOC:ALLOWTX")->click();
    QVERIFY(!Control<QCheckBox>("LOC:ALLOWTX")->isChecked());
    QVERIFY(!Control<QCheckBox>("LOC:ALLOWTX")->isEnabled());
    QCOMPARE(Parameters().allowTx, uint8_t{0});

    Control<QCheckBox>("LOC:DVKREPEAT")->click();
    QCOMPARE(transmit.dvkRepeat, uint8_t{1});
    Control<QPushButton>("TX")->click();
    QVERIFY(transmit.transmitMode);

    // Ctrl+F2 is expected to run program 625 and F10 to send clip 121, after which the window is
    // hidden.
    QTest::keyClick(window_, Qt::Key_F2, Qt::ControlModifier);
    QCOMPARE(transmit.programs, std::vector<int>{625});
    QTest::keyClick(window_, Qt::Key_F10);
    QCOMPARE(transmit.clips, std::vector<int>{121});
    QVERIFY(window_->isHidden());
    // The stub is local to this test, so the window is detached from it before it goes out of
    // scope.
    window_->SetTransmitControl(nullptr);
  }

  void TransmitModeHidesAndShowsTheWindow() {
    // Transmit on hides the window and transmit off shows it again, each through a posted event.
    PostNumberedEvent(window_, kEventTxOn);
    QTRY_VERIFY(window_->isHidden());
    PostNumberedEvent(window_, kEventTxOff);
    QTRY_VERIFY(window_->isVisible());
  }

  void PlayRunsTheInputFileToItsEnd() {
    // The window is closed and then reopened so it reads the new input setting and file mode on
    // opening.
    window_->close();
    QTRY_VERIFY(window_.isNull());
    const auto input = world_->folder.path() / "in.wav";
    WriteDemoWave(input, 11024, 2.0);
    QVERIFY(world_->settings.Set(kDspWaveInputFileSetting, input.string()));
    {
      // The edit lock is held only inside this block and released before the window opens.
      auto locked = world_->harness.engine.Edit();
      locked->fileInputMode = 1;
    }
    Open();
    QVERIFY(world_->frame.engineStarted);
    // With file input the bypass box is disabled and the engine runs rather than starting
    // suspended.
    QVERIFY(!Control<QCheckBox>("LOC:BYPASSDSP")->isEnabled());
    QVERIFY(Parameters().suspendState == SuspendState::kRunning);
    Control<QPushButton>("PLAY")->click();
    QTRY_VERIFY(world_->frame.Received(kEventInputStarted));
    // The frame's idle callback.
    for (int i = 0; i < 2000 && world_->harness.host.inputDoneBoxes == 0; ++i) {
      world_->harness.engine.PumpFileInput();
      world_->harness.card.Step(kNewSamples);
    }
    QCOMPARE(world_->harness.host.inputDoneBoxes, 1);
    // More than 11024 samples means over one second's worth of the input played through.
    QVERIFY(world_->harness.card.TakePlayback().size() > 11024u);
  }

  // Stopped during file input, the recording is closed at once and whole;
  // the input plays on to its end.
  void RecordStoppedDuringFileInputClosesTheOutput() {
    window_->close();
    QTRY_VERIFY(window_.isNull());
    const auto input = world_->folder.path() / "in.wav";
    const auto output = world_->folder.path() / "processed.wav";
    WriteDemoWave(input, 11024, 2.0);
    QVERIFY(world_->settings.Set(kDspWaveInputFileSetting, input.string()));
    QVERIFY(world_->settings.Set(kDspWaveOutputFileSetting, output.string()));
    {
      auto locked = world_->harness.engine.Edit();
      locked->fileInputMode = 1;
    }
    Open();
    // Recording starts before playing, so the output takes processed file input.
    Control<QPushButton>("RECORD")->click();
    Control<QPushButton>("PLAY")->click();
    const auto pump = [&](int blocks) {
      for (int i = 0; i < blocks && world_->harness.host.inputDoneBoxes == 0; ++i) {
        world_->harness.engine.PumpFileInput();
        world_->harness.card.Step(kNewSamples);
      }
    };
    pump(5);
    // Stopping the recording must close the output file at once while the input file stays open.
    Control<QPushButton>("RECORD")->click();
    {
      auto locked = world_->harness.engine.Edit();
      QVERIFY(!world_->harness.engine.Edit().Files().OutputOpen());
      QVERIFY(world_->harness.engine.Edit().Files().InputOpen());
    }
    // The file must already read back whole, with no error and some samples.
    const WaveFileData recorded = ReadWaveFile(output);
    QCOMPARE(recorded.error, std::string());
    QVERIFY(!recorded.samples.empty());
    pump(2000);
    QCOMPARE(world_->harness.host.inputDoneBoxes, 1);
    // Playing the input to its end must add nothing to the closed output.
    QCOMPARE(ReadWaveFile(output).samples.size(), recorded.samples.size());
  }

  void EveryControlIsNamedForScreenReaders() {
    Open();
    for (QWidget* control : window_->findChildren<QWidget*>()) {
      // Only focusable direct children of the window are checked.
      if (control->focusPolicy() == Qt::NoFocus || control->parentWidget() != window_) continue;
      QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
      // A control with a tooltip must have that same text as its accessible name.
      if (!control->toolTip().isEmpty()) QCOMPARE(control->accessibleName(), control->toolTip());
    }
  }

  void Screenshot() {
    window_->move(0, 0);
    // The frame is made a little bigger than the window, so the window fits inside it.
    world_->frame.resize(window_->width() + 40, window_->height() + 40);
    QDir().mkpath(QStringLiteral(SONARCH_SCREENSHOTS));
    // What the picture must show: the window whole, its switches and entries.
    QVERIFY(window_->isVisible());
    // These two controls must be visible and lie fully inside the window, so the picture shows
    // them.
    for (const char* name : {"LOC:AGC", "PRESET"}) {
      auto* control = window_->findChild<QWidget*>(name);
      QVERIFY2(control != nullptr && control->isVisible(), name);
      const QRect placed(control->mapTo(window_, QPoint(0, 0)), control->size());
      QVERIFY2(window_->rect().contains(placed), name);
    }
    const QPixmap picture = window_->grab();
    // grab scales by the device pixel ratio, so the picture size is the window size times that
    // ratio.
    QCOMPARE(picture.size(), window_->size() * picture.devicePixelRatio());
    QVERIFY(picture.save(QStringLiteral(SONARCH_SCREENSHOTS "/dsp_control_window.png")));
  }
};

}  // namespace sonarch

// QTEST_MAIN creates the application object that the widgets need and runs each private slot as a
// test between init and cleanup.
QTEST_MAIN(sonarch::DspControlWindowTest)
#include "dsp_control_window_test.moc"
