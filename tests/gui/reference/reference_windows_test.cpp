/*
 * Qt Test cases for the reference windows that OpenReferenceWindow creates: browse windows over
 * delivered tables and read-only text viewers. Each test builds a ReferenceRig, which installs the
 * shipped files into the rig's folder, then opens a window and drives it through named child
 * controls or public methods. It checks rows, button states, messages caught by the rig's sink,
 * and the positions file. Record forms are answered by an OnModal callback set up before the
 * InsertRow or ViewRow call that shows the form. The last test opens every window from the frame's
 * menu actions and checks tips, help pages, function-key programs and saved positions.
 */
#include "ui/reference/reference_windows.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>

#include "common/unvoiced_controls.h"
#include "data/catalogue/morse_code_table.h"
#include "data/startup/preserved_settings.h"
#include "data/upgrade/shipped_container.h"
#include "frame/frame_rig.h"
#include "ui/common/browse_window.h"
#include "ui/common/help_window.h"
#include "ui/common/record_form.h"
#include "ui/reference/callsign_prefix_window.h"
#include "ui/reference/text_viewer.h"

namespace sonarch {

using test_support::FrameRig;
using test_support::OnModal;

namespace {

// A frame rig whose data folder holds the delivered files.
struct ReferenceRig : FrameRig {
  // The working directory points at the rig's folder only for the install call, so any relative
  // path it uses resolves there. The previous directory is then restored so the rest of the test
  // runs unchanged.
  ReferenceRig() {
    const QString previous = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(folder.string()));
    installed = InstallShippedFiles(folder, messages);
    QDir::setCurrent(previous);
  }
  // qobject_cast gives nullptr when OpenReferenceWindow returns null, as a viewer does for a
  // missing file, or when the window is of another type, so callers check the result.
  template <typename T>
  T* OpenWindow(ReferenceWindow window) {
    return qobject_cast<T*>(OpenReferenceWindow(window, context, &parent));
  }
  // Set from InstallShippedFiles; only the first test asserts it.
  bool installed = false;
  // Every window opened through OpenWindow gets this widget as its parent, so the windows live as
  // long as the rig.
  QWidget parent;
};

// A helper that returns a pointer cannot use QVERIFY, so a missing object name ends the whole run
// with qFatal.
template <typename T>
T* Control(QWidget* window, const char* name) {
  T* control = window->findChild<T*>(name);
  if (control == nullptr) qFatal("no control %s", name);
  return control;
}

// Goes through Control, so a wrong button name aborts the run instead of returning false.
bool Enabled(QWidget* window, const char* name) {
  return Control<QPushButton>(window, name)->isEnabled();
}

// Gives an empty string when no row is current, so a comparison with a nonempty expected text
// fails instead of dereferencing an empty row.
QString Cell(BrowseWindow* browser, std::string_view field) {
  const auto row = browser->CurrentRow();
  if (!row) return {};
  return QString::fromStdString(browser->browser().Row(*row).Text(field));
}

// The named editor may be single-line or multi-line. Only a cast that succeeds receives the text.
// An unknown name or another widget type is ignored.
void Type(RecordForm& form, const char* name, const QString& text) {
  QWidget* editor = form.findChild<QWidget*>(name);
  if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setText(text);
  if (auto* box = qobject_cast<QPlainTextEdit*>(editor)) box->setPlainText(text);
}

// SONARCH_SCREENSHOTS is pasted as a string literal before "/" and the file name. The folder is
// created first because save fails into a missing directory.
void Screenshot(QWidget* window, const char* file) {
  QDir().mkpath(SONARCH_SCREENSHOTS);
  QVERIFY(window->grab().save(QStringLiteral(SONARCH_SCREENSHOTS "/") + file));
}

}  // namespace

// Each private slot is a separate case run by QTEST_MAIN, and each builds its own rig, so cases
// share no files or windows.
class ReferenceWindowsTest : public QObject {
  Q_OBJECT

