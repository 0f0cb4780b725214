#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>
#include <algorithm>
#include <span>

#include "data/data_test_support.h"
#include "data/startup/error_catalogue.h"
#include "data/startup/preserved_settings.h"
#include "data/startup/settings_store.h"
#include "engine/engine_events.h"
#include "engine/wave_file_format.h"
#include "platform/audio/demo_signal.h"
#include "settings/engine_settings_keys.h"
#include "support/engine_harness.h"
#include "ui/common/numbered_event.h"
#include "ui/common/window_events.h"
#include "ui/record/record_ctrl_window.h"

namespace sonarch {

namespace {

// 2^40 bytes, about 1.1 TB, so free space never limits a recording unless a test lowers
// freeBytes_.
constexpr uint64_t kPlentyFree = uint64_t{1} << 40;

uint32_t TimeOfDay(int hours, int minutes) {
  // Counts 6000 per minute, so hundredths of a second from midnight, with 1 added: 8:00 gives
  // (8*60+0)*6000+1 = 2,880,001.
  return static_cast<uint32_t>((hours * 60 + minutes) * 6000 + 1);
}

// The main frame's side of the recording window: it starts the engine on
// kEventRecorderOpened as the frame does (running for the start, then held until Record),
// and keeps every numbered event it receives.
class FrameStandIn final : public QWidget {
 public:
  // The fixed 900x600 size matters for placement: on reopening, the window is centred across this
  // width.
  explicit FrameStandIn(AudioEngine& engine) : engine_(engine) { resize(900, 600); }
  std::vector<int> received;
  bool engineStarted = false;

  [[nodiscard]] bool Received(int number) const {
    return std::find(received.begin(), received.end(), number) != received.end();
  }

 protected:
  // Other custom event types are ignored, and only kEventRecorderOpened starts the engine; every
  // numbered event is still logged.
  void customEvent(QEvent* event) override {
    if (event->type() != NumberedEvent::Type()) return;
    const int number = static_cast<NumberedEvent*>(event)->number();
    received.push_back(number);
    if (number != kEventRecorderOpened) return;
    {
      // The state is set to running and the edit released before InitEngine; afterwards the engine
      // is held suspended, which the opening test expects until Record.
      auto locked = engine_.Edit();
      locked->suspendState = SuspendState::kRunning;
    }
    engineStarted = engine_.InitEngine();
    auto locked = engine_.Edit();
    locked->suspendState = SuspendState::kSuspended;
  }

 private:
  AudioEngine& engine_;
};

// Another audio window, which leaves its slot as it closes.
class OtherAudioWindow final : public QWidget {
 public:
  // Takes its client slot at construction; WA_DeleteOnClose deletes it on close, so a QPointer to
  // it turns null.
  OtherAudioWindow(WindowRegistry& registry, Client client) : registry_(registry), client_(client) {
    registry_.Register(client_, this);
    setAttribute(Qt::WA_DeleteOnClose);
  }

 protected:
  // Frees the client slot, which the opening test checks is empty once the recorder has opened.
  void closeEvent(QCloseEvent* event) override {
    registry_.Unregister(client_);
    QWidget::closeEvent(event);
  }

 private:
  WindowRegistry& registry_;
  Client client_;
};

// The transmit side, recorded.
class SendingSide final : public TransmitControl {
 public:
  // PTT and DVK calls do nothing here; only sent recordings and function-key programs are
  // recorded.
  bool OpenPttPort() override { return true; }
  void ClosePttPort() override {}
  void SetTransmitMode(bool) override {}
  bool SendDvkClip(int) override { return false; }
  // Counts each send and reports success, so the playback test can tell a send happened.
  bool SendRecording() override {
    ++recordingsSent;
    return true;
  }
  void RunFunctionKeyProgram(int keyCode) override { programs.push_back(keyCode); }
  uint8_t DvkRepeat() const override { return 0; }
  void SetDvkRepeat(uint8_t) override {}
  void StopDvkSender() override {}

