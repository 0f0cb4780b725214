#include "ui/cw/cw_control_window.h"

#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <cmath>
#include <vector>

#include "app/batch_tones.h"
#include "common/unvoiced_controls.h"
#include "data/catalogue/morse_code_table.h"
#include "data/startup/preserved_settings.h"
#include "data/upgrade/shipped_container.h"
#include "engine/engine_error.h"
#include "engine/wave_file_format.h"
#include "frame/frame_rig.h"
#include "platform/audio/signal_source.h"
#include "platform/midi/alsa_sequencer_output.h"
#include "platform/midi/sidetone.h"
#include "tones/analysis_frame.h"
#include "ui/cw/cw_display.h"

namespace sonarch {

using test_support::FrameRig;

namespace {

constexpr std::string_view kMessage = "CQ CQ DE VS1DEMO K";
// MIDI note 88, 1319 Hz: the tone lies in column 15, where the decoder
// listens when the window opens.
constexpr uint8_t kColumn15Note = 88;

// Every control the window binds, by its name.
constexpr const char* kControls[] = {
    "SIGNALNUM:1",     "SIGNALNUM:2",     "RCVSTATE",   "RCVSTRING",     "RCVCHAR",
    "RCVSPEED",        "CLEAR:2",         "RELOCK:2",   "PAUSE",         "NOISEAVERAGE",
    "AUTODRIFTADJUST", "AUTOLEVELADJUST", "RCVDISPLAY", "CLEAR",         "RELOCK",
    "SNDSTATE",        "SNDSTRING",       "SNDCHAR",    "SNDSPEED",      "CWCHARSPEED",
    "CWWORDSPEED",     "RIGHTHANDEDKEY",  "HELP",       "SPEAKERVOLUME", "LOC:BYPASSDSP",
    "CWEXIT",          "SNDDISPLAY",      "PADDLES"};

template <typename T>
T* Control(QWidget* window, const char* name) {
  return window->findChild<T*>(QString::fromUtf8(name));
}

QString Text(QWidget* window, const char* name) {
  if (auto* edit = Control<QTextEdit>(window, name)) return edit->toPlainText();
  return Control<QLabel>(window, name)->text();
}

// The operator's Morse code table (with the other delivered files) in the
// rig's data folder, as start-up leaves it.
void InstallMorseTable(FrameRig& rig) {
  QVERIFY(InstallShippedFiles(rig.folder, rig.messages));
  QVERIFY(std::filesystem::exists(rig.folder / kMorseCodeFile));
}

CwControlWindow* OpenCw(FrameRig& rig) {
  rig.CompleteAudioSetup();
  rig.Find<QAction>("CWCTRL")->trigger();
  return qobject_cast<CwControlWindow*>(rig.windows.Window(Client::CwControl));
}

// The keyer's recording of the message at 25 words per minute, after two
// words the decoder learns the sender's timing from.
std::filesystem::path KeyedMessage(FrameRig& rig) {
  qputenv("SONARCH_HOME", QByteArray::fromStdString(rig.folder.string()));
  const auto wav = rig.folder / "cq.wav";
  if (SendCw("PARIS PARIS " + std::string(kMessage), wav, 25, 25, kColumn15Note) != 0) return {};
  return wav;
}

// Both figures of "Word Speed = 25 - Letter Speed = 25".
std::pair<int, int> Speeds(const QString& readout) {
  static const QRegularExpression figures(
      QStringLiteral("Word Speed = (\\d+) - Letter Speed = (\\d+)"));
  const QRegularExpressionMatch match = figures.match(readout);
  if (!match.hasMatch()) return {-1, -1};
  return {match.captured(1).toInt(), match.captured(2).toInt()};
}

void ClickDisplay(QWidget* display, QPoint at) {
  QTest::mouseClick(display, Qt::LeftButton, Qt::NoModifier, at);
}

// The column of the grey line the decoder listens at, drawn over the whole
// height.
int CentreLine(QWidget* display) {
  const QImage picture = display->grab().toImage();
  for (int x = 0; x < picture.width(); x += 4) {
    int grey = 0;
    for (int y = 0; y < picture.height(); ++y) grey += picture.pixelColor(x, y) == QColor(Qt::gray);
    if (grey > picture.height() * 3 / 4) return x / 4;
  }
  return -1;
}

// The column where the display's trace rises highest: where the signal is.
int PeakColumn(const QImage& strip) {
  for (int y = 0; y < strip.height(); ++y) {
    for (int x = 0; x < strip.width(); ++x) {
      if (strip.pixelColor(x, y) == QColor(0, 0, 255)) return x / 4;
    }
  }
  return -1;
}

}  // namespace

class CwControlWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void OpensFromTheFrameAndClosesCleanly() {
    FrameRig rig;
    QVERIFY(rig.Open());
    InstallMorseTable(rig);
    CwControlWindow* cw = OpenCw(rig);
    QVERIFY(cw != nullptr);
    QTRY_VERIFY(rig.engine.Running());
    QVERIFY(!rig.sink.Saw("File open error!"));
    QCOMPARE(cw->windowTitle(), QStringLiteral("Morse Code Control Window"));
    for (const char* name : kControls) {
      auto* control = Control<QWidget>(cw, name);
      QVERIFY2(control != nullptr, name);
      QVERIFY2(!control->toolTip().isEmpty(), name);
      QCOMPARE(control->accessibleName(), control->toolTip());
    }
    QVERIFY(Control<QWidget>(cw, "SNDBOX")->isHidden());
    QVERIFY(Control<QCheckBox>(cw, "AUTODRIFTADJUST")->isChecked());
    QCOMPARE(Control<QSpinBox>(cw, "NOISEAVERAGE")->value(), 2);
    QCOMPARE(Control<QSpinBox>(cw, "CWCHARSPEED")->value(), 18);
    QTRY_VERIFY(Text(cw, "RCVSTATE").startsWith(QStringLiteral("Locking...")));
    QVERIFY(Text(cw, "SNDSTATE").startsWith(QStringLiteral("Locking...")));

