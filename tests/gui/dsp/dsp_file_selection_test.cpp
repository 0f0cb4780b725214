/*
 * Tests the DSP wave-file selection dialog in its two forms, with a fresh DspWindowWorld for each
 * test. It checks that stored names are normalised when the dialog opens, and that the check boxes
 * switch the engine's file modes and the look-up buttons. It also checks that OK refuses to close
 * while the two names clash or a needed name is missing. A look-up button opens a modal file
 * dialog, and the click does not return until that dialog is answered, so ChooseInFileDialog must
 * be armed before the click. Controls are found by object name, and Control ends the run with
 * qFatal if a name is missing.
 */
#include "ui/dsp/dsp_file_selection.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <fstream>

#include "data/startup/preserved_settings.h"
#include "dsp/dsp_window_fixture.h"

namespace sonarch {

namespace {

// The file dialog that a look-up button opens: `file` is chosen in it.
void ChooseInFileDialog(const QString& expectedTitle, const QString& file) {
  // The timer lives on the heap and polls every 10 ms because the button click that opens the file
  // dialog only returns once the dialog closes. The lambda deletes the timer after it finds a file
  // dialog.
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, expectedTitle, file] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    // A tick that comes before the dialog shows, or while some other modal window is active, just
    // waits for the next tick.
    if (dialog == nullptr) return;
    // Stopping first keeps a later tick from handling the same dialog a second time.
    timer->stop();
    timer->deleteLater();
    QCOMPARE(dialog->windowTitle(), expectedTitle);
    // Every look-up dialog must offer a *.wav filter among its name filters.
    QVERIFY(dialog->nameFilters().join(' ').contains(QStringLiteral("*.wav")));
    // Typed, as the operator would: the dialog's own choice of its starting
    // file may land after a selectFile() and overwrite it.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name != nullptr);
    name->setText(file);
    // Accepting through the meta-object closes the dialog as OK would, and this lets the blocked
    // click in the test return.
    QMetaObject::invokeMethod(dialog, "accept");
  });
  timer->start(10);
}

}  // namespace

class DspFileSelectionTest : public QObject {
  Q_OBJECT

 private:
  // Rebuilt in init and dropped in cleanup, so each test gets a new temporary folder, settings
  // file and engine.
  std::unique_ptr<DspWindowWorld> world_;

  // The temporary data folder as a QString, used to build the absolute names the dialog is
  // expected to show.
  QString Folder() const { return QString::fromStdString(world_->folder.path().string()); }

  template <typename T>
  static T* Control(QWidget& dialog, const char* name) {
    T* control = dialog.findChild<T*>(QString::fromUtf8(name));
    if (control == nullptr) qFatal("no control %s", name);
    return control;
  }

  // Copies the engine's parameters while holding its edit lock; the lock is released when the
  // function returns.
  EngineParameters Parameters() {
    auto locked = world_->harness.engine.Edit();
    return locked.Parameters();
  }

 private slots:
  void init() { world_ = std::make_unique<DspWindowWorld>(); }
  void cleanup() { world_.reset(); }

  // The stored input "…/take" shows as "…/take.wav", and the stored output ".WAV" becomes an
  // absolute "…/DSPOut.wav". The normalised output is also written back to the settings. A chosen
  // name "processed" gains ".wav".
  void NamesAreNormalisedAndTheChecksSwitchTheEngine() {
    QVERIFY(
        world_->settings.Set(kDspWaveInputFileSetting, (world_->folder.path() / "take").string()));
    QVERIFY(world_->settings.Set(kDspWaveOutputFileSetting, std::string(".WAV")));
    DspFileSelection dialog(world_->context, DspFileSelection::Form::kInputAndOutput);
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("DSP Wave File Selection"));
    QCOMPARE(Control<QLineEdit>(dialog, "INWAVE")->text(), Folder() + "/take.wav");
    const QString output = Control<QLineEdit>(dialog, "OUTWAVE")->text();
    QVERIFY(output.endsWith(QStringLiteral("/DSPOut.wav")));
    QVERIFY(QFileInfo(output).isAbsolute());
    QCOMPARE(QString::fromStdString(world_->settings.Get(kDspWaveOutputFileSetting)), output);

    auto* lookUpInput = Control<QPushButton>(dialog, "LOOKUPINPUTFILE");
    auto* lookUpOutput = Control<QPushButton>(dialog, "LOOKUPOUTPUTFILE");
    // When the dialog opens with both checks cleared, both look-up buttons are disabled.
    QVERIFY(!lookUpInput->isEnabled() && !lookUpOutput->isEnabled());
    Control<QCheckBox>(dialog, "DSPFILEINPUT")->click();
    Control<QCheckBox>(dialog, "DSPFILEOUTPUT")->click();
    QVERIFY(lookUpInput->isEnabled() && lookUpOutput->isEnabled());
    // Each check acts on the engine at once, before OK is pressed.
    QCOMPARE(Parameters().fileInputMode, uint8_t{1});
    QCOMPARE(Parameters().dspOutputToFile, uint8_t{1});

