#include "ui/wizard/audio_wizard.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTest>
#include <atomic>

#include "data/data_test_support.h"
#include "data/startup/preserved_settings.h"
#include "engine/engine_events.h"
#include "platform/audio/demo_signal.h"
#include "support/engine_harness.h"
#include "ui/common/numbered_event.h"
#include "ui/common/window_events.h"

namespace sonarch {
namespace {

// The main frame's side: the events the wizard posts to it.
class FrameWindow final : public QWidget {
 public:
  // Number and parameter of each `NumberedEvent`, in arrival order.
  std::vector<std::pair<int, int>> received;

 protected:
  void customEvent(QEvent* event) override {
    // Events of any other type are ignored.
    if (event->type() != NumberedEvent::Type()) return;
    const auto* numbered = static_cast<NumberedEvent*>(event);
    received.emplace_back(numbered->number(), numbered->parameter());
  }
};

// The wizard's world: an engine on a stepped virtual sound card with the
// simulated mixer, the window registry, a settings store on disk and a
// recording message sink.
struct WizardRig {
  // The store's results are not checked; the rig only needs the preserved settings registered and
  // loaded before the wizard reads them.
  WizardRig() {
    (void)store.Prepare();
    (void)RegisterPreservedSettings(store);
    (void)store.Load();
    // The wizard's posts to the main frame reach `frame` through this registration.
    windows.Register(Client::MainFrame, &frame);
    // As in the program: the card's input follows the line volume the wizard sets.
    harness.card.SetInputGain(harness.mixers.VirtualCard().CaptureGain());
  }
  // Deletes a wizard still open at the end of a test before the frame it posts to is unregistered;
  // `data()` is null when the wizard has already closed itself.
  ~WizardRig() {
    delete wizard.data();
    windows.Unregister(Client::MainFrame);
  }

  AudioWizard* Open() {
    // `wizard` is a `QPointer`, so tests can wait for it to become null when the wizard deletes
    // itself.
    wizard = new AudioWizard(context);
    if (!wizard->IsOpen()) qFatal("the wizard did not open");
    wizard->show();
    // Delivers the events posted while opening, such as the frame's opened event.
    QCoreApplication::processEvents();
    return wizard;
  }

  void PlayOnLineIn(std::unique_ptr<SignalSource> audio) {
    harness.card.SetSource(std::move(audio));
  }

  // One block through the card and the engine's step, then the posted
  // events; returns the level the block measured.
  uint32_t Block() {
    harness.Step(kBlockSize);
    uint32_t level = 0;
    {
      // The locked view lives only inside this block, so it is released before the posted events
      // run.
      auto locked = harness.engine.Edit();
      level = locked.Results().audioLevel;
    }
    QCoreApplication::processEvents();
    return level;
  }

  // Matches by the catalogue entry's title, so `number` must exist in the catalogue.
  bool Shown(uint16_t number) const {
    const ErrorEntry* entry = ErrorCatalogue::Find(number);
    for (const ShownMessage& message : sink.shown)
      if (message.title == entry->title) return true;
    return false;
  }
  bool FrameGot(int number, int parameter) const {
    for (const auto& [n, p] : frame.received)
      if (n == number && p == parameter) return true;
    return false;
  }

  // Declared first: `windows` uses its clients and `context` its engine.
  test_support::EngineHarness harness;
  WindowRegistry windows{harness.clients};
  RecordingSink sink;
  ErrorCatalogue messages{sink};
  TempFolder folder;
  // Needs `folder` and `messages`, so it must stay declared after both.
  SettingsStore store{folder.path() / "SETTINGS.INI", "Preserved", messages};
  UiContext context{harness.engine, windows, messages, store, folder.path()};
  FrameWindow frame;
  QPointer<AudioWizard> wizard;
};

// Stops the run with the missing name instead of returning a null control.
template <typename T>
T* Control(QWidget* wizard, const char* name) {
  T* control = wizard->findChild<T*>(name);
  if (control == nullptr) qFatal("no control %s", name);
  return control;
}

void Click(QWidget* wizard, const char* name) {
  QTest::mouseClick(Control<QPushButton>(wizard, name), Qt::LeftButton);
}

// Saves as wizard_<name>.png in the screenshot folder, creating the folder first.
void Screenshot(QWidget* wizard, const char* name) {
  QDir().mkpath(SONARCH_SCREENSHOTS);
  QVERIFY(wizard->grab().save(QString(SONARCH_SCREENSHOTS) + "/wizard_" + name + ".png"));
}

}  // namespace

class AudioWizardTest : public QObject {
  Q_OBJECT