 private slots:
  void DeliveredRowsAreProtectedAndAddedRowsAreNot() {
    ReferenceRig rig;
    QVERIFY(rig.installed);
    auto* browser = rig.OpenWindow<BrowseWindow>(ReferenceWindow::kCwAbbreviations);
    QVERIFY(browser != nullptr);
    QCOMPARE(browser->windowTitle(), QStringLiteral("Browse CW Abbreviations"));
    QCOMPARE(Cell(browser, "ABV"), QStringLiteral("30"));
    // The current row on opening is a delivered one, so Change and Delete start disabled.
    QVERIFY(!Enabled(browser, "CHANGE"));
    QVERIFY(!Enabled(browser, "DELETE"));

    // A duplicate differing only in case: message 13, and the form stays open.
    bool stayedOpen = false;
    // Receives what UnvoicedControls reports for the form; the test requires it to stay empty.
    QString silent;
    // The first Submit uses "agn", which clashes with the delivered AGN apart from case. It is
    // refused with "Entry already exists" and the form stays up. The second Submit with QRPP is
    // accepted.
    OnModal<RecordForm>([&](RecordForm& form) {
      QCOMPARE(form.windowTitle(), QStringLiteral("Update the CWABV File"));
      silent = test_support::UnvoicedControls(form);
      QCOMPARE(Control<QLabel>(&form, "STATUS")->text(),
               QStringLiteral("Adding a CW Abbreviation"));
      Type(form, "CWABV:ABV", "agn");
      Type(form, "CWABV:MEANING", "again, in lower case");
      form.Submit();
      // Read between the two submits, so it shows the refused entry did not close the form.
      stayedOpen = form.isVisible();
      Type(form, "CWABV:ABV", "QRPP");
      form.Submit();
    });
    // Shows the form, runs the callback above, and returns once the form has been accepted.
    browser->InsertRow();
    QVERIFY(stayedOpen);
    QVERIFY2(silent.isEmpty(), qPrintable(silent));
    QVERIFY(rig.sink.Saw("Entry already exists"));
    // The accepted row becomes current, which enables Change and Delete.
    QCOMPARE(Cell(browser, "ABV"), QStringLiteral("QRPP"));
    QCOMPARE(Cell(browser, "MEANING"), QStringLiteral("again, in lower case"));
    QVERIFY(Enabled(browser, "CHANGE"));
    QVERIFY(Enabled(browser, "DELETE"));

    // Moving to a delivered row disables them again.
    Control<QLineEdit>(browser, "LOCATOR")->setText("agn");
    // Locating ignores case: "agn" lands on the delivered AGN.
    browser->Locate();
    QCOMPARE(Cell(browser, "ABV"), QStringLiteral("AGN"));
    QVERIFY(!Enabled(browser, "CHANGE"));

    Control<QLineEdit>(browser, "LOCATOR")->setText("qrp");
    // "qrp" lands on the added QRPP row, which is the one deleted next.
    browser->Locate();
    QCOMPARE(Cell(browser, "ABV"), QStringLiteral("QRPP"));
    const size_t rows = browser->browser().RowCount();
    // The count then drops by one, so the confirmation asked here is answered yes.
    browser->DeleteRow();
    QVERIFY(rig.sink.Saw("Confirm Delete"));
    QCOMPARE(browser->browser().RowCount(), rows - 1);

    // The window remembers where it was.
    browser->close();
    // Closing the browser stores its place in the positions file under its object name,
    // BrowseCWAbv.
    IniContents positions;
    QVERIFY(rig.positions.Read(positions).ok());
    QVERIFY(positions.contains("BrowseCWAbv"));
  }

  void PrefixBrowserLocatesByEndPrefixAndLooksUpCallSigns() {
    ReferenceRig rig;
    auto* browser = rig.OpenWindow<CallsignPrefixWindow>(ReferenceWindow::kCallsignPrefixes);
    QVERIFY(browser != nullptr);
    // On the first tab the locator matches stop prefixes: "G" lands on the range that ends at GZZ.
    Control<QLineEdit>(browser, "LOCATOR")->setText("G");
    browser->Locate();
    QCOMPARE(Cell(browser, "STOPPREFIX"), QStringLiteral("GZZ"));
    Control<QLineEdit>(browser, "LOCATOR")->setText("3dn");
    browser->Locate();  // a prefix inside a range lands on that range
    QCOMPARE(Cell(browser, "ALLOCATION"), QStringLiteral("Fiji"));

    // Tab 1 locates by allocation, so "jap" finds Japan.
    Control<QTabBar>(browser, "TABS")->setCurrentIndex(1);
    Control<QLineEdit>(browser, "LOCATOR")->setText("jap");
    browser->Locate();
    QCOMPARE(Cell(browser, "ALLOCATION"), QStringLiteral("Japan"));

    // LookUp writes the country of the range holding the call sign into LOOKUPCOUNTRY.
    browser->LookUp("DL1ABC");
    QCOMPARE(Control<QLabel>(browser, "LOOKUPCOUNTRY")->text(), QStringLiteral("Germany"));
    Control<QTabBar>(browser, "TABS")->setCurrentIndex(0);
    Control<QLineEdit>(browser, "LOCATOR")->setText("DL");
    browser->Locate();
    browser->resize(640, 420);
    browser->show();
    QVERIFY(QTest::qWaitForWindowExposed(browser));
    Screenshot(browser, "callsign_prefixes_lookup.png");

    // The operator's finer range is what the lookup finds from now on.
    OnModal<RecordForm>([](RecordForm& form) {
      Type(form, "CALLPRE:STARTPREFIX", "DL0");
      Type(form, "CALLPRE:STOPPREFIX", "DL9");
      Type(form, "CALLPRE:ALLOCATION", "Germany - DL");
      form.Submit();
    });
    browser->InsertRow();
    browser->LookUp("DL1ABC");
    QCOMPARE(Control<QLabel>(browser, "LOOKUPCOUNTRY")->text(), QStringLiteral("Germany - DL"));
  }

