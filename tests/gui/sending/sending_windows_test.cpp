/*
 * Drives the sending windows against a simulated sound card and a manual clock. It covers the DTMF
 * keypad window, the voice keyer's sender reached through the DSP window's function keys, and the
 * keyer's setup window with its per-key editor. Each test gets a fresh DspWindowWorld from init, a
 * ClipPlayback on its engine, and a VoiceKeyer whose keying callback records every key change in
 * key_. Audio advances only through Play, which steps the card, runs queued events and returns
 * what was played, so checks compare exact samples. Pauses end only when the test advances clock_,
 * and cleanup tears things down in the reverse of init's order.
 */
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <fstream>

#include "common/unvoiced_controls.h"
#include "data/startup/preserved_settings.h"
#include "dsp/dsp_window_fixture.h"
#include "engine/engine_events.h"
#include "engine/wave_file_format.h"
#include "platform/timer/manual_clock.h"
#include "tones/dtmf_clips.h"
#include "ui/dsp/dsp_control_window.h"
#include "ui/sending/dtmf_send_window.h"
#include "ui/sending/dvk_key_editor.h"
#include "ui/sending/dvk_setup_window.h"
#include "ui/sending/voice_keyer.h"

namespace sonarch {

namespace {

// The DSP window's transmit side with the voice keyer alone: no port and no
// programs, so what is seen is the keyer's.
class KeyerOnly final : public TransmitControl {
 public:
  // Holds the keyer by reference, so the keyer must outlive this object; the F10 test keeps it on
  // the stack and detaches it from the DSP window before closing that window.
  explicit KeyerOnly(VoiceKeyer& keyer) : keyer_(keyer) {}
  bool OpenPttPort() override { return true; }
  void ClosePttPort() override {}
  void SetTransmitMode(bool) override {}
  // Clip sending, the repeat switch and stopping go through to the keyer, while port, mode and
  // programs do nothing, so a function key in the DSP window can only reach the keyer.
  bool SendDvkClip(int keyCode) override { return keyer_.SendDvkClip(keyCode); }
  bool SendRecording() override { return keyer_.SendRecording(); }
  void RunFunctionKeyProgram(int) override {}
  uint8_t DvkRepeat() const override { return keyer_.DvkRepeat(); }
  void SetDvkRepeat(uint8_t on) override { keyer_.SetDvkRepeat(on); }
  void StopDvkSender() override { keyer_.StopDvkSender(); }

