/*
 * Tests the speech control window, the transmit-side panel that takes turns on screen with the DSP
 * control window. Open builds both windows on a fresh DspWindowWorld with an EngineTransmit that
 * records clip sends, programs and sender stops while passing transmit mode to the engine, so the
 * engine's mode decides which window is shown. Tests click controls by object name and read the
 * engine's parameters under its edit lock to see what reached it. Presets are read from and saved
 * to the world's presets file, and cleanup deletes the windows before the transmit object and the
 * world they use.
 */
#include "ui/speech/speech_control_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include "data/startup/preserved_settings.h"
#include "dsp/dsp_window_fixture.h"
#include "engine/engine_events.h"
#include "frame/frame_rig.h"
#include "ui/common/window_events.h"
#include "ui/dsp/dsp_control_window.h"
#include "ui/dsp/dsp_file_selection.h"
#include "ui/speech/eq_slider.h"

namespace sonarch {

namespace {

// The transmit side, recorded; transmit mode reaches the engine as the
// frame's does, so the windows take turns.
class EngineTransmit final : public TransmitControl {
 public:
  // Only SetTransmitMode touches the engine; each other call is recorded in the public fields for
  // the tests to read.
  explicit EngineTransmit(AudioEngine& engine) : engine_(engine) {}
  bool OpenPttPort() override { return true; }
  void ClosePttPort() override {}
  void SetTransmitMode(bool on) override { engine_.SetTransmitMode(on); }
  // Records the key code and reports success without playing anything.
  bool SendDvkClip(int keyCode) override {
    clips.push_back(keyCode);
    return true;
  }
  bool SendRecording() override { return false; }
  void RunFunctionKeyProgram(int keyCode) override { programs.push_back(keyCode); }
  uint8_t DvkRepeat() const override { return dvkRepeat; }
  void SetDvkRepeat(uint8_t on) override { dvkRepeat = on; }
  void StopDvkSender() override { ++senderStops; }

  std::vector<int> clips;
  std::vector<int> programs;
  // Starts at 0; the window's DVK repeat switch writes 1 here when clicked on.
  uint8_t dvkRepeat = 0;
  int senderStops = 0;

 private:
  AudioEngine& engine_;
};

}  // namespace

class SpeechControlWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<DspWindowWorld> world_;
  std::unique_ptr<EngineTransmit> transmit_;
  // These become null when Kill deletes the windows, so cleanup's deletes are then no-ops.
  QPointer<DspControlWindow> dsp_;
  QPointer<SpeechControlWindow> window_;

  // Opens the DSP window and the speech window beside it, as the frame does.
  void Open() {
    dsp_ = new DspControlWindow(world_->context, &world_->frame);
    dsp_->SetTransmitControl(transmit_.get());
    dsp_->show();
    window_ = new SpeechControlWindow(world_->context, *transmit_, &world_->frame);
    // The speech window is built but not shown; waiting for the DSP-opened event and one more
    // event pass lets both windows finish opening before tests look at them.
    QTRY_VERIFY(world_->frame.Received(kEventDspOpened));
    QCoreApplication::processEvents();
  }

  template <typename T>
  T* Control(const char* name) {
    // A missing control aborts the run with its name instead of failing later on a null pointer.
    T* control = window_->findChild<T*>(QString::fromUtf8(name));
    if (control == nullptr) qFatal("no control %s", name);
    return control;
  }

  EqSlider* Slider(int band) {
    // Sliders are named by 1-based band, so Slider(1) is LOC:TXEQGAIN_1 and drives txEqGain[0].
    return Control<EqSlider>(QStringLiteral("LOC:TXEQGAIN_%1").arg(band).toUtf8().constData());
  }

  // Copies the parameters while holding the edit lock, so each check reads one consistent
  // snapshot.
  EngineParameters Parameters() {
    auto locked = world_->harness.engine.Edit();
    return locked.Parameters();
  }

  // Sets the engine's mode directly and waits until the speech window's visibility follows it:
  // shown in transmit, hidden in receive.
  void TransmitMode(bool on) {
    world_->harness.engine.SetTransmitMode(on);
    QTRY_COMPARE(window_->isVisible(), on);
  }