  void MorseCodeListsBlankCharactersOnlyByCharacter() {
    ReferenceRig rig;
    auto* browser = rig.OpenWindow<BrowseWindow>(ReferenceWindow::kMorseCode);
    QVERIFY(browser != nullptr);
    // Scans every row in the current order, whatever is current, to see whether a character is
    // listed at all.
    const auto listed = [browser](const char* character) {
      for (size_t i = 0; i < browser->browser().RowCount(); ++i)
        if (browser->browser().Row(i).Text("CHARACTER") == character) return true;
      return false;
    };
    QVERIFY(listed(" "));
    auto* list = Control<QTableView>(browser, "LIST");
    // A key press on the list moves to the row of that character.
    QTest::keyClick(list, Qt::Key_Q);
    QCOMPARE(Cell(browser, "CHARACTER"), QStringLiteral("Q"));

    // Tab 1 orders by Morse code. The blank character is then absent, yet the current row stays on
    // Q.
    Control<QTabBar>(browser, "TABS")->setCurrentIndex(1);
    QVERIFY(!listed(" "));
    QCOMPARE(Cell(browser, "CHARACTER"), QStringLiteral("Q"));  // the same row, in its new place
    // In this order a key press matches the code, so "." lands on the row whose code is a single
    // dot.
    QTest::keyClick(list, Qt::Key_Period);
    QCOMPARE(Cell(browser, "MORSECODE"), QStringLiteral("."));
  }

  // A row added here is in the table the decoder and keyer read.
  void AnAddedMorseRowReachesTheTable() {
    ReferenceRig rig;
    auto* browser = rig.OpenWindow<BrowseWindow>(ReferenceWindow::kMorseCode);
    QVERIFY(browser != nullptr);
    OnModal<RecordForm>([](RecordForm& form) {
      QCOMPARE(form.windowTitle(), QStringLiteral("Update Morse Code Item"));
      Type(form, "CODE:CHARACTER", QStringLiteral("Ä"));
      auto* code = Control<QLineEdit>(&form, "CODE:MORSECODE");
      QTest::keyClicks(code, ".x-.-");  // only dots and dashes are taken
      QCOMPARE(code->text(), QStringLiteral(".-.-"));
      form.Submit();
    });
    browser->InsertRow();
    QCOMPARE(Cell(browser, "CHARACTER"), QStringLiteral("Ä"));
    browser->close();

    std::vector<CodeRecord> rows;
    // The table file is read back on its own, without the window. userRecord 1 marks the row the
    // operator added.
    QVERIFY(ReadMorseCodeTable((rig.folder / kMorseCodeFile).string(), rig.messages, rows).ok());
    bool found = false;
    for (const CodeRecord& row : rows)
      found = found || (row.character == "Ä" && row.morseCode == ".-.-" && row.userRecord == 1);
    QVERIFY(found);
  }