    QWidget* display = rig.windows.Window(WindowSlot::CwDisplay);
    QVERIFY(display != nullptr && display->isVisible());
    QCOMPARE(display->width(), 600);
    QVERIFY(display->y() > cw->y() + cw->height() - 1);
    QCOMPARE(rig.settings.Get(kDisplayWindowSetting), 7);
    QTRY_VERIFY(!rig.Find<QAction>("CWCTRL")->isEnabled());

    QTest::keyClick(cw, Qt::Key_Escape);  // ignored
    QVERIFY(rig.clients.IsFilled(Client::CwControl));

    Control<QPushButton>(cw, "CWEXIT")->click();
    QTRY_VERIFY(rig.Find<QAction>("CWCTRL")->isEnabled());
    QVERIFY(!rig.clients.IsFilled(Client::CwControl));
    QVERIFY(rig.windows.Window(WindowSlot::CwDisplay) == nullptr);
    QVERIFY(!rig.engine.Running());
    QCOMPARE(rig.settings.Get(kDisplayWindowSetting), 0);
  }

  // No synthesizer and a sound card that cannot play: the keyer has no
  // note output, and the window closes with the reason.
  void KeyerThatCannotStartClosesTheWindow() {
    if (AlsaSequencerOutput::OpenFirstSynth()) QSKIP("this machine has a synthesizer");
    FrameRig rig;
    QVERIFY(rig.Open());
    InstallMorseTable(rig);
    // The engine's own streams still open; only the keyer's tone cannot play.
    rig.card.SetFormatFilter([](WaveDirection direction, const WaveFormat& format) {
      return direction != WaveDirection::kPlayback || format.sampleRate != Sidetone::kSampleRate;
    });
    QVERIFY(OpenCw(rig) != nullptr);
    QTRY_VERIFY(rig.sink.Saw(kErrorBoxTitle));
    const auto shown = std::find(rig.sink.titles.begin(), rig.sink.titles.end(), kErrorBoxTitle);
    const std::string& text =
        rig.sink.texts[static_cast<std::size_t>(shown - rig.sink.titles.begin())];
    QVERIFY2(text.find(CwStation::kNoMidiText) != std::string::npos, text.c_str());
    QTRY_VERIFY(rig.Find<QAction>("CWCTRL")->isEnabled());
    QVERIFY(!rig.clients.IsFilled(Client::CwControl));
    QVERIFY(rig.windows.Window(WindowSlot::CwDisplay) == nullptr);
    QVERIFY(!rig.engine.Running());
  }

  // The operator's table is gone: message 1045, and the keyer still sends
  // with the table delivered with the program.
  void MissingMorseTableIsReportedAndF3SendsItsText() {
    FrameRig rig;
    QVERIFY(rig.Open());
    QVERIFY(rig.settings.Set(FunctionKeySetting(3).text, std::string("cq  test")));
    CwControlWindow* cw = OpenCw(rig);
    QVERIFY(cw != nullptr);
    QTRY_VERIFY(rig.engine.Running());
    QVERIFY(rig.sink.Saw("File open error!"));
    QVERIFY(rig.clients.IsFilled(Client::CwControl));
    QTest::keyClick(cw, Qt::Key_F3);
    QCOMPARE(Text(cw, "SNDDISPLAY"), QStringLiteral("CQ TEST "));
    QTRY_VERIFY(Text(cw, "SNDSTATE") == QStringLiteral("SENDING..."));
    cw->close();
  }