  int recordingsSent = 0;
  std::vector<int> programs;
};

// A data folder with its settings, an engine on a stepped virtual card
// playing the demo recording, and the frame stand-in.
struct RecordWorld {
  RecordWorld() {
    // Every test needs loaded settings, so any failure to prepare, register or load them aborts
    // the run.
    if (!settings.Prepare() || !RegisterPreservedSettings(settings) || !settings.Load())
      std::abort();
    {
      // Engine settings are loaded from the store under the edit, and the sample rate is read for
      // the demo signal.
      auto locked = harness.engine.Edit();
      LoadEngineSettings(settings, locked);
      rate = locked.Settings().sampleRate;
    }
    demo = MakeDemoSignal(rate);
    // The card plays the demo, so recordings contain known samples the squelch test can match
    // block by block.
    harness.card.SetSource(std::make_unique<RecordingSource>(demo, false));
    frame.show();
    registry.Register(Client::MainFrame, &frame);
  }

  // Members are built in this order and later ones use earlier ones: the store lives in folder and
  // reports through messages to sink, the registry and frame use the harness, and context gathers
  // them all.
  TempFolder folder;
  RecordingSink sink;
  ErrorCatalogue messages{sink};
  SettingsStore settings{folder.path() / "SETTINGS.INI", "Preserved", messages};
  test_support::EngineHarness harness;
  WindowRegistry registry{harness.clients};
  FrameStandIn frame{harness.engine};
  UiContext context{harness.engine, registry, messages, settings, folder.path()};
  uint32_t rate = 0;
  std::vector<int16_t> demo;
};

}  // namespace

class RecordWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<RecordWorld> world_;
  QPointer<RecordCtrlWindow> window_;
  SendingSide sending_;
  // Returned by the window's free-space callback; init resets it for each test.
  uint64_t freeBytes_ = kPlentyFree;

  void Open() {
    window_ = new RecordCtrlWindow(world_->context, &world_->frame,
                                   [this](const std::filesystem::path&) { return freeBytes_; });
    window_->SetTransmitControl(&sending_);
    window_->show();
    QTRY_VERIFY(world_->frame.Received(kEventRecorderOpened));
    QCoreApplication::processEvents();
  }

  template <typename T>
  T* Control(const char* name) {
    T* control = window_->findChild<T*>(QString::fromUtf8(name));
    // Aborts the run at once on an unknown name, since callers dereference the result.
    if (control == nullptr) qFatal("no control %s", name);
    return control;
  }