  // A transmit preset of the operator's own in the presets file.
  void AddTransmitPreset(const char* name, const std::function<void(PresetRecord&)>& fill) {
    // Opens the presets file in the world's folder and adds the record with speechPreset set
    // before the caller's fields, which puts it among the transmit presets.
    DataTable table(CatalogueTable("PRE"), world_->messages);
    table.SetFileName((world_->folder.path() / "Default Presets.rap").string());
    QVERIFY(table.Open().ok());
    DspWindowWorld::AddPreset(table, name, 1, [&fill](PresetRecord& p) {
      p.speechPreset = 1;
      fill(p);
    });
  }

 private slots:
  void init() {
    world_ = std::make_unique<DspWindowWorld>();
    transmit_ = std::make_unique<EngineTransmit>(world_->harness.engine);
  }

  void cleanup() {
    // The windows go first, as they hold the transmit object and the world's context.
    delete window_;
    delete dsp_;
    transmit_.reset();
    world_.reset();
  }

  void OpensHiddenAndTakesTurnsWithTheDspWindow() {
    {
      auto locked = world_->harness.engine.Edit();
      // State set before Open shows that the window reads the compressor switch and ratio from the
      // engine when it opens.
      locked->compressorOn = 1;
      locked->compressorRatio = 4;
      locked->txEqGain.fill(2.0F);
    }
    Open();
    QCOMPARE(world_->registry.Window(Client::SpeechControl), window_.data());
    QVERIFY(!window_->isVisible());
    QVERIFY(Control<QCheckBox>("LOC:COMPRESSOR")->isChecked());
    QCOMPARE(Control<QSpinBox>("LOC:COMPRESSORRATIO")->value(), 4);
    // The sliders open in the middle whatever the engine's gains; EQ is off,
    // so the gains stay.
    QCOMPARE(Slider(1)->Value(), 0.5F);
    QCOMPARE(Parameters().txEqGain[0], 2.0F);

    // Transmit mode shows the speech window at the DSP window's position and hides that one;
    // RECEIVEDSP swaps them back and puts the engine's txMode at 0.
    transmit_->SetTransmitMode(true);
    QTRY_VERIFY(window_->isVisible());
    QTRY_VERIFY(!dsp_->isVisible());
    QCOMPARE(window_->pos(), dsp_->pos());
    Control<QPushButton>("RECEIVEDSP")->click();
    QTRY_VERIFY(dsp_->isVisible());
    QTRY_VERIFY(!window_->isVisible());
    QCOMPARE(Parameters().txMode, uint8_t{0});
  }

  // Slider positions map to gains as 1 + 10 × value, so 0 gives 1.0, the middle 0.5 gives 6.0 and
  // the top 1.0 gives 11.0, but gains reach the engine only while EQ is on.
  void EqGainsFollowTheSlidersOnlyWhileEqIsOn() {
    Open();
    TransmitMode(true);
    EqSlider* first = Slider(1);
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Home);  // the top
    QCOMPARE(first->Value(), 1.0F);
    QCOMPARE(Parameters().txEqGain[0], 1.0F);  // EQ off: the engine's gains stay

    // Turning EQ on sends every slider at once: band 1 at the top gives 11, band 2 still in the
    // middle gives 6.
    Control<QCheckBox>("LOC:TXEQ")->click();
    EngineParameters p = Parameters();
    QCOMPARE(p.txEqOn, uint8_t{1});
    QCOMPARE(p.txEqGain[0], 11.0F);
    QCOMPARE(p.txEqGain[1], 6.0F);
    QTest::keyClick(first, Qt::Key_End);
    QCOMPARE(Parameters().txEqGain[0], 1.0F);
    // One Up step from the bottom moves by less than a tenth of the track.
    QTest::keyClick(first, Qt::Key_Up);
    QVERIFY(first->Value() > 0.0F && first->Value() < 0.1F);
    QTest::keyClick(first, Qt::Key_Down);
    QTest::keyClick(first, Qt::Key_Down);  // never below the track's end
    QCOMPARE(first->Value(), 0.0F);

    // A click on the track moves the thumb there and takes the focus.
    EqSlider* third = Slider(3);
    // y = 0 is the top of the track and gives 11; the last row gives 1.
    QTest::mouseClick(third, Qt::LeftButton, {}, QPoint(third->width() / 2, 0));
    QVERIFY(third->hasFocus());
    QCOMPARE(Parameters().txEqGain[2], 11.0F);
    QTest::mouseClick(third, Qt::LeftButton, {}, QPoint(third->width() / 2, third->height() - 1));
    QCOMPARE(Parameters().txEqGain[2], 1.0F);