 private:
  VoiceKeyer& keyer_;
};

// At 11025 samples per second these frames last about 0.27 s; kPlayOutFrames converts the file
// tail from milliseconds to frames at that same rate before adding the card's last buffer.
constexpr std::size_t kClipFrames = 3000;  // each test file: 3000 samples of value 1000
// Enough frames for a file, its tail of silence and the card's last buffer to play out.
constexpr std::size_t kPlayOutFrames =
    kClipFrames + 11025 * ClipPlayback::kFileTail.count() / 1000 + 2048;
// A constant level well away from zero, so counting played samples equal to it measures how much
// of a test file was heard.
constexpr int16_t kClipLevel = 1000;

// The samples a keypad clip plays, on the 16-bit scale.
std::vector<int16_t> ClipSamples(std::string_view name) {
  // Clip bytes after the header are unsigned 8-bit samples centred on 128; subtracting 128 and
  // multiplying by 256 maps them to signed 16-bit, so 128 becomes 0, 255 becomes 32512 and 0
  // becomes -32768.
  const std::span<const uint8_t> clip = FindDtmfClip(name);
  std::vector<int16_t> samples;
  for (std::size_t i = kDtmfClipHeaderBytes; i < clip.size(); ++i)
    samples.push_back(static_cast<int16_t>((clip[i] - 128) * 256));
  return samples;
}

// True when the clip is a prefix of what was played; a playback shorter than the clip never
// matches.
bool StartsWith(const std::vector<int16_t>& played, const std::vector<int16_t>& clip) {
  return played.size() >= clip.size() && std::equal(clip.begin(), clip.end(), played.begin());
}

// Before grabbing, checks that the window is shown and that each named control exists, is visible
// and lies wholly inside the window, so a picture with a control missing or clipped is not saved;
// the grab must match the window's size scaled by the device pixel ratio.
void SaveScreenshot(QWidget& window, const char* file, std::initializer_list<const char*> shown) {
  QDir().mkpath(QStringLiteral(SONARCH_SCREENSHOTS));
  QVERIFY(window.isVisible());
  for (const char* name : shown) {
    auto* control = window.findChild<QWidget*>(name);
    QVERIFY2(control != nullptr && control->isVisible(), name);
    const QRect placed(control->mapTo(&window, QPoint(0, 0)), control->size());
    QVERIFY2(window.rect().contains(placed), name);
  }
  const QPixmap picture = window.grab();
  QCOMPARE(picture.size(), window.size() * picture.devicePixelRatio());
  QVERIFY(picture.save(QStringLiteral(SONARCH_SCREENSHOTS "/") + QString::fromUtf8(file)));
}

// The transmitter's key as the voice keyer drives it.
struct KeyLog {
  // One entry per call of the keying callback, true for key down and false for key up, in call
  // order.
  std::vector<bool> changes;
  // Counts downs only, so a clip sent three times with its pauses gives 3.
  [[nodiscard]] int Presses() const { return static_cast<int>(std::ranges::count(changes, true)); }
  // The key's current state: the last change, or up when nothing has been logged.
  [[nodiscard]] bool Down() const { return !changes.empty() && changes.back(); }
};

}  // namespace

class SendingWindowsTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<DspWindowWorld> world_;
  std::unique_ptr<ClipPlayback> clips_;
  ManualClock clock_;
  KeyLog key_;
  std::unique_ptr<VoiceKeyer> keyer_;

  // Steps the simulated card by the given number of frames, runs queued events so the windows can
  // react to the engine, and takes the playback collected since the previous call.
  std::vector<int16_t> Play(std::size_t frames) {
    world_->harness.card.Step(frames);
    QCoreApplication::processEvents();
    return world_->harness.card.TakePlayback();
  }
  // Writes a mono 11025 Hz file of kClipFrames samples at kClipLevel into the world's folder; a
  // failed write aborts the whole run through qFatal instead of failing one check.
  std::filesystem::path ClipFile(const char* name) {
    const std::filesystem::path file = world_->folder.path() / name;
    std::string error;
    if (!WriteMonoWaveFile(file, 11025, std::vector<int16_t>(kClipFrames, kClipLevel), error))
      qFatal("%s", error.c_str());
    return file;
  }
  // Stores the key's file, repetition count and pause through the settings; the pause is in
  // seconds, as the editor test shows 65 opening as 1 min 5 s.
  void AssignKey(int key, const std::filesystem::path& file, int repeat, int wait) {
    const FunctionKeySettings& settings = FunctionKeySetting(key);
    QVERIFY(world_->settings.Set(settings.wave, file.string()).ok());
    QVERIFY(world_->settings.Set(settings.waveRepeat, repeat).ok());
    QVERIFY(world_->settings.Set(settings.waveWait, wait).ok());
  }
  // A DSP window with the engine running, as when the operator presses F2..F10.
  DspControlWindow* OpenDsp() {
    // The wait's result is discarded; callers check engineStarted themselves.
    auto* dsp = new DspControlWindow(world_->context, &world_->frame);
    dsp->show();
    (void)QTest::qWaitFor([this] { return world_->frame.engineStarted; });
    return dsp;
  }
  // Reads the engine's restarting flag under its edit lock; nonzero is taken to mean the engine
  // has let its devices go.
  [[nodiscard]] bool EngineReleased() {
    auto locked = world_->harness.engine.Edit();
    return locked->restarting != 0;
  }
  static QString Text(QWidget* window, const char* label) {
    return window->findChild<QLabel*>(label)->text();
  }