  EngineParameters Parameters() {
    // The copy is taken while the engine's edit lock is held.
    auto locked = world_->harness.engine.Edit();
    return locked.Parameters();
  }

  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const auto& shown : world_->sink.shown) texts.push_back(shown.text);
    return texts;
  }

  // Runs the virtual card block by block until `done` or `blocks` have passed.
  template <typename Done>
  void RunBlocks(int blocks, Done done) {
    // Each step pushes kBlockSize samples through the virtual card; done is checked before each
    // step, so nothing runs if it is already true.
    for (int i = 0; i < blocks && !done(); ++i) {
      world_->harness.Step(kBlockSize);
      QCoreApplication::processEvents();
    }
  }

  void SetFileMax(int kb) {
    auto* spin = Control<QSpinBox>("FILEMAX");
    spin->setValue(kb);
    // setValue alone does not emit editingFinished, so the test emits it to make the window act on
    // the new limit.
    emit spin->editingFinished();
  }

  void Screenshot() {
    window_->move(0, 0);
    QDir().mkpath(QStringLiteral(SONARCH_SCREENSHOTS));
    // What the picture must show: the window whole, recording (Stop lit, Record
    // greyed) with its size and elapsed time.
    QVERIFY(window_->isVisible());
    QVERIFY(Control<QPushButton>("STOP")->isEnabled());
    QVERIFY(!Control<QPushButton>("RECORD")->isEnabled());
    for (const char* name : {"OUTWAVE", "CURRENTSIZE", "ELAPSED", "FREESPACE", "STOP"}) {
      auto* control = window_->findChild<QWidget*>(name);
      QVERIFY2(control != nullptr && control->isVisible(), name);
      // The control's rectangle in window coordinates must lie inside the window, so nothing
      // listed is clipped from the picture.
      const QRect placed(control->mapTo(window_, QPoint(0, 0)), control->size());
      QVERIFY2(window_->rect().contains(placed), name);
    }
    QVERIFY(!Control<QLineEdit>("ELAPSED")->text().isEmpty());
    const QPixmap picture = window_->grab();
    QVERIFY(picture.save(QStringLiteral(SONARCH_SCREENSHOTS "/record_ctrl_window.png")));
  }

 private slots:
  void init() {
    // Reset before the world is built, so a value from a data-driven row does not carry into the
    // next test.
    freeBytes_ = kPlentyFree;
    world_ = std::make_unique<RecordWorld>();
    // Relative file names resolve in the temporary folder, and the file name test builds its
    // expectations from current_path.
    QDir::setCurrent(QString::fromStdString(world_->folder.path().string()));
  }

  void cleanup() {
    // The window goes first because it was built from world_->context; the QPointer is null if the
    // window already deleted itself, and deleting null does nothing.
    delete window_;
    world_.reset();
  }

  void OpeningClosesTheOtherAudioWindowsAndStartsIdle() {
    // A CW control window already holds its slot; opening the recorder must close it.
    QPointer<QWidget> cw = new OtherAudioWindow(world_->registry, Client::CwControl);
    cw->show();
    QVERIFY(world_->settings.Set(kRecordStartTimeSetting, int64_t{TimeOfDay(8, 0)}));
    {
      // Values the window must override on opening: squelch off, cut 5, DTMF decode off.
      auto locked = world_->harness.engine.Edit();
      locked->squelchOn = 1;
      locked->squelchCut = 9;
      locked->dtmfDecodeOn = 1;
    }
    // A non-default limit that opening must put back to kDefaultMaxRecordBytes.
    world_->harness.engine.SetMaxRecordBytes(500);
    Open();
    QTRY_VERIFY(cw.isNull());
    QVERIFY(!world_->registry.clients().IsFilled(Client::CwControl));
    QCOMPARE(world_->registry.Window(Client::Recorder), window_.data());
    QVERIFY(world_->frame.engineStarted);
    const EngineParameters p = Parameters();
    QVERIFY(p.suspendState == SuspendState::kSuspended);
    QCOMPARE(p.squelchOn, uint8_t{0});
    QCOMPARE(p.squelchCut, uint8_t{5});
    QCOMPARE(p.dtmfDecodeOn, uint8_t{0});
    QVERIFY(Control<QCheckBox>("LOC:BYPASSDSP")->isChecked());
    QVERIFY(!Control<QCheckBox>("LOC:RECORDTIME")->isChecked());
    QCOMPARE(Control<QSpinBox>("LOC:RECORDSTARTTIME")->text(), QStringLiteral("08:00"));
    QCOMPARE(Control<QSpinBox>("LOC:SQUELCHCUT")->value(), 5);
    QCOMPARE(Control<QSpinBox>("FILEMAX")->value(), 1'000'000);
    QCOMPARE(world_->harness.engine.Edit().Files().maxRecordBytes(), kDefaultMaxRecordBytes);
    QVERIFY(Control<QPushButton>("RECORD")->isEnabled());
    QVERIFY(!Control<QPushButton>("STOP")->isEnabled());
    QVERIFY(!Control<QGroupBox>("CTCSSGROUP")->isEnabled());
    QVERIFY(!Control<QGroupBox>("DTMFGROUP")->isEnabled());
    QVERIFY(!Control<QCheckBox>("LOC:DECODEDTMF")->isEnabled());
    // Every control says what it is, to the mouse and to a screen reader.
    for (const char* name :
         {"OUTWAVE", "FILESELECT", "PLAYBACK", "FILEMAX", "CURRENTSIZE", "LOC:SQUELCH",
          "LOC:SQUELCHCUT", "LOC:BYPASSDSP", "SPEAKERVOLUME", "PAUSE", "PLAY", "RECORD", "STOP",
          "KILL", "HELP", "ELAPSED", "FREESPACE"}) {
      // The accessible name must be non-empty and equal to the tool tip.
      auto* control = Control<QWidget>(name);
      QVERIFY2(!control->accessibleName().isEmpty(), name);
      QCOMPARE(control->accessibleName(), control->toolTip());
    }
    QCOMPARE(Control<QWidget>("LOC:SQUELCHCUT")->toolTip(),
             QStringLiteral("Squelch Trigger Level"));

    window_->move(5, 40);
    window_->close();
    QTRY_VERIFY(window_.isNull());
    // Closing stops the engine, empties the Recorder slot and tells the frame.
    QVERIFY(!world_->harness.engine.Running());
    QVERIFY(!world_->registry.clients().IsFilled(Client::Recorder));
    QTRY_VERIFY(world_->frame.Received(kEventRecorderClosed));

    // It comes back as far down as it was left, centred across.
    Open();
    // With the frame 900 wide, x = (900 - window width) / 2, while y stays at the 40 it was closed
    // at.
    QCOMPARE(window_->pos(), QPoint((world_->frame.width() - window_->width()) / 2, 40));
  }

  // ".wav" is appended unless the name already ends in .wav in any letter case; "Record.wav" is
  // used when only the extension or nothing is given; ".." is resolved.
  void FileNamesAreNormalisedToFullPaths_data() {
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("expected");  // relative ones are in the current folder
    QTest::newRow("no extension") << QStringLiteral("name") << QStringLiteral("name.wav");
    QTest::newRow("extension alone") << QStringLiteral(".WAV") << QStringLiteral("Record.wav");
    QTest::newRow("empty") << QStringLiteral("") << QStringLiteral("Record.wav");
    QTest::newRow("any case") << QStringLiteral("net.Wav") << QStringLiteral("net.Wav");
    QTest::newRow("other extension") << QStringLiteral("net.mp3") << QStringLiteral("net.mp3.wav");
    QTest::newRow("full path") << QStringLiteral("/tmp/sub/../net")
                               << QStringLiteral("/tmp/net.wav");
  }

  void FileNamesAreNormalisedToFullPaths() {
    QFETCH(QString, given);
    QFETCH(QString, expected);
    QVERIFY(world_->settings.Set(kRecordWaveOutputFileSetting, given.toStdString()));
    Open();
    const std::filesystem::path want =
        expected.startsWith('/') ? std::filesystem::path(expected.toStdString())
                                 : std::filesystem::current_path() / expected.toStdString();
    // The normalised path must reach the settings store, the line edit and the engine alike.
    QCOMPARE(world_->settings.Get(kRecordWaveOutputFileSetting), want.string());
    QCOMPARE(Control<QLineEdit>("OUTWAVE")->text(), QString::fromStdString(want.string()));
    QCOMPARE(world_->harness.engine.Edit().Settings().recordWaveOutputFile, want.string());
  }

  void TheSizeLimitLeavesRoomOnTheDrive_data() {
    QTest::addColumn<uint64_t>("freeBytes");
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("kept");
    // Free bytes returned by the callback, KB asked for, KB the spin keeps: 400,000 free lowers
    // 500 to 300 but leaves 200 alone, and 100,999 free allows 0.
    QTest::newRow("400 KB free") << uint64_t{400'000} << 500 << 300;
    QTest::newRow("room enough") << uint64_t{400'000} << 200 << 200;
    QTest::newRow("drive all but full") << uint64_t{100'999} << 500 << 0;
  }

  void TheSizeLimitLeavesRoomOnTheDrive() {
    QFETCH(uint64_t, freeBytes);
    QFETCH(int, asked);
    QFETCH(int, kept);
    freeBytes_ = freeBytes;
    Open();
    SetFileMax(asked);
    QCOMPARE(Control<QSpinBox>("FILEMAX")->value(), kept);
    // Free space is shown in KB as bytes / 1000 (400,000 gives 400), formatted with the system
    // locale.
    QCOMPARE(Control<QLineEdit>("FREESPACE")->text(),
             QLocale::system().toString(static_cast<qulonglong>(freeBytes / 1000)));
  }

  void TheTimeWindowIsChecked_data() {
    QTest::addColumn<uint32_t>("start");
    QTest::addColumn<uint32_t>("stop");
    QTest::addColumn<uint32_t>("storedStop");
    QTest::addColumn<int>("message");  // 0: accepted
    // A stop of 0 becomes 11h59m after the start (8:00 gives 19:59); a window of exactly 12 hours,
    // or a start equal to the stop, is refused with message 1060, and no times at all with 1059,
    // while 22:00 to 6:00 across midnight is taken.
    QTest::newRow("stop from the start") << TimeOfDay(8, 0) << 0u << TimeOfDay(19, 59) << 0;
    QTest::newRow("across midnight") << TimeOfDay(22, 0) << TimeOfDay(6, 0) << TimeOfDay(6, 0) << 0;
    QTest::newRow("exactly 12 hours")
        << TimeOfDay(6, 0) << TimeOfDay(18, 0) << TimeOfDay(18, 0) << 1060;
    QTest::newRow("a whole day") << TimeOfDay(18, 0) << TimeOfDay(18, 0) << TimeOfDay(18, 0)
                                 << 1060;
    QTest::newRow("no time") << 0u << 0u << 0u << 1059;
  }

  void TheTimeWindowIsChecked() {
    QFETCH(uint32_t, start);
    QFETCH(uint32_t, stop);
    QFETCH(uint32_t, storedStop);
    QFETCH(int, message);
    QVERIFY(world_->settings.Set(kRecordStartTimeSetting, int64_t{start}));
    QVERIFY(world_->settings.Set(kRecordStopTimeSetting, int64_t{stop}));
    Open();
    auto* timed = Control<QCheckBox>("LOC:RECORDTIME");
    // Checking the box runs the check; a refusal leaves it unchecked and shows exactly one message
    // with the catalogue text.
    timed->click();
    const bool accepted = message == 0;
    QCOMPARE(timed->isChecked(), accepted);
    if (accepted) {
      QVERIFY(world_->sink.shown.empty());
    } else {
      QCOMPARE(world_->sink.shown.size(), size_t{1});
      QCOMPARE(world_->sink.shown[0].text,
               std::string(ErrorCatalogue::Find(static_cast<uint16_t>(message))->text));
    }
    // The stored stop, the engine's stop and the stop spin must all agree, for example 19:59 after
    // a stop of 0.
    QCOMPARE(world_->settings.Get(kRecordStopTimeSetting), storedStop);
    QCOMPARE(world_->harness.engine.Edit().Settings().recordStopTime, storedStop);
    // The stop spin shows what is stored.
    QCOMPARE(Control<QSpinBox>("LOC:RECORDSTOPTIME")->value(), static_cast<int>(storedStop));
  }

  void PlaybackSendsAnExistingRecordingOnly() {
    QVERIFY(world_->settings.Set(kRecordWaveOutputFileSetting, "missing.wav"));
    Open();
    // Ctrl+F5 is passed on as function-key program 116 + 512.
    QTest::keyClick(window_, Qt::Key_F5, Qt::ControlModifier);
    QCOMPARE(sending_.programs, std::vector<int>{116 + 512});
    // With the file missing, nothing is sent and one message names the file.
    Control<QPushButton>("PLAYBACK")->click();
    QCOMPARE(sending_.recordingsSent, 0);
    QCOMPARE(world_->sink.shown.size(), size_t{1});
    QVERIFY(world_->sink.shown[0].text.find("missing.wav") != std::string::npos);
    std::string error;
    // Writes 1000 silent samples at the engine rate under that name; playback then sends once and
    // hides the window.
    QVERIFY(WriteMonoWaveFile(world_->settings.Get(kRecordWaveOutputFileSetting), world_->rate,
                              std::vector<int16_t>(1000), error));
    Control<QPushButton>("PLAYBACK")->click();
    QCOMPARE(sending_.recordingsSent, 1);
    QVERIFY(window_->isHidden());
  }

  // The demo's 40..50 s are silent: with the squelch on, the recording is the
  // demo without them, in whole blocks, and an independent reader agrees.
  void SquelchedRecordingLeavesTheQuietOut() {
    const auto file = world_->folder.path() / "net.wav";
    QVERIFY(world_->settings.Set(kRecordWaveOutputFileSetting, file.string()));
    Open();
    Control<QCheckBox>("LOC:SQUELCH")->click();
    QCOMPARE(Parameters().squelchOn, uint8_t{1});
    Control<QPushButton>("RECORD")->click();
    QVERIFY(Parameters().recordOn != 0);
    auto* fileMax = Control<QSpinBox>("FILEMAX");
    // While recording, the minimum equals the maximum, so the size cannot be changed; after Stop
    // the maximum returns to 1,000,000,000.
    QCOMPARE(fileMax->minimum(), fileMax->maximum());
    QVERIFY(Control<QPushButton>("STOP")->isEnabled());
    QVERIFY(!Control<QPushButton>("RECORD")->isEnabled());
    QVERIFY(!Control<QPushButton>("FILESELECT")->isEnabled());

    const int demoBlocks = static_cast<int>(world_->demo.size() / kBlockSize);
    // Plays the whole demo once; done is never true.
    RunBlocks(demoBlocks, [] { return false; });
    QVERIFY(Control<QLineEdit>("CURRENTSIZE")->text() != QStringLiteral("0"));
    Screenshot();

    Control<QPushButton>("STOP")->click();
    // Allows up to 5 more blocks for the engine to finish after Stop.
    RunBlocks(5, [this] { return Control<QPushButton>("RECORD")->isEnabled(); });
    QTRY_VERIFY(Control<QPushButton>("RECORD")->isEnabled());
    QVERIFY(!Control<QPushButton>("STOP")->isEnabled());
    QCOMPARE(fileMax->maximum(), 1'000'000'000);
    QCOMPARE(Parameters().recordOn, uint8_t{0});

    const WaveFileData recorded = ReadWaveFile(file);
    QCOMPARE(recorded.error, std::string());
    QCOMPARE(recorded.format.channels, uint16_t{1});
    QCOMPARE(recorded.format.bitsPerSample, uint16_t{16});
    QCOMPARE(recorded.format.samplesPerSec, world_->rate);
    QCOMPARE(recorded.samples.size() % kBlockSize, size_t{0});

    // Which of the demo's blocks each recorded block is, in order.
    std::vector<std::size_t> kept;
    std::size_t next = 0;
    // Each recorded block is matched to the first demo block at or after next whose samples all
    // differ by at most 1; next then moves past it, so matches stay in order and an unmatched
    // block fails.
    for (std::size_t at = 0; at < recorded.samples.size(); at += kBlockSize) {
      const auto block = std::span(recorded.samples).subspan(at, kBlockSize);
      while (next < static_cast<std::size_t>(demoBlocks) &&
             !std::equal(block.begin(), block.end(), world_->demo.begin() + next * kBlockSize,
                         [](int16_t a, int16_t b) { return std::abs(a - b) <= 1; }))
        ++next;
      QVERIFY2(next < static_cast<std::size_t>(demoBlocks), "a block that is not the demo's");
      kept.push_back(next++);
    }
    // The start time, in seconds, of demo block b.
    const auto second = [this](std::size_t block) {
      return static_cast<double>(block * kBlockSize) / world_->rate;
    };
    std::size_t loudLeftOut = 0;
    std::size_t quietKept = 0;
    // Counts quiet blocks that were kept and loud blocks that were dropped.
    for (std::size_t b = 0; b < static_cast<std::size_t>(demoBlocks); ++b) {
      const bool recordedBlock = std::ranges::find(kept, b) != kept.end();
      // The squelch closes about a second after the signal goes.
      if (second(b) > 41.5 && second(b + 1) < 50.0 && recordedBlock) ++quietKept;
      // Blocks wholly before 40 s, or starting after 50.5 s, are loud; at most 2 of them may be
      // missing.
      if ((second(b + 1) < 40.0 || second(b) > 50.5) && !recordedBlock) ++loudLeftOut;
    }
    qInfo("kept %zu of %d blocks, %zu loud ones left out", kept.size(), demoBlocks, loudLeftOut);
    QCOMPARE(quietKept, size_t{0});
    QVERIFY2(loudLeftOut <= 2, qPrintable(QString::number(loudLeftOut)));
    // At least 8 seconds' worth of blocks must be gone, out of the demo's roughly 10 silent
    // seconds.
    QVERIFY(kept.size() < static_cast<std::size_t>(demoBlocks) - 8 * world_->rate / kBlockSize);

    // Python's wave module serves as a second reader; the rest is skipped when python3 is absent.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) QSKIP("python3 is not installed");
    QProcess reader;
    reader.start(python, {QStringLiteral("-c"),
                          QStringLiteral("import sys, wave\n"
                                         "w = wave.open(sys.argv[1])\n"
                                         "print(w.getnchannels(), w.getsampwidth(), "
                                         "w.getframerate(), w.getnframes())"),
                          QString::fromStdString(file.string())});
    QVERIFY(reader.waitForFinished(30000));
    QCOMPARE(reader.exitCode(), 0);
    // Channels, sample width in bytes, frame rate and frame count must be 1, 2, the engine rate
    // and the number of samples read.
    QCOMPARE(QString::fromUtf8(reader.readAllStandardOutput()).trimmed(),
             QStringLiteral("1 2 %1 %2").arg(world_->rate).arg(recorded.samples.size()));
  }

  void ARecordingThatEndsOnItsOwnSaysWhy_data() {
    QTest::addColumn<uint64_t>("freeBytes");
    QTest::addColumn<QString>("note");
    // With plenty of free space the 100 KB limit ends the recording; with 150,000 bytes free the
    // disk-full check ends it instead.
    QTest::newRow("size limit") << kPlentyFree
                                << "Recording stopped: the size limit of 100 KB was reached";
    QTest::newRow("disk full") << uint64_t{150'000} << "Recording stopped: the disk is full";
  }

  void ARecordingThatEndsOnItsOwnSaysWhy() {
    QFETCH(uint64_t, freeBytes);
    QFETCH(QString, note);
    freeBytes_ = freeBytes;
    Open();
    SetFileMax(100);
    // Catches statusNote from here on; exactly one note is expected, starting with the row's text.
    QSignalSpy notes(window_.data(), &RecordCtrlWindow::statusNote);
    Control<QPushButton>("RECORD")->click();
    // Runs up to 200 blocks and stops once Record is enabled again, meaning the recording ended by
    // itself.
    RunBlocks(200, [this] { return Control<QPushButton>("RECORD")->isEnabled(); });
    QVERIFY(Control<QPushButton>("RECORD")->isEnabled());
    QCOMPARE(notes.size(), 1);
    QVERIFY2(notes[0][0].toString().startsWith(note), qPrintable(notes[0][0].toString()));
    const auto size =
        std::filesystem::file_size(world_->settings.Get(kRecordWaveOutputFileSetting));
    // The file may exceed the limit (KB times 1000) by at most 2 * kBlockSize bytes, one block of
    // 16-bit mono samples.
    QVERIFY(size <= uint64_t{static_cast<uint32_t>(Control<QSpinBox>("FILEMAX")->value())} * 1000 +
                        2 * kBlockSize);
  }
};

}  // namespace sonarch

QTEST_MAIN(sonarch::RecordWindowTest)
#include "record_window_test.moc"