    // With EQ off again, Home moves the slider but band 3's gain stays at 1.
    Control<QCheckBox>("LOC:TXEQ")->click();
    QTest::keyClick(third, Qt::Key_Home);
    QCOMPARE(Parameters().txEqGain[2], 1.0F);
    QCOMPARE(Parameters().txEqOn, uint8_t{0});
  }

  // txDynamicsReset goes to 1 only when compressor, noise gate or limiter comes on while all three
  // are off: the compressor from nothing sets it, the gate beside the compressor, the limiter and
  // the cut change do not, turning all three off does not, and the limiter from all off sets it
  // again.
  void DynamicsStartAfreshOnlyWhenTheFirstSwitchComesOn() {
    Open();
    auto clearReset = [this] {
      auto locked = world_->harness.engine.Edit();
      locked->txDynamicsReset = 0;
    };
    clearReset();
    Control<QCheckBox>("LOC:COMPRESSOR")->click();
    QCOMPARE(Parameters().txDynamicsReset, uint8_t{1});
    clearReset();
    Control<QCheckBox>("LOC:NOISEGATE")->click();
    QCOMPARE(Parameters().txDynamicsReset, uint8_t{0});
    Control<QCheckBox>("LOC:LIMITER")->click();
    Control<QSpinBox>("LOC:NOISEGATECUT")->setValue(8);
    QCOMPARE(Parameters().txDynamicsReset, uint8_t{0});
    QCOMPARE(Parameters().noiseGateCut, uint8_t{8});
    for (const char* name : {"LOC:COMPRESSOR", "LOC:NOISEGATE", "LOC:LIMITER"})
      Control<QCheckBox>(name)->click();
    QCOMPARE(Parameters().txDynamicsReset, uint8_t{0});
    Control<QCheckBox>("LOC:LIMITER")->click();
    QCOMPARE(Parameters().txDynamicsReset, uint8_t{1});
  }

  void ATransmitPresetAddsWhatIsOnInIt() {
    // Only what is on in the preset is applied, and switches already on in the window stay on.
    AddTransmitPreset("Punchy", [](PresetRecord& p) {
      p.compressor = 1;
      p.compressorCut = 3;
      p.compressorRatio = 7;
      p.txEq = 1;
      p.txEqGain = {0, 0.1F, 0.2F, 0.3F, 0.4F, 0.5F, 1};
      p.limiterCut = 9;  // the limiter is off in it: neither switch nor level comes
    });
    Open();
    // AGC is switched on before loading to show that loading does not turn it off.
    Control<QCheckBox>("LOC:TXAGC")->click();
    auto* list = Control<QComboBox>("PRESET:2");
    const int row = list->findText(QStringLiteral("Punchy"));
    QVERIFY(row >= 0);
    list->setCurrentIndex(row);
    // setCurrentIndex does not emit activated, so the test emits it as a user's choice would.
    emit list->activated(row);
    QCOMPARE(Control<QSpinBox>("LOC:COMPRESSORRATIO")->value(), 7);
    const EngineParameters p = Parameters();
    QCOMPARE(p.compressorOn, uint8_t{1});
    QCOMPARE(p.compressorRatio, uint8_t{7});
    QCOMPARE(p.compressorCut, uint8_t{3});
    QCOMPARE(p.txAgcOn, uint8_t{1});  // kept: loading adds
    // limiterCut keeps its earlier value rather than 9, because the limiter is off in the preset.
    QCOMPARE(p.limiterCut, uint8_t{1});
    // Stored slider values 0 and 1 reach the engine as gains 1 and 11.
    QCOMPARE(p.txEqGain[0], 1.0F);
    QCOMPARE(p.txEqGain[6], 11.0F);
    QCOMPARE(Slider(7)->Value(), 1.0F);
    QTRY_VERIFY(world_->frame.Received(kEventLevel));

    // Saved under a new name: the sliders as they stand, not the gains.
    auto* name = Control<QLineEdit>("PRESET");
    name->setText(QStringLiteral("Mine"));
    auto* save = Control<QPushButton>("SAVE");
    QVERIFY(save->isEnabled());
    save->click();
    // The new name is listed at once; reopening the file shows a transmit preset that keeps AGC
    // and stores band 7 as slider value 1.0 rather than gain 11.
    QVERIFY(list->findText(QStringLiteral("Mine")) >= 0);
    DataTable table(CatalogueTable("PRE"), world_->messages);
    table.SetFileName((world_->folder.path() / "Default Presets.rap").string());
    QVERIFY(table.Open().ok());
    PresetBook book(table, kTransmitPresets);
    const std::optional<PresetRecord> mine = book.Find("Mine");
    QVERIFY(mine.has_value());
    QCOMPARE(mine->speechPreset, uint8_t{1});
    QCOMPARE(mine->compressorRatio, uint8_t{7});
    QCOMPARE(mine->txAgc, uint8_t{1});
    QCOMPARE(mine->txEqGain[6], 1.0F);
  }

  void AllOffKeepsTxDvkRepeatAndBypass() {
    Open();
    // Tx permission, DVK repeat and every processing switch in the list go on before All Off.
    Control<QCheckBox>("LOC:ALLOWTX")->click();
    Control<QCheckBox>("LOC:DVKREPEAT")->click();
    const bool bypassed = Control<QCheckBox>("LOC:BYPASSDSP")->isChecked();
    for (const char* name :
         {"LOC:LIMITER", "LOC:COMPRESSOR", "LOC:NOISEGATE", "LOC:TXAGC", "LOC:TXEQ"})
      Control<QCheckBox>(name)->click();
    Control<QSpinBox>("LOC:COMPRESSORRATIO")->setValue(5);
    // All Off turns the five processing switches off but leaves the compressor ratio, Tx
    // permission, DVK repeat and bypass as they were, and stops no sender.
    Control<QPushButton>("ALLOFF")->click();
    const EngineParameters p = Parameters();
    QCOMPARE(p.limiterOn + p.compressorOn + p.noiseGateOn + p.txAgcOn + p.txEqOn, 0);
    QCOMPARE(p.compressorRatio, uint8_t{5});
    QCOMPARE(p.allowTx, uint8_t{1});
    QCOMPARE(transmit_->dvkRepeat, uint8_t{1});
    QVERIFY(Control<QCheckBox>("LOC:ALLOWTX")->isChecked());
    QVERIFY(Control<QCheckBox>("LOC:DVKREPEAT")->isChecked());
    QCOMPARE(Control<QCheckBox>("LOC:BYPASSDSP")->isChecked(), bypassed);
    QCOMPARE(transmit_->senderStops, 0);

    // Switching Tx off stops an open voice-keyer sender.
    Control<QCheckBox>("LOC:ALLOWTX")->click();
    QCOMPARE(Parameters().allowTx, uint8_t{0});
    QCOMPARE(transmit_->senderStops, 1);
  }

  void FunctionKeysSendClipsAndRunPrograms() {
    Open();
    TransmitMode(true);
    // F3 sends key code 114 through the transmit control and hides the window; the test shows it
    // again, since no sender does so here.
    QTest::keyClick(window_, Qt::Key_F3);
    QCOMPARE(transmit_->clips, std::vector<int>{114});
    QVERIFY(!window_->isVisible());  // until the sender shows it again
    window_->show();
    // Ctrl+F4 runs a program, arriving as 627, instead of sending a clip.
    QTest::keyClick(window_, Qt::Key_F4, Qt::ControlModifier);
    QCOMPARE(transmit_->programs, std::vector<int>{627});
    // F2 reaching the hidden DSP window goes on to the speech window.
    dsp_->FunctionKey(113);
    QTRY_COMPARE(transmit_->clips.size(), size_t{2});
    QCOMPARE(transmit_->clips.back(), 113);
    {
      auto locked = world_->harness.engine.Edit();
      // With the engine's file input mode set, F5 sends no clip, and Esc leaves the window open.
      locked->fileInputMode = 1;
    }
    window_->show();
    QTest::keyClick(window_, Qt::Key_F5);
    QCOMPARE(transmit_->clips.size(), size_t{2});
    QTest::keyClick(window_, Qt::Key_Escape);
    QVERIFY(window_->isVisible());
  }

  void RecordWritesTheOutputAndItsFileIsChosenInTheSelection() {
    const auto file = world_->folder.path() / "speech.wav";
    // An empty output setting makes the selection dialog propose an absolute path ending in
    // /DSPOut.wav, which its OK button stores.
    QVERIFY(world_->settings.Set(kDspWaveOutputFileSetting, std::string()));
    Open();
    // The handler runs when the dialog opens modally from the SELECTRECORDFILE click below.
    test_support::OnModal<DspFileSelection>([](DspFileSelection& dialog) {
      auto* output = dialog.findChild<QLineEdit*>(QStringLiteral("OUTWAVE"));
      QCOMPARE(dialog.objectName(), QStringLiteral("GetDSPRecordFile"));
      QVERIFY(output->text().endsWith(QStringLiteral("/DSPOut.wav")));
      QVERIFY(QFileInfo(output->text()).isAbsolute());
      dialog.findChild<QPushButton*>(QStringLiteral("OKBUTTON"))->click();
    });
    Control<QPushButton>("SELECTRECORDFILE")->click();
    QVERIFY(world_->settings.Get(kDspWaveOutputFileSetting).ends_with("/DSPOut.wav"));
    QVERIFY(world_->settings.Set(kDspWaveOutputFileSetting, file.string()));

    // DSP starts bypassed here, so RECORD does nothing until bypass is clicked off and the engine
    // is running.
    Control<QPushButton>("RECORD")->click();  // bypassed: refused
    QCOMPARE(Parameters().dspOutputToFile, uint8_t{0});
    Control<QCheckBox>("LOC:BYPASSDSP")->click();
    QCOMPARE(Parameters().suspendState, SuspendState::kRunning);
    TransmitMode(true);
    Control<QPushButton>("RECORD")->click();
    QCOMPARE(Parameters().dspOutputToFile, uint8_t{1});
    // While recording, the output file cannot be changed.
    QVERIFY(!Control<QPushButton>("SELECTRECORDFILE")->isEnabled());
    // 20 × 1024 = 20480 frames are processed while recording; once stopped, the file must be
    // larger than a plain wave file's 44-byte header.
    world_->harness.Step(20 * 1024);
    Control<QPushButton>("RECORD")->click();
    QCOMPARE(Parameters().dspOutputToFile, uint8_t{0});
    QVERIFY(std::filesystem::file_size(file) > 44);
  }

  // A recording belongs to the window that started it: the other one, shown
  // in its turn, can neither restart it nor change its file until it stops.
  void ARecordingIsLeftToTheWindowThatStartedIt() {
    QVERIFY(world_->settings.Set(kDspWaveOutputFileSetting,
                                 (world_->folder.path() / "turns.wav").string()));
    Open();
    Control<QCheckBox>("LOC:BYPASSDSP")->click();
    QCOMPARE(Parameters().suspendState, SuspendState::kRunning);
    // Returns the RECORD and SELECTRECORDFILE buttons of the speech window when true, of the DSP
    // window when false.
    const auto buttons = [this](bool speech) {
      QWidget* window = speech ? static_cast<QWidget*>(window_.data()) : dsp_.data();
      return std::pair{window->findChild<QPushButton*>(QStringLiteral("RECORD")),
                       window->findChild<QPushButton*>(QStringLiteral("SELECTRECORDFILE"))};
    };
    // The same sequence runs starting from each window: record, switch over and find the other
    // window's buttons disabled, switch back and stop, then find the other window's buttons
    // enabled again.
    for (const bool fromSpeech : {true, false}) {
      TransmitMode(fromSpeech);
      QTRY_COMPARE(dsp_->isVisible(), !fromSpeech);
      buttons(fromSpeech).first->click();
      QCOMPARE(Parameters().dspOutputToFile, uint8_t{1});

      TransmitMode(!fromSpeech);
      QTRY_COMPARE(dsp_->isVisible(), fromSpeech);
      const auto [record, select] = buttons(!fromSpeech);
      QVERIFY(!record->isEnabled());
      QVERIFY(!select->isEnabled());

      TransmitMode(fromSpeech);
      QTRY_COMPARE(dsp_->isVisible(), !fromSpeech);
      QVERIFY(buttons(fromSpeech).first->isEnabled());
      buttons(fromSpeech).first->click();
      QCOMPARE(Parameters().dspOutputToFile, uint8_t{0});

      TransmitMode(!fromSpeech);
      QTRY_COMPARE(dsp_->isVisible(), fromSpeech);
      QVERIFY(record->isEnabled());
      QVERIFY(select->isEnabled());
    }
  }

  void KillClosesBothWindows() {
    Open();
    TransmitMode(true);
    // KILL closes both windows, frees both client slots and leaves the engine in receive mode.
    Control<QPushButton>("KILL")->click();
    QTRY_VERIFY(dsp_.isNull());
    QTRY_VERIFY(window_.isNull());
    QVERIFY(!world_->harness.clients.IsFilled(Client::SpeechControl));
    QVERIFY(!world_->harness.clients.IsFilled(Client::DspControl));
    QCOMPARE(Parameters().txMode, uint8_t{0});
  }

  void EveryControlIsNamedForScreenReaders() {
    Open();
    for (QWidget* control : window_->findChildren<QWidget*>()) {
      // Only focusable controls placed directly on the window are checked here; the sliders are
      // checked apart afterwards.
      if (control->focusPolicy() == Qt::NoFocus || control->parentWidget() != window_) continue;
      QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
      // Where a control has a tooltip, its accessible name must be the same text.
      if (!control->toolTip().isEmpty()) QCOMPARE(control->accessibleName(), control->toolTip());
    }
    for (int band = 1; band <= kTxEqBands; ++band)
      QVERIFY(!Slider(band)->accessibleName().isEmpty());
    QCOMPARE(Control<QCheckBox>("LOC:COMPRESSOR")->toolTip(),
             QStringLiteral("\"Compress\" volume dynamics"));
    // A control may lack a tooltip while still having an accessible name.
    QVERIFY(Control<QCheckBox>("LOC:LIMITER")->toolTip().isEmpty());
  }

  void Screenshot() {
    Open();
    // The frame is made 40 pixels larger each way than the speech window.
    world_->frame.resize(window_->width() + 40, window_->height() + 40);
    Control<QCheckBox>("LOC:TXEQ")->click();
    Control<QCheckBox>("LOC:COMPRESSOR")->click();
    TransmitMode(true);
    // Band 2 at the top, band 6 five steps up from the bottom and band 4 eight steps down from the
    // top give a spread of levels; band 2 reads 11 and band 6 stays under 6.
    QTest::keyClick(Slider(2), Qt::Key_Home);
    QTest::keyClick(Slider(6), Qt::Key_End);
    for (int press = 0; press < 5; ++press) QTest::keyClick(Slider(6), Qt::Key_Up);
    QTest::keyClick(Slider(4), Qt::Key_Home);
    for (int press = 0; press < 8; ++press) QTest::keyClick(Slider(4), Qt::Key_Down);
    QCOMPARE(Parameters().txEqGain[1], 11.0F);
    QVERIFY(Parameters().txEqGain[5] < 6.0F);
    QVERIFY(!dsp_->isVisible());
    // What the picture must show: the window whole in transmit mode, its
    // switches, the seven sliders and the buttons.
    for (const char* name : {"PRESET", "LOC:COMPRESSOR", "LOC:ALLOWTX", "RECEIVEDSP", "KILL",
                             "SPEAKERVOLUME", "AUDIOLEVEL"}) {
      auto* control = window_->findChild<QWidget*>(name);
      QVERIFY2(control != nullptr && control->isVisible(), name);
      const QRect placed(control->mapTo(window_, QPoint(0, 0)), control->size());
      QVERIFY2(window_->rect().contains(placed), name);
    }
    for (int band = 1; band <= kTxEqBands; ++band) {
      const QRect placed(Slider(band)->mapTo(window_, QPoint(0, 0)), Slider(band)->size());
      QVERIFY(window_->rect().contains(placed));
      // Each slider must be more than 30 pixels tall in the picture.
      QVERIFY(placed.height() > 30);
    }
    QDir().mkpath(QStringLiteral(SONARCH_SCREENSHOTS));
    const QPixmap picture = window_->grab();
    QCOMPARE(picture.size(), window_->size() * picture.devicePixelRatio());
    QVERIFY(picture.save(QStringLiteral(SONARCH_SCREENSHOTS "/speech_control_window.png")));
  }
};

}  // namespace sonarch

QTEST_MAIN(sonarch::SpeechControlWindowTest)
#include "speech_control_window_test.moc"