 private slots:
  // Built in dependency order: the clip player uses the harness engine, and the keyer uses the
  // context, the clip player and clock_; the keyer's second callback always answers true.
  void init() {
    world_ = std::make_unique<DspWindowWorld>();
    clips_ = std::make_unique<ClipPlayback>(world_->harness.engine);
    key_ = {};
    keyer_ = std::make_unique<VoiceKeyer>(
        world_->context, *clips_, clock_,
        DvkKeying{[this](bool on) { key_.changes.push_back(on); }, [] { return true; }});
  }
  // The keyer goes first, then every top-level window but the frame is closed and events run, and
  // only then are the clip player and world destroyed, since the windows and the keyer refer to
  // both.
  void cleanup() {
    keyer_.reset();
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window != &world_->frame) window->close();
    QCoreApplication::processEvents();
    clips_.reset();
    world_.reset();
  }

  void DtmfSendHoldsTheCardAndPlaysTheKeypad() {
    DspControlWindow* dsp = OpenDsp();
    // The DTMF window opens while the DSP window runs the engine; the checks that follow show it
    // takes the engine over for the clips' playback.
    auto* window = new DtmfSendWindow(world_->context, *clips_, &world_->frame);
    window->show();
    QVERIFY(world_->frame.engineStarted);
    QVERIFY(window->Sending());
    QCOMPARE(world_->registry.Window(Client::DtmfSend), window);
    QVERIFY(EngineReleased());  // its devices are let go for the clips' own stream
    QTRY_VERIFY(world_->frame.Received(kEventFileState));
    SaveScreenshot(
        *window, "dtmf_send.png",
        {"BUTTON1", "BUTTOND", "BUTTONAST", "BUTTONNUM", "SPEAKERVOLUME", "CLOSE", "HELP"});

    // The keypad '*' plays DTMFAST_WAV, Shift+3 plays DTMF#_WAV.
    (void)Play(100);
    // The asterisk arrives with the keypad modifier and the number sign with Shift; each press is
    // checked against the start of the next 3000 played frames.
    QTest::keyClick(window, Qt::Key_Asterisk, Qt::KeypadModifier);
    QVERIFY(StartsWith(Play(3000), ClipSamples("DTMFAST_WAV")));
    QTest::keyClick(window, Qt::Key_NumberSign, Qt::ShiftModifier);
    QVERIFY(StartsWith(Play(3000), ClipSamples("DTMF#_WAV")));
    // A keypad digit presses nothing.
    QTest::keyClick(window, Qt::Key_5, Qt::KeypadModifier);
    // All-zero frames after keypad 5 show that no clip started.
    const std::vector<int16_t> quiet = Play(3000);
    QVERIFY(std::ranges::all_of(quiet, [](int16_t s) { return s == 0; }));

    // A second press 0.1 s into the first clip cuts it off.
    QTest::keyClick(window, Qt::Key_1);
    // 1100 frames is about 0.1 s at 11025 Hz; all of them must match the first 1100 samples of the
    // 1 clip, and the D press must then start its own clip from the beginning.
    std::vector<int16_t> played = Play(1100);
    QTest::keyClick(window, Qt::Key_D);
    const std::vector<int16_t> second = Play(3000);
    QVERIFY(std::equal(played.begin(), played.end(), ClipSamples("DTMF1_WAV").begin()));
    QVERIFY(StartsWith(second, ClipSamples("DTMFD_WAV")));

    auto* volume = window->findChild<QSpinBox*>("SPEAKERVOLUME");
    const int opened = volume->value();
    // Picks a value sure to differ from the opened one, so the setting must change while the
    // window is open.
    volume->setValue(opened == 10 ? 9 : 10);
    QVERIFY(world_->settings.Get(kSpeakerVolumeSetting) != opened);

    // Closing unregisters the window, restores the speaker volume it opened with and leaves the
    // engine running with its devices back.
    window->findChild<QPushButton*>("CLOSE")->click();
    QCOMPARE(world_->registry.Window(Client::DtmfSend), nullptr);
    QCOMPARE(world_->settings.Get(kSpeakerVolumeSetting), opened);
    QVERIFY(!EngineReleased());
    QVERIFY(world_->harness.engine.Running());
    dsp->close();
  }

  // Repeat 2 and wait 5 on F10 give three sends with 5 s pauses between them, with DVK repeat
  // switched on first.
  void F10SendsItsFileThreeTimesWithItsPauses() {
    AssignKey(10, ClipFile("my F10 clip.wav"), 2, 5);
    DspControlWindow* dsp = OpenDsp();
    keyer_->SetDvkRepeat(1);
    KeyerOnly transmit(*keyer_);
    dsp->SetTransmitControl(&transmit);
    QVERIFY(world_->frame.engineStarted);
    // The F10 press goes through KeyerOnly to the keyer, which opens the sender, keys the
    // transmitter, hides the DSP window and releases the engine.
    QTest::keyClick(dsp, Qt::Key_F10);

    DvkSenderWindow* sender = keyer_->Sender();
    QVERIFY(sender != nullptr);
    QCOMPARE(sender->windowTitle(), QStringLiteral("Digital Audio Keyer - Sending..."));
    QCOMPARE(Text(sender, "ACTIONSTRING"), QStringLiteral("Sending Wave File assigned to F10 key"));
    QVERIFY(Text(sender, "ACTIONSTRING").endsWith("10 key"));
    QCOMPARE(Text(sender, "REMAININGREPEATSSTR"), QStringLiteral("2 repetitions remaining..."));
    QVERIFY(sender->findChild<QLabel*>("TX")->isVisible());
    QVERIFY(key_.Down());
    QVERIFY(dsp->isHidden());
    QVERIFY(EngineReleased());
    SaveScreenshot(*sender, "dvk_sending.png",
                   {"TITLESTRING", "ACTIONSTRING", "REMAININGREPEATSSTR", "TX", "STOP"});

    std::size_t heard = 0;
    // Each play-out adds the samples heard at the clip level, then waits until the sender either
    // pauses or has gone.
    const auto playOut = [&] {
      const std::vector<int16_t> played = Play(kPlayOutFrames);
      heard += static_cast<std::size_t>(std::ranges::count(played, kClipLevel));
      QTRY_VERIFY(sender->Pausing() || sender->isHidden());
    };
    playOut();
    QVERIFY(sender->Pausing());
    QCOMPARE(sender->RepetitionsRemaining(), 1);
    QVERIFY(!key_.Down());
    QVERIFY(dsp->isVisible());
    QVERIFY(!EngineReleased());  // the receiver runs through the pause

    // With wait 5 the pause lasts exactly 5000 ms: 4999 ms leaves it pausing, and the next
    // millisecond starts the second send.
    clock_.Advance(std::chrono::milliseconds(4999));
    QCoreApplication::processEvents();
    QVERIFY(sender->Pausing());
    clock_.Advance(std::chrono::milliseconds(1));
    QTRY_VERIFY(!sender->Pausing());
    QCOMPARE(Text(sender, "REMAININGREPEATSSTR"), QStringLiteral("1 repetitions remaining..."));
    QVERIFY(key_.Down());
    playOut();
    QCOMPARE(sender->RepetitionsRemaining(), 0);

    // The second pause ends after another 5 s; with no repetitions left the remaining-repeats
    // label is hidden.
    clock_.Advance(std::chrono::seconds(5));
    QTRY_VERIFY(!sender->Pausing());
    QVERIFY(sender->findChild<QLabel*>("REMAININGREPEATSSTR")->isHidden());
    // The QPointer turns null once the sender is deleted, so it can be watched after the last
    // play-out closes it.
    QPointer<DvkSenderWindow> closing = sender;
    playOut();
    QTRY_VERIFY(closing.isNull());
    // Three sends of 3000 frames give 9000 samples at the clip level and three key presses.
    QCOMPARE(heard, 3 * kClipFrames);
    QCOMPARE(key_.Presses(), 3);
    QVERIFY(!key_.Down());
    QCOMPARE(world_->registry.Window(Client::DvkSend), nullptr);
    QVERIFY(dsp->isVisible());
    dsp->SetTransmitControl(nullptr);
    dsp->close();
  }

  void EscInAPauseEndsTheSending() {
    AssignKey(3, ClipFile("three.wav"), 2, 5);
    keyer_->SetDvkRepeat(1);
    // 114 is the F3 key code; after the first play-out the sender pauses, Esc closes it there, and
    // 10 s later no clip sample plays and the key was pressed once only.
    QVERIFY(keyer_->SendDvkClip(114));
    QPointer<DvkSenderWindow> sender = keyer_->Sender();
    (void)Play(kPlayOutFrames);
    QTRY_VERIFY(sender->Pausing());
    QTest::keyClick(sender, Qt::Key_Escape);
    QTRY_VERIFY(sender.isNull());
    clock_.Advance(std::chrono::seconds(10));
    const std::vector<int16_t> after = Play(kClipFrames);
    QVERIFY(std::ranges::none_of(after, [](int16_t s) { return s == kClipLevel; }));
    QCOMPARE(key_.Presses(), 1);
    QVERIFY(!key_.Down());
  }

  void WithTheRecordingWindowOpenTheClipPlaysOnceUnkeyed() {
    const std::filesystem::path recording = ClipFile("recording.wav");
    QVERIFY(world_->settings.Set(kRecordWaveOutputFileSetting, recording.string()).ok());
    QWidget recorder;
    world_->registry.Register(Client::Recorder, &recorder);
    // With a recorder window registered, the recording plays once with the transmitter unkeyed
    // even though its key asks for 3 repetitions; the title and action text name the record file
    // and the TX label stays hidden.
    AssignKey(2, recording, 3, 1);
    keyer_->SetDvkRepeat(1);
    QVERIFY(keyer_->SendRecording());
    QPointer<DvkSenderWindow> sender = keyer_->Sender();
    QCOMPARE(Text(sender, "ACTIONSTRING"), QStringLiteral("Sending Record Wave File"));
    QCOMPARE(sender->windowTitle(), QStringLiteral("Digital Audio - Sending..."));
    QVERIFY(sender->findChild<QLabel*>("TX")->isHidden());
    (void)Play(kPlayOutFrames);
    QTRY_VERIFY(sender.isNull());
    // An F-key clip with repetitions is sent unkeyed too while the recording window is open.
    QVERIFY(keyer_->SendDvkClip(113));
    QVERIFY(key_.changes.empty());
    // Stops the sender that send left open before the stack-held recorder is unregistered.
    keyer_->StopDvkSender();
    world_->registry.Unregister(Client::Recorder);
  }

  void NothingIsSentWithoutAFile() {
    QVERIFY(!keyer_->SendDvkClip(114));  // F3 has no file
    // A path to a file that does not exist is refused just as no file is.
    AssignKey(3, world_->folder.path() / "gone.wav", 0, 1);
    QVERIFY(!keyer_->SendDvkClip(114));
    QVERIFY(!keyer_->SendDvkClip(112));  // F1 is no voice-keyer key
    QVERIFY(keyer_->Sender() == nullptr);
    // A file that is no wave file: the first play fails and nothing stays keyed.
    const std::filesystem::path text = world_->folder.path() / "notes.wav";
    std::ofstream(text) << "not audio";
    AssignKey(4, text, 0, 1);
    // The file exists but holds no wave data, so the send fails at its first play and leaves no
    // sender registered.
    QVERIFY(!keyer_->SendDvkClip(115));
    QVERIFY(!key_.Down());
    QCOMPARE(world_->registry.Window(Client::DvkSend), nullptr);
  }

  void SetupAndTheKeyEditor() {
    const std::filesystem::path clip = ClipFile("F10 clip.wav");
    // F10's wait of 65 s should open in the editor as 1 min 5 s; F4 is given a file that is
    // missing.
    AssignKey(10, clip, 0, 65);
    AssignKey(4, world_->folder.path() / "missing.wav", 0, 1);
    auto* setup = new DvkSetupWindow(world_->context, *clips_, &world_->frame);
    setup->show();
    QCOMPARE(setup->windowTitle(), QStringLiteral("Digital Voice Keyer Setup"));
    QCOMPARE(setup->findChild<QLineEdit*>("F10WAVE")->text(),
             QString::fromStdString(clip.string()));
    SaveScreenshot(*setup, "dvk_setup.png", {"F2WAVE", "F10WAVE", "LOOKUPF10", "CLOSE"});

    {
      // An editor opened for a key whose file is missing reports one message titled "No File
      // Error!" through the world's sink; the scope destroys it before the real editor opens.
      DvkKeyEditor missing(world_->context, *clips_, 4, setup);
      QCOMPARE(world_->sink.shown.size(), std::size_t{1});
      QCOMPARE(world_->sink.shown[0].title, std::string("No File Error!"));
    }
    DvkKeyEditor editor(world_->context, *clips_, 10, setup);
    editor.show();
    QCOMPARE(editor.windowTitle(), QStringLiteral("F10 Key Digital Audio Wave File"));
    const QString silent = test_support::UnvoicedControls(editor);
    // An empty result means the check found nothing to report; otherwise its text becomes the
    // failure message.
    QVERIFY2(silent.isEmpty(), qPrintable(silent));
    QCOMPARE(world_->registry.Window(Client::DvkAudition), &editor);
    auto* repeat = editor.findChild<QSpinBox*>("REPEATNUM");
    QCOMPARE(editor.findChild<QSpinBox*>("PAUSEMIN")->value(), 1);
    QCOMPARE(editor.findChild<QSpinBox*>("PAUSESEC")->value(), 5);
    // Finds a label by its exact text, or null when none has it.
    const auto prompt = [&editor](const char* text) {
      for (QLabel* label : editor.findChildren<QLabel*>())
        if (label->text() == text) return label;
      return static_cast<QLabel*>(nullptr);
    };
    // With repeat 0 the "additional times" prompt is disabled; a repeat of 2 enables it and the
    // pause prompt.
    QVERIFY(!prompt("additional times")->isEnabled());
    repeat->setValue(2);
    QVERIFY(prompt("additional times")->isEnabled() && prompt("seconds between")->isEnabled());

    // Audition plays the file and turns back when it has played out.
    auto* audition = editor.findChild<QPushButton*>("AUDITION");
    // Audition plays the key's file and turns the button into Stop, and the button turns back once
    // the play-out finishes.
    audition->click();
    QVERIFY(editor.Auditioning());
    QCOMPARE(audition->text(), QStringLiteral("&Stop"));
    (void)Play(kPlayOutFrames);
    QTRY_VERIFY(!editor.Auditioning());
    QCOMPARE(audition->text(), QStringLiteral("&Audition"));

    // 0 min 5 s is saved as a wait of 5, and OK stores the repeat of 2 and unregisters the editor.
    editor.findChild<QSpinBox*>("PAUSEMIN")->setValue(0);
    editor.findChild<QSpinBox*>("PAUSESEC")->setValue(5);
    editor.findChild<QPushButton*>("OKBUTTON")->click();
    QCOMPARE(world_->settings.Get(FunctionKeySetting(10).waveRepeat), 2);
    QCOMPARE(world_->settings.Get(FunctionKeySetting(10).waveWait), 5);
    QCOMPARE(world_->registry.Window(Client::DvkAudition), nullptr);
  }
};

}  // namespace sonarch

QTEST_MAIN(sonarch::SendingWindowsTest)
#include "sending_windows_test.moc"