 private slots:
  void FullRunWithTheAutomaticLevelOnTheDemoSignal();
  void CancelAfterAPassedRateTestKeepsTheRateAndRestoresTheRest();
  void BufferTimeTypedAsThreeBecomesTwoAndAHalf();
  void AdvancedFromGainTenStaysAtTen();
  void TheGainShownIsTheGainApplied();
  void RestoringTheFrameRecentresTheWizard();
  void NoMixerDeviceKeepsTheWizardClosed();
  void RefusedRateIsSearchedOrReported();
  void OverrunWhileMeasuringEndsTheRun();
  void OpenAudioWindowHasItsStreamsStoppedAndRestored();
  void CancelReopensAnOpenAudioWindowsMixerOnTheRestoredLine();
  void OpensWhereItWasLeft();
};

// The demo signal's level swings with its Morse call, so the search has real
// work to do; it ends in well under the 40 s before the demo falls silent.
void AudioWizardTest::FullRunWithTheAutomaticLevelOnTheDemoSignal() {
  WizardRig rig;
  rig.PlayOnLineIn(std::make_unique<RecordingSource>(MakeDemoSignal(), false));
  // Starts below the spin's lowest level of 3.
  rig.harness.engine.Edit()->inputVolume = 2 * kGainStep;
  AudioWizard* wizard = rig.Open();
  QCOMPARE(Control<QComboBox>(wizard, "MIXER")->currentText(), QString("Virtual Sound Card"));
  QCOMPARE(Control<QComboBox>(wizard, "MIXERLINE")->currentText(), QString("Line-In"));
  QVERIFY(!Control<QCheckBox>(wizard, "BOOST")->isVisibleTo(wizard));
  Screenshot(wizard, "1_setup");

  Click(wizard, "NEXTBUTTON");
  QCOMPARE(wizard->Page(), WizardPage::kManualLevel);
  QVERIFY(rig.harness.clients.IsFilled(Client::WizardLevel));
  for (int block = 0; block < 10; ++block) rig.Block();
  QVERIFY(Control<QProgressBar>(wizard, "AUDIOLEVEL:2")->value() > 0);
  Screenshot(wizard, "4_manual_level");

  // The spin's lowest level is 3, so the page applied it; the search starts one up.
  QCOMPARE(Control<QSpinBox>(wizard, "GAINLEVEL")->value(), 3);
  Click(wizard, "ADVANCED");
  QCOMPARE(wizard->Page(), WizardPage::kAutoLevel);
  // One step above the manual level of 3.
  QCOMPARE(rig.harness.engine.Edit()->inputVolume, 4 * kGainStep);
  uint32_t lastLevel = 0;
  int blocks = 0;
  // At most 215 blocks; the run must reach the done page before then.
  for (; blocks < 215 && wizard->Page() == WizardPage::kAutoLevel; ++blocks) {
    if (blocks == 3) Screenshot(wizard, "2_automatic_level");
    lastLevel = rig.Block();
  }
  QCOMPARE(wizard->Page(), WizardPage::kDone);
  // The last measured level must fall between 35 and 65, whatever gain was found.
  QVERIFY2(lastLevel >= 35 && lastLevel <= 65, qPrintable(QString::number(lastLevel)));
  const uint16_t found = rig.harness.engine.Edit()->inputVolume;
  // The search ended below the manual page's 3 steps, so it had to move down from its start at 4.
  QVERIFY(found < 3 * kGainStep);
  QVERIFY(!rig.harness.engine.Running());  // the level page's engine is shut down
  Screenshot(wizard, "3_done");

  Click(wizard, "FINISH");
  QTRY_VERIFY(rig.wizard.isNull());
  QVERIFY(rig.FrameGot(kEventWizardOpened, 0));
  // Parameter 1 marks a finished run; the cancel and failure tests expect 0.
  QTRY_VERIFY(rig.FrameGot(kEventWizardClosed, 1));
  QVERIFY(!rig.harness.clients.IsFilled(Client::WizardCheck));
  QCOMPARE(rig.harness.engine.Edit()->inputVolume, found);
  QCOMPARE(rig.store.Get(kInputLevelSetting), found);
  QCOMPARE(rig.store.Get(kMixerLineSetting), std::string("Line-In"));
  QVERIFY(rig.sink.shown.empty());
}

// The sample-rate change passed its test and so survives Cancel, in both the engine and the store;
// every other change goes back to its value from before the wizard opened.
void AudioWizardTest::CancelAfterAPassedRateTestKeepsTheRateAndRestoresTheRest() {
  WizardRig rig;
  AudioEngine& engine = rig.harness.engine;
  engine.Edit().MixerConfig().mixerLine = "Microphone";
  engine.Edit().MixerConfig().mixerLineBoost = 1;
  engine.Edit().MixerConfig().bypassVolumeFactor = -4;
  engine.Edit()->inputVolume = 30000;
  engine.Edit().Settings().sampleRate = 11024;
  engine.Edit().Settings().bufferTime = 2.0f;
  AudioWizard* wizard = rig.Open();
  auto* boost = Control<QCheckBox>(wizard, "BOOST");
  // The boost box shows only for a line that has a boost switch, and disappears after the switch
  // to Line-In.
  QVERIFY(boost->isVisibleTo(wizard));  // the virtual card's microphone has a boost switch
  QVERIFY(boost->isChecked());
  Screenshot(wizard, "1_setup_boost");

  Control<QSpinBox>(wizard, "SAMPLERATE")->setValue(22050);
  QCOMPARE(engine.Edit().Settings().sampleRate, 22050u);
  Control<QComboBox>(wizard, "MIXERLINE")->setCurrentText("Line-In");
  QVERIFY(!boost->isVisibleTo(wizard));
  Control<QSpinBox>(wizard, "BYPASSVOLUMEFACTOR")->setValue(7);
  Control<QDoubleSpinBox>(wizard, "BUFFERTIME")->setValue(0.5);
  QCOMPARE(engine.Edit().MixerConfig().mixerLine, std::string("Line-In"));
  QCOMPARE(engine.Edit().MixerConfig().bypassVolumeFactor, int16_t{7});

  Click(wizard, "CANCEL");
  QTRY_VERIFY(rig.wizard.isNull());
  QCOMPARE(engine.Edit().Settings().sampleRate, 22050u);
  QCOMPARE(engine.Edit().MixerConfig().mixerLine, std::string("Microphone"));
  QCOMPARE(engine.Edit().MixerConfig().mixerLineBoost, 1u);
  QCOMPARE(engine.Edit().MixerConfig().bypassVolumeFactor, int16_t{-4});
  QCOMPARE(engine.Edit()->inputVolume, uint16_t{30000});
  QCOMPARE(engine.Edit().Settings().bufferTime, 2.0f);
  QCOMPARE(rig.store.Get(kSampleRateSetting), uint16_t{22050});
  QCOMPARE(rig.store.Get(kMixerLineSetting), std::string("Microphone"));
  QTRY_VERIFY(rig.FrameGot(kEventWizardClosed, 0));
}

void AudioWizardTest::BufferTimeTypedAsThreeBecomesTwoAndAHalf() {
  WizardRig rig;
  AudioWizard* wizard = rig.Open();
  auto* bufferTime = Control<QDoubleSpinBox>(wizard, "BUFFERTIME");
  bufferTime->setFocus();
  // Selecting first makes the typed "3" replace the shown value instead of adding to it.
  bufferTime->selectAll();
  QTest::keyClicks(bufferTime, "3");
  QTest::keyClick(bufferTime, Qt::Key_Enter);
  QCOMPARE(bufferTime->value(), 2.5);
  QCOMPARE(rig.harness.engine.Edit().Settings().bufferTime, 2.5f);
  // The tip follows: 14 buffers of 1759 samples.
  QCOMPARE(bufferTime->toolTip(), QString("about 2234 ms from antenna to ear"));
}

void AudioWizardTest::TheGainShownIsTheGainApplied() {
  WizardRig rig;
  // With 16383 the input sits between steps 2 and 3 of 6552, and the page shows and applies the
  // lowest level, 3, as 3 × 6552 = 19656.
  rig.PlayOnLineIn(std::make_unique<ToneSource>(700, 100, 11024));
  rig.harness.engine.Edit()->inputVolume = 16383;
  AudioWizard* wizard = rig.Open();
  Click(wizard, "NEXTBUTTON");
  QCOMPARE(wizard->Page(), WizardPage::kManualLevel);
  QCOMPARE(Control<QSpinBox>(wizard, "GAINLEVEL")->value(), 3);
  QCOMPARE(rig.harness.engine.Edit()->inputVolume, uint16_t{3 * 6552});
}

void AudioWizardTest::RestoringTheFrameRecentresTheWizard() {
  WizardRig rig;
  AudioWizard* wizard = rig.Open();
  wizard->move(3, 5);
  // `sendPostedEvents` delivers the posted restore at once. The wizard must then centre itself on
  // the frame, its own centre on the frame's.
  PostNumberedEvent(wizard, kEventRestored);
  QCoreApplication::sendPostedEvents(wizard);
  QCOMPARE(wizard->pos(), rig.frame.frameGeometry().center() - wizard->rect().center());
}

void AudioWizardTest::AdvancedFromGainTenStaysAtTen() {
  WizardRig rig;
  rig.PlayOnLineIn(std::make_unique<ToneSource>(700, 100, 11024));
  // 65520 = 10 × 6552, the top level, so Advanced has no step above to start from and keeps the
  // gain.
  rig.harness.engine.Edit()->inputVolume = 65520;
  AudioWizard* wizard = rig.Open();
  Click(wizard, "NEXTBUTTON");
  QCOMPARE(wizard->Page(), WizardPage::kManualLevel);
  QCOMPARE(Control<QSpinBox>(wizard, "GAINLEVEL")->value(), 10);
  Click(wizard, "ADVANCED");
  QCOMPARE(wizard->Page(), WizardPage::kAutoLevel);
  QCOMPARE(rig.harness.engine.Edit()->inputVolume, uint16_t{65520});
  QCOMPARE(Control<QProgressBar>(wizard, "DISPLAYINPUTLEVEL")->value(), 100);
}

void AudioWizardTest::NoMixerDeviceKeepsTheWizardClosed() {
  WizardRig rig;
  // The wizard is built directly because `Open` would abort on a wizard that did not open.
  rig.harness.mixers.VirtualCard().FailOpen(true);
  rig.wizard = new AudioWizard(rig.context);
  QVERIFY(!rig.wizard->IsOpen());
  rig.wizard->show();
  // Even after `show`, a wizard that failed to open stays hidden and then deletes itself.
  QVERIFY(!rig.wizard->isVisible());
  QTRY_VERIFY(rig.wizard.isNull());
  // One message only, 1041.
  QVERIFY(rig.Shown(1041));
  QCOMPARE(rig.sink.shown.size(), std::size_t{1});
  QTRY_VERIFY(rig.FrameGot(kEventWizardClosed, 0));
  QVERIFY(!rig.harness.clients.IsFilled(Client::WizardCheck));
}

// The card takes 8000 and 22050 Hz only. From 11024 the spin moves up to
// 16000, so the search goes on upwards and offers 22050; a card that takes
// nothing leaves the operator with the driver's reason.
void AudioWizardTest::RefusedRateIsSearchedOrReported() {
  WizardRig rig;
  rig.harness.engine.Edit().Settings().sampleRate = 11024;
  rig.harness.card.SetFormatFilter([](WaveDirection, const WaveFormat& format) {
    return format.sampleRate == 8000 || format.sampleRate == 22050 || format.sampleRate == 11024;
  });
  AudioWizard* wizard = rig.Open();
  auto* rate = Control<QSpinBox>(wizard, "SAMPLERATE");
  // 16000 is refused, so the wizard searches upwards and lands on 22050. The message it shows
  // names that rate.
  rate->setValue(16000);
  QCOMPARE(rate->value(), 22050);
  QCOMPARE(rig.harness.engine.Edit().Settings().sampleRate, 22050u);
  QVERIFY(rig.Shown(1038));
  QVERIFY(rig.sink.shown.back().text.find("22050") != std::string::npos);

  // Now every rate is refused, so the next change ends in message 1037 instead of a found rate.
  rig.harness.card.SetFormatFilter([](WaveDirection, const WaveFormat&) { return false; });
  rate->setValue(30000);
  QVERIFY(rig.Shown(1037));
  Click(wizard, "NEXTBUTTON");
  QCOMPARE(wizard->Page(), WizardPage::kSetup);  // a failed test keeps page 1
}

void AudioWizardTest::OverrunWhileMeasuringEndsTheRun() {
  WizardRig rig;
  rig.harness.engine.Edit()->inputVolume = 20000;
  AudioWizard* wizard = rig.Open();
  Click(wizard, "NEXTBUTTON");
  QCOMPARE(wizard->Page(), WizardPage::kManualLevel);
  Control<QSpinBox>(wizard, "GAINLEVEL")->setValue(8);
  QCOMPARE(rig.harness.engine.Edit()->inputVolume, uint16_t{8 * kGainStep});
  // The overrun arrives as a posted event to the wizard's check client with parameter 1, as the
  // engine would post it.
  rig.harness.clients.Post(Client::WizardCheck, kEventCheckOverrun, 1);
  QTRY_VERIFY(rig.wizard.isNull());
  QVERIFY(rig.Shown(1048));
  QTRY_VERIFY(rig.FrameGot(kEventWizardClosed, 0));
  // The volume set before opening comes back, and both the engine and the level client are shut
  // down.
  QCOMPARE(rig.harness.engine.Edit()->inputVolume, uint16_t{20000});
  QVERIFY(!rig.harness.engine.Running());
  QVERIFY(!rig.harness.clients.IsFilled(Client::WizardLevel));
}

void AudioWizardTest::OpensWhereItWasLeft() {
  WizardRig rig;
  rig.Open()->move(123, 87);
  QCoreApplication::processEvents();
  const QPoint left = rig.wizard->pos();
  rig.wizard->close();
  // Flushes the deferred deletion so the first wizard is gone before the second one opens and
  // takes the remembered position.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCOMPARE(rig.Open()->pos(), left);
}

void AudioWizardTest::OpenAudioWindowHasItsStreamsStoppedAndRestored() {
  WizardRig rig;
  AudioEngine& engine = rig.harness.engine;
  // A registered DSP window with a started engine stands for an open audio window.
  rig.harness.Register(Client::DspControl);
  QVERIFY(engine.InitEngine());
  AudioWizard* wizard = rig.Open();
  // Rate and buffer time cannot be changed while the audio window owns the streams.
  QVERIFY(!Control<QSpinBox>(wizard, "SAMPLERATE")->isEnabled());
  QVERIFY(!Control<QDoubleSpinBox>(wizard, "BUFFERTIME")->isEnabled());
  QCOMPARE(engine.Edit()->restarting, uint8_t{1});  // streams stopped
  QCOMPARE(rig.harness.card.OpenStreamCount(), 0);
  // The DSP window was told its level is 0 while its streams are stopped.
  QVERIFY(rig.harness.Log(Client::DspControl).Has(kEventLevel, 0));

  // The level page runs on the engine the DSP window started, twice over.
  for (int pass = 0; pass < 2; ++pass) {
    Click(wizard, "NEXTBUTTON");
    QCOMPARE(wizard->Page(), WizardPage::kManualLevel);
    QCOMPARE(rig.harness.card.OpenStreamCount(), 2);
    // Going back from the level page once, then forward again, shows the page reopens both streams
    // on the second pass.
    if (pass == 0) Click(wizard, "BACK");
  }
  QCOMPARE(wizard->Page(), WizardPage::kManualLevel);
  // Cancelling the level page leads to the done page with the streams closed, but the engine the
  // DSP window started keeps running.
  Click(wizard, "CANCELBUTTON:2");
  QCOMPARE(wizard->Page(), WizardPage::kDone);
  QCOMPARE(rig.harness.card.OpenStreamCount(), 0);
  QVERIFY(engine.Running());

  Click(wizard, "FINISH");
  QTRY_VERIFY(rig.wizard.isNull());
  QCOMPARE(engine.Edit()->restarting, uint8_t{0});
  // The frame restarts the streams on kEventWizardClosed.
  QTRY_VERIFY(rig.FrameGot(kEventWizardClosed, 1));
  // Done by the test in place of the frame, which is not real here.
  QVERIFY(engine.StartStreams(StreamStart::kReopen));
  QCOMPARE(rig.harness.card.OpenStreamCount(), 2);
}

void AudioWizardTest::CancelReopensAnOpenAudioWindowsMixerOnTheRestoredLine() {
  WizardRig rig;
  AudioEngine& engine = rig.harness.engine;
  engine.Edit().MixerConfig().mixerLine = "Microphone";
  rig.harness.Register(Client::DspControl);
  QVERIFY(engine.InitEngine());
  AudioWizard* wizard = rig.Open();
  Control<QComboBox>(wizard, "MIXERLINE")->setCurrentText("Line-In");
  Click(wizard, "CANCEL");
  QTRY_VERIFY(rig.wizard.isNull());
  SimulatedMixer& card = rig.harness.mixers.VirtualCard();
  std::vector<bool> selection;
  // Expects 0 from the read, then exactly one selected choice, and that choice Microphone, the
  // line from before the wizard opened.
  QCOMPARE(card.ReadRecordingSelection(selection), 0);
  const std::vector<std::string>& choices = card.RecordingChoices();
  const auto microphone = std::find(choices.begin(), choices.end(), "Microphone") - choices.begin();
  QVERIFY(selection.at(static_cast<size_t>(microphone)));
  QCOMPARE(std::count(selection.begin(), selection.end(), true), 1);
}

}  // namespace sonarch

QTEST_MAIN(sonarch::AudioWizardTest)
#include "audio_wizard_test.moc"
