/*
 * Qt Test GUI tests for the transmit windows of a frame started through FrameRig. They cover the
 * serial port choice in the hardware interface window and the forgetting, at start, of a stored
 * port that no longer opens. They also cover "Allow transmit" in the DSP window opening the port
 * and RTS going low on close. The external program setup window, its key editor and Ctrl+F program
 * launching are tested too. Each test opens windows through the frame's actions, finds them in
 * rig.windows, and asserts on settings, the simulated serial ports and the messages seen by
 * rig.sink.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include "common/unvoiced_controls.h"
#include "data/startup/preserved_settings.h"
#include "frame/frame_rig.h"
#include "ui/dsp/dsp_control_window.h"
#include "ui/transmit/hardware_interface_window.h"
#include "ui/transmit/program_key_dialog.h"
#include "ui/transmit/program_keys_window.h"

namespace sonarch {

using test_support::FrameRig;

namespace {

// Offered as a choice but not present in the simulation, so OK with it must fail.
const std::string kStable = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K7G3C-if00-port0";
const std::string kAdapter = "/dev/ttyUSB0";  // the one port the rig's simulation has

template <typename T>
T* Child(QWidget* window, const char* name) {
  return window->findChild<T*>(QString::fromUtf8(name));
}

// All item texts of the box, in order, including the "None" entry.
QStringList Choices(QComboBox* box) {
  QStringList texts;
  for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
  return texts;
}

void SaveScreenshot(QWidget& window, const char* name) {
  QDir().mkpath(SONARCH_SCREENSHOTS);
  // A failing QVERIFY here returns from this helper only; the calling test goes on, with the
  // failure recorded.
  QVERIFY(window.grab().save(QStringLiteral(SONARCH_SCREENSHOTS "/") + name));
}

// Opens the DSP window through the frame, with the frame's transmit side.
DspControlWindow* OpenDsp(FrameRig& rig) {
  // Returns null when the DSP window did not open; callers check before use.
  rig.CompleteAudioSetup();
  rig.Find<QAction>("DSPCTRL")->trigger();
  auto* dsp = static_cast<DspControlWindow*>(rig.windows.Window(Client::DspControl));
  return dsp;
}

// Runs `step` on the modal dialog of type T once it is showing.
template <typename T, typename Step>
void WhenShown(Step step) {
  // The zero-delay timer runs the step after the caller has entered the dialog's own event loop.
  // It scans top-level widgets for a visible T, and QFAIL here returns from the lambda only.
  QTimer::singleShot(0, [step] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* dialog = qobject_cast<T*>(widget); dialog && dialog->isVisible()) {
        step(dialog);
        return;
      }
    }
    QFAIL("the dialog did not show");
  });
}

}  // namespace

class TransmitWindowsTest : public QObject {
  Q_OBJECT

 private slots:
  // A port that cannot be opened keeps the window open with a reason. A port that opens is stored
  // and released again, and the next window preselects it. Choosing "None" clears the setting.
  void HardwareInterfaceStoresTheTestedPortAndShowsItAgain() {
    FrameRig rig;
    QVERIFY(rig.Open());
    const auto open = [&rig] {
      return new HardwareInterfaceWindow(rig.context, rig.frame->transmit(), {kStable, kAdapter},
                                         rig.frame.get());
    };
    auto* window = open();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto* port = Child<QComboBox>(window, "PORT");
    // "None" comes first, then the given ports in the order passed.
    QCOMPARE(Choices(port), (QStringList{"None", QString::fromStdString(kStable),
                                         QString::fromStdString(kAdapter)}));
    QCOMPARE(port->currentIndex(), 0);
    // The window registers itself in the HardwareInterface slot while it is open; the slot is null
    // again after it closes.
    QCOMPARE(rig.windows.Window(WindowSlot::HardwareInterface), window);
    for (QWidget* control : window->findChildren<QWidget*>()) {
      if (qobject_cast<QComboBox*>(control) || qobject_cast<QPushButton*>(control))
        QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
    }

    // The stable name is not plugged in here: the choice stays open, with the reason.
    port->setCurrentIndex(1);
    QPointer<QWidget> alive(window);
    Child<QPushButton>(window, "OK")->click();
    QVERIFY(alive && window->isVisible());
    QVERIFY(Child<QLabel>(window, "PROBLEM")->isVisibleTo(window));
    QVERIFY(Child<QLabel>(window, "PROBLEM")->text().contains("cannot open"));
    QCOMPARE(rig.settings.Get(kComPortSetting), std::string());
    SaveScreenshot(*window, "hardware_interface_selection.png");

    port->setCurrentIndex(2);
    Child<QPushButton>(window, "OK")->click();
    QTRY_VERIFY(alive.isNull());
    QCOMPARE(rig.settings.Get(kComPortSetting), kAdapter);
    // The port is only tried at OK, not kept open.
    QVERIFY(!rig.serialPorts.Held());  // only tried
    QCOMPARE(rig.windows.Window(WindowSlot::HardwareInterface), nullptr);

    window = open();
    QCOMPARE(Child<QComboBox>(window, "PORT")->currentText(), QString::fromStdString(kAdapter));
    Child<QComboBox>(window, "PORT")->setCurrentIndex(0);
    // With "None" chosen, OK stores an empty port at once.
    Child<QPushButton>(window, "OK")->click();
    QCOMPARE(rig.settings.Get(kComPortSetting), std::string());
  }

  // A port stored as "COM3:" is the third built-in port; one not found now
  // is still offered, so the operator sees what is stored.
  void AnOldComNameShowsAsItsDevice() {
    FrameRig rig;
    QVERIFY(rig.Open());
    QVERIFY(rig.settings.Set(kComPortSetting, std::string("COM3:")));
    HardwareInterfaceWindow window(rig.context, rig.frame->transmit(), {kAdapter});
    // "COM3:" counts from 1 while the devices count from ttyS0, so COM3 becomes /dev/ttyS2.
    QCOMPARE(Child<QComboBox>(&window, "PORT")->currentText(), QString("/dev/ttyS2"));
  }

  void TheFrameOpensTheHardwareWindowOnce() {
    FrameRig rig;
    QVERIFY(rig.Open());
    rig.Find<QAction>("HARDWAREINTERFACE")->trigger();
    QWidget* window = rig.windows.Window(WindowSlot::HardwareInterface);
    QVERIFY(window != nullptr);
    QCOMPARE(window->windowTitle(), QString("Hardware Interface Selection"));
    rig.Find<QAction>("HARDWAREINTERFACE")->trigger();
    // The second trigger reuses the open window instead of making another.
    QCOMPARE(rig.frame->findChildren<HardwareInterfaceWindow*>().size(), 1);
    window->close();
  }

  void AtStartAPortThatNoLongerOpensIsForgotten() {
    for (const auto& [stored, kept] :
         {std::pair{kAdapter, kAdapter}, {std::string("/dev/ttyUSB7"), std::string()}}) {
      FrameRig rig;
      {
        SettingsStore before(rig.folder / "SETTINGS.INI", "Preserved", rig.messages);
        QVERIFY(RegisterPreservedSettings(before));
        QVERIFY(before.Set(kComPortSetting, stored));
        QVERIFY(before.Save());
      }
      QVERIFY(rig.Open());
      QCOMPARE(rig.settings.Get(kComPortSetting), kept);
    }
  }

  // "Allow transmit" opens the chosen port; without one, or when it cannot
  // be opened, the operator is told and the box is cleared and disabled.
  void AllowTransmitOpensThePortOrSaysWhy() {
    // One "Allow transmit" attempt per case: the stored port and the title expected in rig.sink.
    struct Case {
      std::string port;
      const char* message;  // title, or null: opened
    };
    for (const Case& c : {Case{"", "No Transmit Hardware Interface"},
                          Case{"/dev/ttyUSB7", "Cannot open device"}, Case{kAdapter, nullptr}}) {
      FrameRig rig;
      QVERIFY(rig.Open());
      QVERIFY(rig.settings.Set(kComPortSetting, c.port));
      DspControlWindow* dsp = OpenDsp(rig);
      QVERIFY(dsp != nullptr);
      auto* allow = Child<QCheckBox>(dsp, "LOC:ALLOWTX");
      allow->click();
      if (c.message != nullptr) {
        QVERIFY2(rig.sink.Saw(c.message), c.message);
        QVERIFY(!allow->isChecked());
        QVERIFY(!allow->isEnabled());
        QVERIFY(!rig.serialPorts.Held());
      } else {
        QVERIFY(allow->isChecked());
        QVERIFY(rig.serialPorts.Held());
        // Opening the port leaves RTS low; only keying raises it.
        QVERIFY(!rig.serialPorts.Lines().rts);
        allow->click();
        QVERIFY(!rig.serialPorts.Held());
      }
      dsp->close();
    }
  }

  void ClosingTheFrameWhileKeyedLeavesRtsLow() {
    FrameRig rig;
    QVERIFY(rig.Open());
    QVERIFY(rig.settings.Set(kComPortSetting, kAdapter));
    DspControlWindow* dsp = OpenDsp(rig);
    Child<QCheckBox>(dsp, "LOC:ALLOWTX")->click();
    // Keying raises RTS on the held port; closing the frame must lower it and release the port.
    rig.frame->transmit().Ptt().PttOn();
    QVERIFY(rig.serialPorts.Lines().rts);
    rig.frame->close();
    QVERIFY(!rig.serialPorts.Lines().rts);
    QVERIFY(!rig.serialPorts.Held());
  }

  // Each key from F2 to F10 shows a read-only, named program field and a LOCATE button. The key
  // editor cuts a long path, and OK stores the cut path. Cancel leaves the stored program as it
  // was.
  void ProgramSetupShowsEachKeyAndTheEditorCutsLongPaths() {
    FrameRig rig;
    QVERIFY(rig.Open());
    QVERIFY(rig.settings.Set(FunctionKeySetting(2).program, std::string("/usr/bin/xterm")));
    rig.Find<QAction>("EXTERNALPROGRAMS")->trigger();
    auto* window = static_cast<ProgramKeysWindow*>(rig.windows.Window(WindowSlot::ProgramKeys));
    QVERIFY(window != nullptr);
    QCOMPARE(window->windowTitle(), QString("External Program Setup"));
    QVERIFY(QTest::qWaitForWindowExposed(window));
    for (int key = 2; key <= 10; ++key) {
      auto* program = Child<QLineEdit>(window, qPrintable(QStringLiteral("F%1PRG").arg(key)));
      QVERIFY(program != nullptr && program->isReadOnly());
      QCOMPARE(program->accessibleName(), QStringLiteral("Program started by Ctrl-F%1").arg(key));
      QVERIFY(Child<QPushButton>(window, qPrintable(QStringLiteral("LOCATE%1").arg(key))));
    }
    QCOMPARE(Child<QLineEdit>(window, "F2PRG")->text(), QString("/usr/bin/xterm"));

    const QString longPath =
        "/opt/amateur-radio/logging-and-contesting/bin/contest-logger-with-a-long-name";
    // The path must exceed the editor's limit for the cut to be tested.
    QVERIFY(longPath.size() > ProgramKeyDialog::kLongestProgram);
    QString silent;
    WhenShown<ProgramKeyDialog>([&longPath, &silent](ProgramKeyDialog* editor) {
      QCOMPARE(editor->windowTitle(), QString("F10 Key Program"));
      // Lists the dialog's controls that have no accessible name; it must come back empty.
      silent = test_support::UnvoicedControls(*editor);
      editor->SetProgram(longPath);
      QCOMPARE(editor->Program(), longPath.left(ProgramKeyDialog::kLongestProgram));
      Child<QPushButton>(editor, "OKBUTTON")->click();
    });
    // WhenShown is queued before EditKey because EditKey blocks while the dialog runs; it returns
    // true after OK and false after Cancel.
    QVERIFY(window->EditKey(10));
    QVERIFY2(silent.isEmpty(), qPrintable(silent));
    // Both the setting and the field hold the path cut to its first 62 characters.
    QCOMPARE(rig.settings.Get(FunctionKeySetting(10).program), longPath.left(62).toStdString());
    QCOMPARE(Child<QLineEdit>(window, "F10PRG")->text(), longPath.left(62));

    WhenShown<ProgramKeyDialog>([](ProgramKeyDialog* editor) {
      editor->SetProgram("/usr/bin/other");
      Child<QPushButton>(editor, "CANCEL")->click();
    });
    QVERIFY(!window->EditKey(2));
    QCOMPARE(rig.settings.Get(FunctionKeySetting(2).program), std::string("/usr/bin/xterm"));
    SaveScreenshot(*window, "external_program_setup.png");
    window->close();
    QCOMPARE(rig.windows.Window(WindowSlot::ProgramKeys), nullptr);
  }

  // Ctrl+F3 in a tool window starts the key's program in its own folder; a
  // file that cannot be started is reported on the status bar.
  void CtrlFunctionKeysStartTheProgramsWithoutAShell() {
    FrameRig rig;
    QVERIFY(rig.Open());
    const QString folder =
        QString::fromStdString(rig.folder.string()) + "/a folder; with $(spaces)";
    QVERIFY(QDir().mkpath(folder));
    const QString script = folder + "/mark";
    {
      QFile file(script);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("#!/bin/sh\ntouch \"$PWD/started\"\n");
    }
    // Owner execute permission is needed for the script to be started.
    QVERIFY(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString plain = folder + "/notes.txt";
    // Opening for writing creates an empty, non-executable file for the F4 key.
    QVERIFY(QFile(plain).open(QIODevice::WriteOnly));
    QVERIFY(rig.settings.Set(FunctionKeySetting(3).program, script.toStdString()));
    QVERIFY(rig.settings.Set(FunctionKeySetting(4).program, plain.toStdString()));

    rig.Find<QAction>("EXTERNALPROGRAMS")->trigger();
    QWidget* window = rig.windows.Window(WindowSlot::ProgramKeys);
    QTest::keyClick(window, Qt::Key_F3, Qt::ControlModifier);
    // QTRY because the program starts asynchronously.
    QTRY_VERIFY(QFile::exists(folder + "/started"));

    QTest::keyClick(window, Qt::Key_F4, Qt::ControlModifier);
    QTRY_VERIFY(rig.frame->statusBar()->currentMessage().contains("not an executable program"));
    QTest::keyClick(window, Qt::Key_F5, Qt::ControlModifier);  // no program: nothing happens
    window->close();
  }
};

}  // namespace sonarch

// QTEST_MAIN supplies main and runs the slots; the moc include is needed because the Q_OBJECT
// class lives in this .cpp.
QTEST_MAIN(sonarch::TransmitWindowsTest)
#include "transmit_windows_test.moc"