    ChooseInFileDialog(QStringLiteral("Select output wave file"), Folder() + "/processed");
    lookUpOutput->click();
    QCOMPARE(Control<QLineEdit>(dialog, "OUTWAVE")->text(), Folder() + "/processed.wav");
    Control<QPushButton>(dialog, "OKBUTTON")->click();
    QVERIFY(!dialog.isVisible());
  }

  // Both file modes are on and input and output share one name. In that state OK, Escape and
  // close() all leave the dialog open, with focus on the output field. Choosing a different output
  // lets OK accept.
  void TheSameFileForBothCannotBeLeft() {
    const std::string same = (world_->folder.path() / "same.wav").string();
    QVERIFY(world_->settings.Set(kDspWaveInputFileSetting, same));
    QVERIFY(world_->settings.Set(kDspWaveOutputFileSetting, same));
    {
      auto locked = world_->harness.engine.Edit();
      // Set directly on the engine under its lock, so the dialog opens with both checks on.
      locked->fileInputMode = 1;
      locked->dspOutputToFile = 1;
    }
    DspFileSelection dialog(world_->context, DspFileSelection::Form::kInputAndOutput);
    dialog.show();
    // Waiting for activation lets focus settle, so the hasFocus check after OK means something.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    Control<QPushButton>(dialog, "OKBUTTON")->click();
    QVERIFY(dialog.isVisible());
    QVERIFY(Control<QLineEdit>(dialog, "OUTWAVE")->hasFocus());
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(dialog.isVisible());
    // close() returns false because the close event is refused.
    QVERIFY(!dialog.close());
    QVERIFY(dialog.isVisible());

    // A different output name lets it go.
    ChooseInFileDialog(QStringLiteral("Select output wave file"), Folder() + "/other.wav");
    Control<QPushButton>(dialog, "LOOKUPOUTPUTFILE")->click();
    Control<QPushButton>(dialog, "OKBUTTON")->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int{QDialog::Accepted});
  }

  // A stored ".wav" has no name part, so the input field opens empty. With file input on, OK stays
  // open and focuses the field. Clearing the check writes fileInputMode 0 and lets OK close.
  void AMissingInputNameKeepsItOpenWhileFileInputIsOn() {
    QVERIFY(world_->settings.Set(kDspWaveInputFileSetting, std::string(".wav")));
    DspFileSelection dialog(world_->context, DspFileSelection::Form::kInputAndOutput);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(Control<QLineEdit>(dialog, "INWAVE")->text(), QString());
    Control<QCheckBox>(dialog, "DSPFILEINPUT")->click();
    Control<QPushButton>(dialog, "OKBUTTON")->click();
    QVERIFY(dialog.isVisible());
    QVERIFY(Control<QLineEdit>(dialog, "INWAVE")->hasFocus());

    // Writes a four-byte file so the chosen input name points at a file on disk.
    std::ofstream(world_->folder.path() / "input.wav") << "RIFF";
    ChooseInFileDialog(QStringLiteral("Select input wave file"), Folder() + "/input.wav");
    Control<QPushButton>(dialog, "LOOKUPINPUTFILE")->click();
    QCOMPARE(Control<QLineEdit>(dialog, "INWAVE")->text(), Folder() + "/input.wav");
    Control<QCheckBox>(dialog, "DSPFILEINPUT")->click();
    QCOMPARE(Parameters().fileInputMode, uint8_t{0});
    Control<QPushButton>(dialog, "OKBUTTON")->click();
    QVERIFY(!dialog.isVisible());
  }

  // The record-file form holds only the output: no check boxes, no input field, and a look-up
  // button enabled from the start. An empty stored name becomes the default DSPOut.wav.
  void TheRecordFileFormNamesOnlyTheOutput() {
    QVERIFY(world_->settings.Set(kDspWaveOutputFileSetting, std::string()));
    DspFileSelection dialog(world_->context, DspFileSelection::Form::kRecordFile);
    dialog.show();
    QCOMPARE(dialog.objectName(), QStringLiteral("GetDSPRecordFile"));
    QVERIFY(dialog.findChild<QCheckBox*>() == nullptr);
    QVERIFY(dialog.findChild<QLineEdit*>(QStringLiteral("INWAVE")) == nullptr);
    QVERIFY(Control<QLineEdit>(dialog, "OUTWAVE")->text().endsWith(QStringLiteral("/DSPOut.wav")));
    QVERIFY(Control<QPushButton>(dialog, "LOOKUPOUTPUTFILE")->isEnabled());
    // Any child with a tool tip must use that same text as its accessible name.
    for (QWidget* control : dialog.findChildren<QWidget*>()) {
      if (!control->toolTip().isEmpty()) QCOMPARE(control->accessibleName(), control->toolTip());
    }
    Control<QPushButton>(dialog, "OKBUTTON")->click();
    QVERIFY(!dialog.isVisible());
  }
};

}  // namespace sonarch

// QTEST_MAIN supplies main() with a QApplication; the moc include builds the meta-object for the
// Q_OBJECT class declared in this .cpp file.
QTEST_MAIN(sonarch::DspFileSelectionTest)
#include "dsp_file_selection_test.moc"