  void ViewShowsTheWholeMeaningAndSavesNothing() {
    ReferenceRig rig;
    auto* browser = rig.OpenWindow<BrowseWindow>(ReferenceWindow::kQSignals);
    QVERIFY(browser != nullptr);
    Control<QLineEdit>(browser, "LOCATOR")->setText("qth");
    browser->Locate();
    const QString meaning = Cell(browser, "MEANING");
    // ViewRow opens a read-only form. Submit after an edit leaves it open; reject closes it, and
    // the row's meaning is unchanged.
    OnModal<RecordForm>([&meaning](RecordForm& form) {
      QCOMPARE(Control<QLabel>(&form, "STATUS")->text(), QStringLiteral("Viewing a Q Signal"));
      auto* box = Control<QPlainTextEdit>(&form, "QSIG:MEANING");
      QCOMPARE(box->toPlainText(), meaning);
      QVERIFY(!box->isEnabled());
      QVERIFY(!Control<QLineEdit>(&form, "QSIG:QSIG")->isEnabled());
      QVERIFY(Control<QPushButton>(&form, "OK")->isHidden());
      QVERIFY(!Control<QPushButton>(&form, "CANCEL")->icon().isNull());
      box->setPlainText("changed");
      form.Submit();
      QVERIFY(form.isVisible());
      form.reject();
    });
    browser->ViewRow();
    QCOMPARE(Cell(browser, "MEANING"), meaning);
  }

  void ViewersReadTheirTextOrDoNotOpen() {
    ReferenceRig rig;
    // Without its text file the RST viewer does not open, and a "No File Error!" message is shown.
    QFile::remove(QString::fromStdString((rig.folder / "RST System.txt").string()));
    QVERIFY(rig.OpenWindow<TextViewer>(ReferenceWindow::kRst) == nullptr);
    QVERIFY(rig.sink.Saw("No File Error!"));

    // An empty QN file still opens a viewer with no lines. FindText fails, and a move on the empty
    // list must not fail.
    QFile empty(QString::fromStdString((rig.folder / "QN Signals.txt").string()));
    QVERIFY(empty.open(QIODevice::WriteOnly | QIODevice::Truncate));
    empty.close();
    auto* qn = rig.OpenWindow<TextViewer>(ReferenceWindow::kQnSignals);
    QVERIFY(qn != nullptr);
    QCOMPARE(qn->windowTitle(), QStringLiteral("QN Signals"));
    QCOMPARE(Control<QListWidget>(qn, "LIST")->count(), 0);
    QVERIFY(!qn->FindText("QNI"));
    qn->Move(Control<QAction>(qn, "MOVEBOTTOM"));  // nothing to move over
  }

  void ViewerFindsMovesAndPrints() {
    ReferenceRig rig;
    auto* prosigns = rig.OpenWindow<TextViewer>(ReferenceWindow::kProsigns);
    QVERIFY(prosigns != nullptr);
    // The prosigns viewer has no FIND action.
    QVERIFY(prosigns->findChild<QAction*>("FIND") == nullptr);  // only the QN viewer finds
    auto* qn = rig.OpenWindow<TextViewer>(ReferenceWindow::kQnSignals);
    QVERIFY(qn != nullptr);
    qn->resize(500, 200);
    qn->show();
    QVERIFY(QTest::qWaitForWindowExposed(qn));
    auto* list = Control<QListWidget>(qn, "LIST");
    // FindText ignores case: "qnz" selects the line that starts with QNZ.
    QVERIFY(qn->FindText("qnz"));
    QVERIFY(list->currentItem()->text().startsWith("QNZ"));
    qn->Move(Control<QAction>(qn, "MOVETOP"));
    // CurrentLine counts from zero.
    QCOMPARE(qn->CurrentLine(), 0);
    qn->Move(Control<QAction>(qn, "MOVEPAGEDOWN"));
    QVERIFY(qn->CurrentLine() > 0);
    qn->Move(Control<QAction>(qn, "MOVEBOTTOM"));
    QCOMPARE(qn->CurrentLine(), list->count() - 1);
    qn->GotoLine(5);
    QCOMPARE(qn->CurrentLine(), 4);

    const QString pdf = QString::fromStdString((rig.folder / "qn.pdf").string());
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    qn->PrintLines(printer, 3, 10);
    QVERIFY(QFileInfo(pdf).size() > 0);

    auto* rst = rig.OpenWindow<TextViewer>(ReferenceWindow::kRst);
    QVERIFY(rst != nullptr);
    QCOMPARE(rst->windowTitle(), QStringLiteral("The RST System"));
    rst->resize(640, 720);
    rst->show();
    QVERIFY(QTest::qWaitForWindowExposed(rst));
    Screenshot(rst, "rst_system.png");
    // Opening it again brings the same window forward.
    QCOMPARE(rig.OpenWindow<TextViewer>(ReferenceWindow::kRst), rst);
  }

