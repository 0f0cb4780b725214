/*
 * Qt Test GUI tests for the rig-control side of a frame started through FrameRig: choosing a PTT
 * method in the hardware interface window, checking rig server addresses, and reading frequency
 * and mode from a RigServer into the status zone and into new logbook records. Each test builds a
 * FrameRig and opens it, either directly or after writing preserved settings. It then drives
 * widgets by object name through Child and asserts on rig.settings, the status zones and the
 * server's replies. Transmit tests first tick "Allow transmit" through AllowTransmit and set the
 * engine running so transmit mode keys the rig. Each slot owns its own FrameRig and servers, so
 * nothing carries over between slots.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "data/startup/preserved_settings.h"
#include "frame/frame_rig.h"
#include "platform/rig/hamlib_rig.h"
#include "support/rig_server.h"
#include "ui/common/record_form.h"
#include "ui/dsp/dsp_control_window.h"
#include "ui/logbook/logbook_window.h"
#include "ui/transmit/frame_transmit.h"
#include "ui/transmit/hardware_interface_window.h"

namespace sonarch {

using test_support::FrameRig;
using test_support::OnModal;
using test_support::RigServer;

namespace {

// Port given to every HardwareInterfaceWindow here as its list of available ports, and stored as
// the COM port setting where a test needs one.
const std::string kAdapter = "/dev/ttyUSB0";

// Searches all descendants by object name and returns null when none matches, so callers that
// dereference the result directly rely on the widget existing.
template <typename T>
T* Child(QWidget* window, const char* name) {
  return window->findChild<T*>(QString::fromUtf8(name));
}

// Collects the texts of rows that are not hidden, in row order, so a test can see what the search
// filter leaves visible.
QStringList Shown(QListWidget* list) {
  QStringList texts;
  for (int row = 0; row < list->count(); ++row)
    if (!list->item(row)->isHidden()) texts << list->item(row)->text();
  return texts;
}

// A frame that reads the rig server at `address` from its start.
bool OpenOnServer(FrameRig& rig, const std::string& address) {
  {
    // Writes the PTT choice into the SETTINGS.INI the frame reads at start; the inner block ends
    // this store before Open reads the same file.
    SettingsStore before(rig.folder / "SETTINGS.INI", "Preserved", rig.messages);
    PttChoice choice;
    choice.method = PttMethod::kRigServer;
    choice.server = address;
    // Registration comes first so the PTT keys are known when they are stored; short-circuiting
    // stops at the first failing step, and the caller's QVERIFY then fails before anything is
    // opened.
    if (!RegisterPreservedSettings(before) || !StorePttChoice(before, choice) || !before.Save())
      return false;
  }
  return rig.Open();
}

// "Allow transmit" ticked in the DSP window the frame opens.
bool AllowTransmit(FrameRig& rig) {
  // Audio setup is completed before the DSP action is triggered; the window is then taken from the
  // frame's window registry and is null if it did not open.
  rig.CompleteAudioSetup();
  rig.Find<QAction>("DSPCTRL")->trigger();
  auto* dsp = static_cast<DspControlWindow*>(rig.windows.Window(Client::DspControl));
  if (dsp == nullptr) return false;
  auto* allow = Child<QCheckBox>(dsp, "LOC:ALLOWTX");
  allow->click();
  // Processed audio goes out, so transmit mode keys the rig.
  rig.engine.SetSuspend(SuspendState::kRunning);
  // False when the box did not stay ticked, which happens when the port cannot be opened.
  return allow->isChecked();
}

}  // namespace

// QTest runs each private slot as a separate test case, in declaration order.
class RigControlTest : public QObject {
  Q_OBJECT

 private slots:
  // Picks CAT, narrows the Hamlib model list by search, and requires an accessible name on every
  // interactive control. It checks that OK is refused while the model is hidden, then stores CAT
  // with the dummy model at 9600. Finally it reopens the window to see those choices preselected.
  void HardwareInterfaceChoosesACatRigFromHamlibsList() {
    FrameRig rig;
    QVERIFY(rig.Open());
    QVERIFY(rig.settings.Set(kComPortSetting, kAdapter));
    auto* window = new HardwareInterfaceWindow(rig.context, rig.frame->transmit(), {kAdapter},
                                               rig.frame.get());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto* method = Child<QComboBox>(window, "METHOD");
    QCOMPARE(method->count(), 5);
    QCOMPARE(method->itemText(2), QString("CAT (rig model, port, speed)"));
    QCOMPARE(method->itemText(4), QString("Rig server (host:port)"));
    QCOMPARE(method->currentIndex(), 0);  // the serial RTS line until chosen otherwise

    method->setCurrentIndex(2);
    auto* models = Child<QListWidget>(window, "RIGMODEL");
    QVERIFY(models->isVisibleTo(window));
    QVERIFY(!Child<QComboBox>(window, "PORT")->isVisibleTo(window));
    // The list holds one row per entry of HamlibRigModels; the search hides rows rather than
    // removing them, which is why Shown tests isHidden.
    QCOMPARE(static_cast<size_t>(models->count()), HamlibRigModels().size());
    Child<QLineEdit>(window, "SEARCH")->setText("dummy");
    const QStringList shown = Shown(models);
    QVERIFY(shown.contains("Hamlib Dummy"));
    // Every row still visible must contain "dummy", ignoring case.
    for (const QString& text : shown)
      QVERIFY2(text.contains("dummy", Qt::CaseInsensitive), qPrintable(text));
    for (QWidget* control : window->findChildren<QWidget*>()) {
      if (qobject_cast<QComboBox*>(control) || qobject_cast<QPushButton*>(control) ||
          qobject_cast<QLineEdit*>(control) || qobject_cast<QListWidget*>(control)) {
        // Widgets whose parent is a combo box are internal parts of that box and are not required
        // to carry a name of their own.
        if (control->parent() != nullptr && qobject_cast<QComboBox*>(control->parent())) continue;
        QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
      }
    }

    // A model hidden by the search is no choice.
    Child<QLineEdit>(window, "SEARCH")->setText("no such rig at all");
    // With no visible model, OK leaves the window open and explains why in PROBLEM.
    Child<QPushButton>(window, "OK")->click();
    QCOMPARE(Child<QLabel>(window, "PROBLEM")->text(), QString("Choose the rig model."));

    Child<QLineEdit>(window, "SEARCH")->setText("dummy");
    models->setCurrentItem(models->findItems("Hamlib Dummy", Qt::MatchExactly).front());
    // An empty rig port is accepted for the dummy model, since the OK below still succeeds.
    Child<QComboBox>(window, "RIGPORT")->setCurrentText(QString());
    Child<QComboBox>(window, "RIGSPEED")->setCurrentText("9600");
    // The problem label is hidden and the window shrunk to its contents so the screenshot shows
    // only the form.
    Child<QLabel>(window, "PROBLEM")->hide();
    window->adjustSize();
    // SONARCH_SCREENSHOTS is a string literal macro, joined at compile time with the file name
    // below.
    QDir().mkpath(SONARCH_SCREENSHOTS);
    QVERIFY(window->grab().save(SONARCH_SCREENSHOTS "/hardware_interface_cat.png"));

    // The QPointer becomes null once the window is deleted; a successful OK closes and deletes it,
    // so QTRY waits for that.
    QPointer<QWidget> alive(window);
    Child<QPushButton>(window, "OK")->click();
    QTRY_VERIFY(alive.isNull());
    QCOMPARE(rig.settings.Get(kPttMethodSetting), std::string("CAT"));
    QCOMPARE(rig.settings.Get(kRigModelSetting), uint32_t{kHamlibDummy});
    QCOMPARE(rig.settings.Get(kRigSpeedSetting), uint32_t{9600});
    QCOMPARE(rig.settings.Get(kComPortSetting), kAdapter);  // kept for the serial methods
    // The frame reads the rig as soon as it is chosen.
    QTRY_VERIFY(rig.frame->statusZones().RigZone().endsWith(" MHz FM"));

    // A fresh window built without a parent reads the stored settings back: method index 2, the
    // dummy model and speed 9600 are preselected.
    HardwareInterfaceWindow again(rig.context, rig.frame->transmit(), {kAdapter});
    QCOMPARE(Child<QComboBox>(&again, "METHOD")->currentIndex(), 2);
    QCOMPARE(Child<QListWidget>(&again, "RIGMODEL")->currentItem()->text(),
             QString("Hamlib Dummy"));
    QCOMPARE(Child<QComboBox>(&again, "RIGSPEED")->currentText(), QString("9600"));
  }

  // Rejects three inputs in turn: no port, port 0, and the address of a server that was stopped.
  // Each time the window stays open with a reason, and the PTT method keeps its "RTS" value.
  void ARigServerMustBeHostAndPortAndAnswer() {
    FrameRig rig;
    QVERIFY(rig.Open());
    RigServer gone;
    // Stopped before use, so its address has nothing answering behind it.
    gone.Kill();
    for (const auto& [typed, why] : {std::pair<QString, QString>{"localhost", "host:port"},
                                     {"localhost:0", "host:port"},
                                     {QString::fromStdString(gone.Address()), "open"}}) {
      HardwareInterfaceWindow window(rig.context, rig.frame->transmit(), {kAdapter});
      window.show();
      Child<QComboBox>(&window, "METHOD")->setCurrentIndex(4);
      Child<QLineEdit>(&window, "SERVER")->setText(typed);
      Child<QPushButton>(&window, "OK")->click();
      QVERIFY(window.isVisible());
      QVERIFY2(Child<QLabel>(&window, "PROBLEM")->text().contains(why),
               qPrintable(Child<QLabel>(&window, "PROBLEM")->text()));
      QCOMPARE(rig.settings.Get(kPttMethodSetting), std::string("RTS"));
    }
  }

  // A rig server that takes the connection and never answers: the windows
  // go on working while OK waits, and the failure arrives afterwards; Cancel
  // gives up at once. Neither stores the choice.
  void ASilentRigServerLeavesTheWindowsWorking() {
    // It listens but never takes a pending connection or replies, so the rig open waits until it
    // fails or is cancelled.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    FrameRig rig;
    QVERIFY(rig.Open());
    // First pass lets OK wait until the open fails; second pass clicks the progress dialog's
    // CANCEL from the timer.
    for (const auto& [cancel, why] :
         {std::pair{false, "cannot open the rig"}, {true, "Cancelled before the rig answered."}}) {
      HardwareInterfaceWindow window(rig.context, rig.frame->transmit(), {kAdapter});
      window.show();
      Child<QComboBox>(&window, "METHOD")->setCurrentIndex(4);
      Child<QLineEdit>(&window, "SERVER")
          ->setText(QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()));
      // click() returns only after the open attempt ends, so three or more beats at 50 ms show the
      // event loop kept running for at least 150 ms meanwhile.
      int beats = 0;
      bool progressShown = false;
      bool barVoiced = false;
      QTimer beat;
      // cancel is copied into the lambda because a structured binding cannot be captured directly
      // before C++20.
      connect(&beat, &QTimer::timeout, this, [&, cancel = cancel] {
        ++beats;
        auto* progress = rig.frame->findChild<QProgressDialog*>("RigOpenProgress");
        if (progress == nullptr || !progress->isVisible()) return;
        progressShown = true;
        // The progress bar's accessible name is checked on each beat while the dialog is visible.
        barVoiced = progress->findChild<QProgressBar*>()->accessibleName() == "Opening the rig...";
        if (cancel) Child<QPushButton>(progress, "CANCEL")->click();
      });
      beat.start(50);
      Child<QPushButton>(&window, "OK")->click();
      beat.stop();
      QVERIFY2(beats >= 3, qPrintable(QString::number(beats)));
      QVERIFY(progressShown);
      QVERIFY(barVoiced);
      // The progress dialog is gone once the attempt ends, whether it failed or was cancelled.
      QVERIFY(rig.frame->findChild<QProgressDialog*>("RigOpenProgress") == nullptr);
      QVERIFY(window.isVisible());
      QVERIFY2(Child<QLabel>(&window, "PROBLEM")->text().contains(why),
               qPrintable(Child<QLabel>(&window, "PROBLEM")->text()));
      QCOMPARE(rig.settings.Get(kPttMethodSetting), std::string("RTS"));
    }
  }

  // The line tried when OK is pressed is the one the rig is then read from:
  // a rig server counts one connection.
  void ARigServerChosenInTheWindowIsOpenedOnce() {
    // The relay forwards bytes both ways between each client and the real server and counts the
    // connections it accepts.
    RigServer server;
    QVERIFY(server.Running());
    QTcpServer relay;
    QVERIFY(relay.listen(QHostAddress::LocalHost));
    int connections = 0;
    connect(&relay, &QTcpServer::newConnection, this, [&] {
      ++connections;
      QTcpSocket* client = relay.nextPendingConnection();
      // Parented to the client socket, so it is deleted together with it.
      auto* upstream = new QTcpSocket(client);
      const std::string address = server.Address();
      upstream->connectToHost(
          QHostAddress::LocalHost,
          QString::fromStdString(address.substr(address.find(':') + 1)).toUShort());
      connect(client, &QTcpSocket::readyRead, upstream,
              [client, upstream] { upstream->write(client->readAll()); });
      connect(upstream, &QTcpSocket::readyRead, client,
              [client, upstream] { client->write(upstream->readAll()); });
    });
    FrameRig rig;
    QVERIFY(rig.Open());
    // It goes once it has stored the choice.
    QPointer window = new HardwareInterfaceWindow(rig.context, rig.frame->transmit(), {kAdapter});
    window->show();
    Child<QComboBox>(window, "METHOD")->setCurrentIndex(4);
    Child<QLineEdit>(window, "SERVER")
        ->setText(QStringLiteral("127.0.0.1:%1").arg(relay.serverPort()));
    Child<QPushButton>(window, "OK")->click();
    QTRY_VERIFY(window.isNull());
    // The frequency is set on the server side. The status zone then shows 7.030000 MHz over the
    // same link, and one counted connection means the link tested at OK is the one kept.
    QCOMPARE(server.Ask("F 7030000"), std::string());
    QTRY_VERIFY(rig.frame->statusZones().RigZone().startsWith("7.030000 MHz"));
    QCOMPARE(connections, 1);
  }

  // The serial port in use stays until transmitting is switched off; then
  // the rig chosen meanwhile is read.
  void ARigChosenWhileTransmittingIsReadOnceTransmittingEnds() {
    // While transmitting holds the serial port, CAT with the dummy model is stored and connected.
    // The status zone stays empty until "Allow transmit" is unticked and the port is released.
    FrameRig rig;
    QVERIFY(rig.Open());
    QVERIFY(rig.settings.Set(kComPortSetting, kAdapter));
    QVERIFY(AllowTransmit(rig));
    PttChoice dummy;
    dummy.method = PttMethod::kCat;
    dummy.rigModel = kHamlibDummy;
    QVERIFY(StorePttChoice(rig.settings, dummy));
    rig.frame->transmit().ConnectRig();  // as OK in the window does
    QVERIFY(rig.serialPorts.Held());
    QCOMPARE(rig.frame->statusZones().RigZone(), QString());

    Child<QCheckBox>(rig.windows.Window(Client::DspControl), "LOC:ALLOWTX")->click();
    QVERIFY(!rig.serialPorts.Held());
    QTRY_VERIFY(rig.frame->statusZones().RigZone().endsWith(" MHz FM"));
  }

  // The server is set to 14074000 Hz and USB, shown as "14.074000 MHz USB". A new logbook record
  // then takes the mode as SSB and stores the frequency in MHz as 14.074.
  void TheRigServersFrequencyShowsAndANewContactTakesIt() {
    RigServer server;
    QVERIFY(server.Running());
    FrameRig rig;
    QVERIFY(OpenOnServer(rig, server.Address()));
    QCOMPARE(server.Ask("F 14074000"), std::string());
    QCOMPARE(server.Ask("M USB 2400"), std::string());
    QTRY_COMPARE(rig.frame->statusZones().RigZone(), QString("14.074000 MHz USB"));

    LogbookDesktop desktop{[](auto...) { return QString(); }, [](const QString&) {}};
    auto* logbook = new LogbookWindow(rig.context, desktop, rig.frame.get());
    QVERIFY(logbook->Open());
    bool checked = false;
    // Handler for the RecordForm modal that InsertRow opens; `checked` proves it ran before
    // InsertRow returned.
    OnModal<RecordForm>([&](RecordForm& form) {
      QCOMPARE(Child<QLineEdit>(&form, "LOG:MODE")->text(), QString("SSB"));
      Child<QLineEdit>(&form, "LOG:CALLSIGN")->setText("VS1RIG");
      checked = true;
      form.Submit();
    });
    logbook->InsertRow();
    QVERIFY(checked);
    QCOMPARE(logbook->browser().RowCount(), size_t{1});
    QCOMPARE(logbook->browser().Row(0).Real("FREQUENCY"), 14.074);
    QCOMPARE(logbook->browser().Row(0).Text("MODE"), std::string("SSB"));
    logbook->close();
  }

  // After the rig is keyed, the server is stopped. The frame reports "Cannot open device", unkeys,
  // closes PTT, sets txMode back to 0 and clears the rig zone, while staying visible.
  void LosingTheRigServerWhileKeyedTellsTheOperatorAndKeepsRunning() {
    RigServer server;
    QVERIFY(server.Running());
    FrameRig rig;
    QVERIFY(OpenOnServer(rig, server.Address()));
    QVERIFY(AllowTransmit(rig));
    rig.frame->transmit().Ptt().SetTransmitMode(true);  // keyed once the queued audio has played
    // The server's answer to "t" is the PTT state; QTRY waits because keying follows the queued
    // audio.
    QTRY_COMPARE(server.Ask("t"), std::string("1"));
    QTRY_VERIFY(rig.frame->statusZones().RigZone().endsWith(" TX"));

    server.Kill();
    QTRY_VERIFY(rig.sink.Saw("Cannot open device"));
    QVERIFY(!rig.frame->transmit().Keyed());
    QVERIFY(!rig.frame->transmit().Ptt().IsOpen());
    QCOMPARE(rig.engine.Edit()->txMode, 0);
    QCOMPARE(rig.frame->statusZones().RigZone(), QString());
    QVERIFY(rig.frame->isVisible());
  }

  void ClosingTheProgramUnkeysTheRig() {
    RigServer server;
    QVERIFY(server.Running());
    FrameRig rig;
    QVERIFY(OpenOnServer(rig, server.Address()));
    QVERIFY(AllowTransmit(rig));
    rig.frame->transmit().Ptt().SetTransmitMode(true);
    QTRY_COMPARE(server.Ask("t"), std::string("1"));
    rig.frame->close();
    // Checked without QTRY: the rig is already unkeyed when close returns.
    QCOMPARE(server.Ask("t"), std::string("0"));
  }
};

}  // namespace sonarch

// QTEST_MAIN supplies main and runs the slots; the moc include is needed because the Q_OBJECT
// class lives in this .cpp.
QTEST_MAIN(sonarch::RigControlTest)
#include "rig_control_test.moc"
