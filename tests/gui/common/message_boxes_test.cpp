#include "ui/common/message_boxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <tuple>

#include "data/startup/error_catalogue.h"

namespace sonarch {

// What the box showed, read while it is open; then the operator presses
// `press`.
struct SeenBox {
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton preselected = QMessageBox::NoButton;
  QString title;
};

void AnswerNextBox(QMessageBox::StandardButton press, SeenBox& seen) {
  QTimer::singleShot(0, [&seen, press] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    QVERIFY(box != nullptr);
    seen.buttons = box->standardButtons();
    seen.preselected = box->standardButton(box->defaultButton());
    seen.title = box->windowTitle();
    box->button(press)->click();
  });
}

class MessageBoxesTest : public QObject {
  Q_OBJECT

 private slots:
  void EachSeverityShowsItsButtons_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("preselected");
    QTest::addColumn<int>("press");
    QTest::addColumn<int>("answer");
    const int yesNo = QMessageBox::Yes | QMessageBox::No;
    const int okCancel = QMessageBox::Ok | QMessageBox::Cancel;
    QTest::newRow("question") << 9 << yesNo << int(QMessageBox::Yes) << int(QMessageBox::No)
                              << int(Answer::kNo);
    QTest::newRow("fatal") << 1025 << int(QMessageBox::Ok) << int(QMessageBox::Ok)
                           << int(QMessageBox::Ok) << int(Answer::kOk);
    QTest::newRow("notice") << 22 << int(QMessageBox::Ok) << int(QMessageBox::Ok)
                            << int(QMessageBox::Ok) << int(Answer::kOk);
    QTest::newRow("repair warning, cancelled") << 1054 << okCancel << int(QMessageBox::Cancel)
                                               << int(QMessageBox::Cancel) << int(Answer::kCancel);
    QTest::newRow("repair warning, accepted")
        << 1054 << okCancel << int(QMessageBox::Cancel) << int(QMessageBox::Ok) << int(Answer::kOk);
    const int abortRetry = QMessageBox::Abort | QMessageBox::Retry;
    QTest::newRow("schedule file, aborted") << 1047 << abortRetry << int(QMessageBox::Abort)
                                            << int(QMessageBox::Abort) << int(Answer::kAbort);
    QTest::newRow("schedule file, retried") << 1047 << abortRetry << int(QMessageBox::Abort)
                                            << int(QMessageBox::Retry) << int(Answer::kRetry);
    const int yesNoCancel = yesNo | QMessageBox::Cancel;
    for (const auto& [name, press, answer] :
         {std::tuple{"support message, with package", QMessageBox::Yes, Answer::kYes},
          {"support message, alone", QMessageBox::No, Answer::kNo},
          {"support message, cancelled", QMessageBox::Cancel, Answer::kCancel}}) {
      QTest::newRow(name) << 1049 << yesNoCancel << int(QMessageBox::Yes) << int(press)
                          << int(answer);
    }
  }

  void EachSeverityShowsItsButtons() {
    QFETCH(int, number);
    QFETCH(int, buttons);
    QFETCH(int, preselected);
    QFETCH(int, press);
    QFETCH(int, answer);
    MessageBoxes boxes;
    ErrorCatalogue catalogue(boxes);
    const auto button = static_cast<QMessageBox::StandardButton>(press);
    SeenBox seen;
    AnswerNextBox(button, seen);
    const Answer answered = number == 1054   ? catalogue.Confirm(1054)
                            : number == 1047 ? catalogue.AbortRetry(1047, "ilgsB25.dbf")
                            : number == 1049 ? catalogue.YesNoCancel(1049)
                                             : catalogue.Show(static_cast<uint16_t>(number));
    QCOMPARE(int(seen.buttons), buttons);
    QCOMPARE(int(seen.preselected), preselected);
    QCOMPARE(seen.title.toStdString(), std::string(ErrorCatalogue::Find(number)->title));
    QCOMPARE(int(answered), answer);
  }
};

}  // namespace sonarch

QTEST_MAIN(sonarch::MessageBoxesTest)
#include "message_boxes_test.moc"