  void FrameOpensEveryReferenceWindow() {
    ReferenceRig rig;
    // Opens the frame itself; the windows below are its children, found by object name.
    QVERIFY(rig.Open());
    for (const char* action : {"QSIGNALS", "QNSIGNALS", "CWPROSIGNS", "CWABBREVIATIONS",
                               "CALLSIGNPREFIXES", "RST", "MORSECODETABLE"}) {
      rig.Find<QAction>(action)->trigger();
    }
    for (const char* window : {"BrowseQSignals", "QN", "Prosigns", "BrowseCWAbv", "BrowseCallsigns",
                               "RST", "BrowseMorseCode"}) {
      QWidget* open = rig.frame->findChild<QWidget*>(window);
      QVERIFY2(open != nullptr && open->isVisible(), window);
    }
    // No message was shown while the seven windows opened.
    QVERIFY(rig.sink.titles.empty());
    // Every control's tip is also its accessible name.
    for (const char* window : {"BrowseQSignals", "QN", "BrowseCallsigns", "BrowseMorseCode"}) {
      for (QWidget* control : rig.frame->findChild<QWidget*>(window)->findChildren<QWidget*>()) {
        // Our controls carry their field name in capitals; Qt's inner parts do not.
        const QString name = control->objectName();
        if (name.isEmpty() || name != name.toUpper()) continue;
        // Only buttons, line edits, item views and tab bars are checked.
        if (!qobject_cast<QAbstractButton*>(control) && !qobject_cast<QLineEdit*>(control) &&
            !qobject_cast<QAbstractItemView*>(control) && !qobject_cast<QTabBar*>(control)) {
          continue;
        }
        QVERIFY2(!control->toolTip().isEmpty(), qPrintable(control->objectName()));
        QCOMPARE(control->accessibleName(), control->toolTip());
      }
    }
    // F1 in each window opens its own help page.
    for (const auto& [window, page] : {std::pair{"BrowseQSignals", "browse_q_signals"},
                                       {"QN", "qn_signals"},
                                       {"Prosigns", "cw_prosigns"},
                                       {"BrowseCWAbv", "browse_cw_abbreviations"},
                                       {"BrowseCallsigns", "browse_callsign_prefixes"},
                                       {"RST", "the_rst_system"},
                                       {"BrowseMorseCode", "morse_code_assignments"}}) {
      // F1 goes to each window's LIST. The HelpWindow is found among the top-level widgets, and
      // the last one found is kept.
      QTest::keyClick(rig.frame->findChild<QWidget*>(window)->findChild<QWidget*>("LIST"),
                      Qt::Key_F1);
      HelpWindow* help = nullptr;
      for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<HelpWindow*>(top)) help = found;
      QVERIFY(help != nullptr);
      // The page must be the one expected and must also exist as a Qt resource.
      const QString expected = QStringLiteral(":/help/%1.html").arg(page);
      QCOMPARE(help->CurrentPage(), expected);
      QVERIFY2(QFile::exists(expected), page);
    }
    // Ctrl+F2 ... Ctrl+F10 run the operator's programs from here too.
    const QString script = QString::fromStdString((rig.folder / "program.sh").string());
    QFile program(script);
    QVERIFY(program.open(QIODevice::WriteOnly));
    program.write("#!/bin/sh\ntouch ran\n");
    program.close();
    program.setPermissions(program.permissions() | QFileDevice::ExeOwner);
    // Program slot 3 is what Ctrl+F3 runs from the CW abbreviations list.
    QVERIFY(rig.settings.Set(FunctionKeySetting(3).program, script.toStdString()).ok());
    QTest::keyClick(rig.frame->findChild<QWidget*>("BrowseCWAbv")->findChild<QWidget*>("LIST"),
                    Qt::Key_F3, Qt::ControlModifier);
    // QTRY_VERIFY polls, because the program runs on its own and may finish after the key press
    // returns.
    QTRY_VERIFY(QFile::exists(QString::fromStdString((rig.folder / "ran").string())));

    // Closing the frame closes its child windows, and each writes its place to the positions file.
    rig.frame->close();  // closes them, and each remembers its place
    IniContents positions;
    QVERIFY(rig.positions.Read(positions).ok());
    for (const char* window : {"BrowseQSignals", "QN", "Prosigns", "RST", "BrowseMorseCode"}) {
      QVERIFY2(positions.contains(window), window);
    }
  }
};

}  // namespace sonarch

QTEST_MAIN(sonarch::ReferenceWindowsTest)
#include "reference_windows_test.moc"