  void TypingQueuesAndTheSendBoxShowsOnlyWhileSending() {
    FrameRig rig;
    QVERIFY(rig.Open());
    InstallMorseTable(rig);
    QVERIFY(rig.settings.Set(kCwCharSpeedSetting, int64_t{20}));
    QVERIFY(rig.settings.Set(kCwWordSpeedSetting, int64_t{20}));
    CwControlWindow* cw = OpenCw(rig);
    QTRY_VERIFY(rig.engine.Running());
    auto* send = Control<QTextEdit>(cw, "SNDDISPLAY");
    QWidget* box = Control<QWidget>(cw, "SNDBOX");
    QVERIFY(box->isHidden());
    send->setFocus();
    QTest::keyClicks(send, QStringLiteral("ee  t"));
    QCOMPARE(send->toPlainText(), QStringLiteral("EE T"));
    QTest::keyClick(send, Qt::Key_Backspace);
    QCOMPARE(send->toPlainText(), QStringLiteral("EE "));
    QTRY_VERIFY(box->isVisible());
    QTRY_VERIFY(box->isHidden());
    QCOMPARE(Text(cw, "SNDSTATE"), QStringLiteral("Locking..."));
    cw->close();
  }

  // Alt+F10 opens the F10 editor; the line holds 62 characters, and what it
  // holds is the macro once the editor closes, whichever way.
  void AltF10EditsTheMacroCutTo62() {
    FrameRig rig;
    QVERIFY(rig.Open());
    InstallMorseTable(rig);
    const std::string longMacro(70, 'A');
    QVERIFY(rig.settings.Set(FunctionKeySetting(10).text, longMacro));
    CwControlWindow* cw = OpenCw(rig);
    QTRY_VERIFY(rig.engine.Running());
    QString title;
    QString line;
    QString silent;
    QTimer::singleShot(0, [&] {
      auto* editor = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (editor == nullptr) return;
      title = editor->windowTitle();
      silent = test_support::UnvoicedControls(*editor);
      line = Control<QLineEdit>(editor, "MACRO")->text();
      editor->reject();
    });
    QTest::keyClick(cw, Qt::Key_F10, Qt::AltModifier);
    QCOMPARE(title, QStringLiteral("F10 Function Key Text"));
    QVERIFY2(silent.isEmpty(), qPrintable(silent));
    QCOMPARE(line.size(), 62);
    QCOMPARE(rig.settings.Get(FunctionKeySetting(10).text), std::string(62, 'A'));
    QVERIFY(Text(cw, "SNDDISPLAY").isEmpty());
    cw->close();
  }

  // The pointer sets the column and threshold drawn under it; at the last
  // column a noise width of 7 would reach past the display and falls back.
  void PointerTunesAndTheNoiseWidthFallsBackAtTheEdge() {
    FrameRig rig;
    QVERIFY(rig.Open());
    InstallMorseTable(rig);
    CwControlWindow* cw = OpenCw(rig);
    QTRY_VERIFY(rig.engine.Running());
    QWidget* display = rig.windows.Window(WindowSlot::CwDisplay);
    ClickDisplay(display, QPoint(4 * 147 + 2, 30));
    auto* width = Control<QSpinBox>(cw, "NOISEAVERAGE");
    width->setValue(7);
    QCOMPARE(width->value(), 1);
    // Back in the middle the full width is allowed again.
    ClickDisplay(display, QPoint(4 * 40 + 2, 30));
    width->setValue(7);
    QCOMPARE(width->value(), 7);
    cw->close();
  }

