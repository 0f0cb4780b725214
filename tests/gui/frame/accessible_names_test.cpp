#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QHostAddress>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include "common/unvoiced_controls.h"
#include "data/startup/preserved_settings.h"
#include "data/upgrade/shipped_container.h"
#include "frame/frame_rig.h"
#include "ui/frame/command.h"
#include "ui/update/update_check.h"

namespace sonarch {

using test_support::FrameRig;
using test_support::Sweep;

namespace {

// What the sweep leaves out, and why:
//  - Exit and Kill close the program.
//  - VisitWebSite starts the browser; EmailProgramAuthor ends in the mail
//    program.
//  - FilePrintSetup shows the toolkit's own print dialog, whose controls are
//    the toolkit's to name.
//  - UtilitiesCalculator and UtilitiesCdPlayer only say they are not there.
//  - Cut, Copy, Paste, Minus, Plus and NoDisplay open nothing.
bool Skipped(Command command) {
  switch (command) {
    case Command::Exit:
    case Command::Kill:
    case Command::VisitWebSite:
    case Command::EmailProgramAuthor:
    case Command::FilePrintSetup:
    case Command::UtilitiesCalculator:
    case Command::UtilitiesCdPlayer:
    case Command::Cut:
    case Command::Copy:
    case Command::Paste:
    case Command::Minus:
    case Command::Plus:
    case Command::NoDisplay:
      return true;
    default:
      return false;
  }
}

bool ShowsInADisplay(Command command) {
  switch (command) {
    case Command::WaveDisplay:
    case Command::ShapeDisplay:
    case Command::BarDisplay:
    case Command::PowerDisplay:
    case Command::FreqDisplay:
      return true;
    default:
      return false;
  }
}

void SweepEveryWindow(QSet<QString>& offenders) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->isVisible()) Sweep(*top, offenders);
  }
}

// The tool windows shown now, on their own or in the frame's workspace.
QSet<QWidget*> ShownWindows(const MainFrame& frame) {
  QSet<QWidget*> shown;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->isVisible()) shown.insert(top);
  }
  for (QWidget* child : frame.workspace()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child->isVisible()) shown.insert(child);
  }
  return shown;
}

// Modal windows hold the command until answered: each one is swept as it
// shows and then sent away, past any check its Cancel would make.
class ModalSweeper {
 public:
  explicit ModalSweeper(QSet<QString>& offenders) : offenders_(offenders) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr || seen_.contains(modal)) return;
      seen_.insert(modal);
      sawAny_ = true;
      QTest::qWait(100);  // let it fill itself
      Sweep(*modal, offenders_);
      if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->done(QDialog::Rejected);
      } else {
        modal->close();
      }
    });
    timer_.start(10);
  }
  [[nodiscard]] bool SawAny() const { return sawAny_; }

 private:
  QSet<QString>& offenders_;
  QSet<QWidget*> seen_;
  bool sawAny_ = false;
  QTimer timer_;
};

}  // namespace

class AccessibleNamesTest : public QObject {
  Q_OBJECT

 private slots:
  // A screen reader voices a control by its accessible name, a button by its
  // text, a field by the label that names it as buddy. Every window the
  // frame's commands open is walked, and all the silent controls are
  // reported together.
  void EveryControlTheFrameOpensIsVoiced() {
    // The update check waits on a server that never answers, so its
    // progress window stays until the sweep cancels it.
    QTcpServer silentServer;
    QVERIFY(silentServer.listen(QHostAddress::LocalHost));
    QSet<QString> offenders;
    for (int i = 0; i < kCommandCount; ++i) {
      const auto command = static_cast<Command>(i);
      if (Skipped(command)) continue;
      FrameRig rig;
      rig.realDisplays = true;
      // The reference windows browse the delivered files.
      const QString previous = QDir::currentPath();
      QDir::setCurrent(QString::fromStdString(rig.folder.string()));
      QVERIFY(InstallShippedFiles(rig.folder, rig.messages));
      QDir::setCurrent(previous);
      QVERIFY(rig.Open());
      rig.CompleteAudioSetup();
      QVERIFY(
          rig.settings
              .Set(kUpdateDescriptionSetting,
                   "https://127.0.0.1:" + std::to_string(silentServer.serverPort()) + "/update.txt")
              .ok());
      QVERIFY(rig.settings.Set(kDisplayWindowSetting, int64_t{0}).ok());
      // The DSP window's first opening brings its hint, a modal of its own.
      if (command == Command::DspCtrl)
        QVERIFY(rig.settings.Set(kNoDspInfoMsgSetting, int64_t{0}).ok());
      if (ShowsInADisplay(command)) {
        rig.Find<QAction>("DSPCTRL")->trigger();
        QTRY_VERIFY(rig.engine.Running());
      }
      const QSet<QWidget*> before = ShownWindows(*rig.frame);
      bool modalShown = false;
      {
        ModalSweeper modals(offenders);
        rig.Find<QAction>(FieldName(command).data())->trigger();
        QTest::qWait(300);
        modalShown = modals.SawAny();
      }
      // A command that opened nothing would pass unswept.
      if (!modalShown && (ShownWindows(*rig.frame) - before).isEmpty()) {
        offenders.insert(QStringLiteral("%1 opened no window").arg(FieldName(command).data()));
      }
      SweepEveryWindow(offenders);
      if (command == Command::DspCtrl) {
        // The speech window takes the DSP window's place in transmit mode.
        QWidget* dsp = rig.windows.Window(Client::DspControl);
        QVERIFY(dsp != nullptr);
        dsp->findChild<QPushButton*>(QStringLiteral("TX"))->click();
        QTRY_VERIFY(rig.windows.Window(Client::SpeechControl)->isVisible());
        SweepEveryWindow(offenders);
      }
      // Help outlives the frame; the next command must open its own.
      for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top != rig.frame.get() && top->isVisible()) top->close();
      }
    }
    QStringList report = offenders.values();
    report.sort();
    QVERIFY2(report.isEmpty(), qPrintable(QStringLiteral("Silent controls and commands:\n  ") +
                                          report.join(QStringLiteral("\n  "))));
  }
};

}  // namespace sonarch

QTEST_MAIN(sonarch::AccessibleNamesTest)
#include "accessible_names_test.moc"