  // A drag moves the tuning and keeps what was received; leaving the
  // display during a drag puts the tuning back.
  void DragMovesTheTuningAndLeavingCancelsIt() {
    FrameRig rig;
    QVERIFY(rig.Open());
    InstallMorseTable(rig);
    CwControlWindow* cw = OpenCw(rig);
    QTRY_VERIFY(rig.engine.Running());
    QWidget* display = rig.windows.Window(WindowSlot::CwDisplay);
    QTest::keyClicks(Control<QTextEdit>(cw, "SNDDISPLAY"), QStringLiteral("EEEE"));

    QTest::mousePress(display, Qt::LeftButton, Qt::NoModifier, QPoint(4 * 40, 30));
    QTest::mouseMove(display, QPoint(4 * 50, 30));
    QTest::mouseMove(display, QPoint(4 * 60, 30));
    QCOMPARE(CentreLine(display), 60);
    QTest::mouseMove(display, QPoint(-5, 30));
    QCOMPARE(CentreLine(display), 15);

    QTest::mousePress(display, Qt::LeftButton, Qt::NoModifier, QPoint(4 * 40, 30));
    QTest::mouseMove(display, QPoint(4 * 50, 30));
    QTest::mouseRelease(display, Qt::LeftButton, Qt::NoModifier, QPoint(4 * 50, 30));
    QCOMPARE(CentreLine(display), 50);
    QVERIFY(Text(cw, "SNDDISPLAY").startsWith(QStringLiteral("EEEE")));
    cw->close();
  }

  // Each signal keeps its own tuning; Tune/Bypass suspends the engine; the
  // speeds are the operator's settings; the paddles' joystick is found.
  void SignalsTuningBypassSpeedsAndPaddles() {
    FrameRig rig;
    QVERIFY(rig.Open());
    InstallMorseTable(rig);
    const auto joystick = rig.folder / "js0";
    QCOMPARE(::mkfifo(joystick.c_str(), 0600), 0);
    QVERIFY(rig.settings.Set(kPaddleJoystickSetting, joystick.string()));
    CwControlWindow* cw = OpenCw(rig);
    QTRY_VERIFY(rig.engine.Running());
    QCOMPARE(Text(cw, "PADDLES"), QStringLiteral("Paddles"));

    auto* width = Control<QSpinBox>(cw, "NOISEAVERAGE");
    auto* drift = Control<QCheckBox>(cw, "AUTODRIFTADJUST");
    width->setValue(5);
    Control<QRadioButton>(cw, "SIGNALNUM:2")->click();
    QCOMPARE(width->value(), 2);
    QVERIFY(drift->isChecked());
    drift->click();
    Control<QRadioButton>(cw, "SIGNALNUM:1")->click();
    QCOMPARE(width->value(), 5);
    QVERIFY(drift->isChecked());
    Control<QRadioButton>(cw, "SIGNALNUM:2")->click();
    QVERIFY(!drift->isChecked());

    auto* bypass = Control<QCheckBox>(cw, "LOC:BYPASSDSP");
    bypass->click();
    QVERIFY(bypass->isChecked());
    QCOMPARE(rig.engine.Edit()->suspendState, SuspendState::kSuspended);
    bypass->click();
    QVERIFY(!bypass->isChecked());
    QCOMPARE(rig.engine.Edit()->suspendState, SuspendState::kRunning);

    Control<QSpinBox>(cw, "CWCHARSPEED")->setValue(30);
    Control<QCheckBox>(cw, "RIGHTHANDEDKEY")->click();
    QCOMPARE(rig.settings.Get(kCwCharSpeedSetting), 30);
    QCOMPARE(rig.settings.Get(kRightHandedKeySetting), 0);
    cw->close();
    QTRY_VERIFY(!rig.engine.Running());
  }

  // The keyer's own recording played as the input file decodes into the
  // receive pane at its speed; a click on the display then empties both
  // the received and the queued text.
  void DecodesTheKeyersRecordingFromAFile() {
    FrameRig rig;
    QVERIFY(rig.Open());
    const std::filesystem::path wav = KeyedMessage(rig);
    QVERIFY(!wav.empty());
    QVERIFY(rig.settings.Set(kDspWaveInputFileSetting, wav.string()));
    {
      auto locked = rig.engine.Edit();
      locked->fileInputMode = 1;
    }
    CwControlWindow* cw = OpenCw(rig);
    QVERIFY(cw != nullptr);
    QTRY_VERIFY(rig.sink.Saw("Input wave file active"));
    QTRY_VERIFY2_WITH_TIMEOUT(Text(cw, "RCVDISPLAY").contains(QString::fromUtf8(kMessage.data())),
                              qPrintable(Text(cw, "RCVDISPLAY") + " | " + Text(cw, "RCVSTATE") +
                                         " | " + Text(cw, "RCVSPEED")),
                              20000);
    QTRY_VERIFY(Speeds(Text(cw, "RCVSPEED")).first > 0);
    const auto [word, letter] = Speeds(Text(cw, "RCVSPEED"));
    QVERIFY2(std::abs(word - 25) <= 2 && std::abs(letter - 25) <= 2,
             qPrintable(Text(cw, "RCVSPEED")));

    // A click on the display starts afresh: both texts go.
    QTest::keyClicks(Control<QTextEdit>(cw, "SNDDISPLAY"), QStringLiteral("TEST"));
    QVERIFY(!Text(cw, "SNDDISPLAY").isEmpty());
    ClickDisplay(rig.windows.Window(WindowSlot::CwDisplay), QPoint(4 * 15 + 1, 40));
    QVERIFY(Text(cw, "RCVDISPLAY").isEmpty());
    QVERIFY(Text(cw, "SNDDISPLAY").isEmpty());

    // (Un)Pause holds the file input and resumes it.
    Control<QPushButton>(cw, "PAUSE")->click();
    QCOMPARE(Text(cw, "RCVSTATE"), QStringLiteral("-Paused-    "));
    QTRY_VERIFY(!rig.frame->IdleCallbackRunning());
    Control<QPushButton>(cw, "PAUSE")->click();
    QTRY_VERIFY(rig.frame->IdleCallbackRunning());
    QVERIFY(Text(cw, "RCVSTATE").startsWith(QStringLiteral("Locking")));
    cw->close();
    QTRY_VERIFY(!rig.engine.Running());
  }

  // The demo recording on the virtual card, as the program plays it on a
  // machine without a sound card: tuned to its 700 Hz call, the window reads
  // the call at its own speed, whatever rate the card runs at.
  void DecodesTheDemoOnTheVirtualCard() {
    FrameRig rig;
    QVERIFY(rig.Open());
    CwControlWindow* cw = OpenCw(rig);
    QVERIFY(cw != nullptr);
    const int column = static_cast<int>(std::lround(700.0 * kCwBlockSize / kCwSampleRate));
    ClickDisplay(rig.windows.Window(WindowSlot::CwDisplay), QPoint(4 * column + 1, 40));
    QTRY_VERIFY2_WITH_TIMEOUT(Text(cw, "RCVDISPLAY").contains(QStringLiteral("CQ CQ DE VS1DEMO")),
                              qPrintable(Text(cw, "RCVDISPLAY") + " | " + Text(cw, "RCVSPEED")),
                              40000);
    QTRY_VERIFY(Speeds(Text(cw, "RCVSPEED")).second > 0);
    const int letter = Speeds(Text(cw, "RCVSPEED")).second;
    QVERIFY2(std::abs(letter - 18) <= 4, qPrintable(Text(cw, "RCVSPEED")));
    cw->close();
    QTRY_VERIFY(!rig.engine.Running());
  }

  // Live audio: the recording plays on the sound card over and over; the
  // picture shows the window decoding it and the display with its peak.
  void Screenshot() {
    FrameRig rig;
    QVERIFY(rig.Open());
    const std::filesystem::path wav = KeyedMessage(rig);
    QVERIFY(!wav.empty());
    // The card runs at the operator's 11024 Hz: every fourth sample of the
    // 44100 Hz recording (its tone lies far below either band edge).
    const std::vector<int16_t> keyed = ReadWaveFile(wav).samples;
    std::vector<int16_t> heard;
    for (std::size_t i = 0; i < keyed.size(); i += 4) heard.push_back(keyed[i]);
    rig.card.SetSource(std::make_unique<RecordingSource>(std::move(heard), true));
    rig.frame->resize(800, 720);
    CwControlWindow* cw = OpenCw(rig);
    QVERIFY(cw != nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(Text(cw, "RCVDISPLAY").contains(QStringLiteral("VS1DEMO")), 30000);

    QWidget* display = rig.windows.Window(WindowSlot::CwDisplay);
    QWidget* workspace = rig.frame->workspace();
    const QRect both = cw->geometry().united(display->geometry());
    // What the picture must show: the received text, the speed, and the
    // display's trace peaking at the tuned column while a tone sounds.
    QImage picture;
    const auto toneShown = [&] {
      picture = workspace->grab(both).toImage();
      const QImage strip =
          picture.copy(QRect(display->geometry().topLeft() - both.topLeft(), display->size()));
      return std::abs(PeakColumn(strip) - 15) <= 1;
    };
    QTRY_VERIFY_WITH_TIMEOUT(toneShown(), 30000);
    QVERIFY(Text(cw, "RCVSTATE").startsWith(QStringLiteral("Locked")));
    QVERIFY(Speeds(Text(cw, "RCVSPEED")).first > 0);
    QDir().mkpath(QStringLiteral(SONARCH_SCREENSHOTS));
    QVERIFY(picture.save(QStringLiteral(SONARCH_SCREENSHOTS "/cw_control_window.png")));
    cw->close();
  }
};

}  // namespace sonarch

QTEST_MAIN(sonarch::CwControlWindowTest)
#include "cw_control_window_test.moc"
