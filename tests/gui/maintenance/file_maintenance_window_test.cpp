/*
 * Exercises the file maintenance window through a FrameRig opened in its own data folder, with
 * three real table files built beforehand. MakeTable fills each file with kMade records, commits,
 * then deletes every row past kKept through plain SQL, so each file holds free pages for Pack to
 * reclaim. RunRepair fires the frame's FILEREPAIR action with a polling timer running. Once the
 * modal FileMaintenanceWindow is active, the timer hands it to the test body and then presses DONE
 * so the action can return. Rows are found by their label in column 1 and tagged by real mouse
 * clicks; the tests read column 0 as the tag mark, column 2 as the record count and column 3 as
 * the path.
 */
#include "ui/maintenance/file_maintenance_window.h"

#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <map>

#include "common/unvoiced_controls.h"
#include "data/catalogue/sqlite_statement.h"
#include "data/catalogue/table_catalogue.h"
#include "data/upgrade/table_file.h"
#include "frame/frame_rig.h"
#include "ui/diagnostics/diagnostics_window.h"

namespace sonarch {

using test_support::FrameRig;
namespace fs = std::filesystem;

namespace {

// 600 records go in and 100 remain. Every operation below must end with a count of kKept, and the
// 500 deleted rows are what leave free pages in the file.
constexpr int kMade = 600;
constexpr int kKept = 100;

// A table file of the current layout holding kKept records, with the room
// of kMade - kKept deleted ones that a pack gives back.
fs::path MakeTable(const fs::path& folder, std::string_view prefix, ErrorCatalogue& messages) {
  // The catalogue entry gives the table's SQL name, its default file name and its field list; the
  // listing later shows exactly this folder/default-name path.
  const TableDef& def = CatalogueTable(prefix);
  const fs::path file = folder / std::string(def.defaultFile);
  DataTable table(def, messages);
  table.SetFileName(file.string());
  // Any failed step returns an empty path, so a test fails at its first use of the file rather
  // than here.
  if (!table.OpenOrCreate() || !table.Begin()) return {};
  const std::string first(def.fields[0].name);
  // The first field gets the index as text. The second gets 90 'm' characters when it is MEANING
  // and the same key otherwise, so Code's MORSECODE equals the key, which the later check for '42'
  // relies on.
  const std::string meaning = def.fields[1].name == "MEANING" ? "MEANING" : "MORSECODE";
  for (int i = 0; i < kMade; ++i) {
    table.Prime();
    const std::string key = std::to_string(i);
    table.Buffer().Set(first, key);
    table.Buffer().Set(meaning, meaning == "MEANING" ? std::string(90, 'm') : key);
    if (!table.Insert()) return {};
  }
  // Committed before a second connection opens the file, so the DELETE sees all kMade rows.
  if (!table.Commit()) return {};
  const Database db = OpenDatabase(file);
  // Rows inserted into a new table take rowids 1..kMade in order, so rowid > kKept keeps keys 0 to
  // 99; key "42" sits at rowid 43 and survives.
  if (!ExecSql(db.get(), "DELETE FROM " + std::string(def.name) + " WHERE rowid > " +
                             std::to_string(kKept))) {
    return {};
  }
  return file;
}

// Runs one query and returns the first column of its first row, or -1 when no row comes back, a
// value no expected count equals.
int64_t Scalar(const fs::path& file, const std::string& sql) {
  const Database db = OpenDatabase(file);
  SqliteStatement statement(db.get(), sql);
  return statement.Step() == SQLITE_ROW ? statement.Integer(0) : -1;
}

int64_t Records(const fs::path& file, std::string_view prefix) {
  return Scalar(file, "SELECT COUNT(*) FROM " + std::string(CatalogueTable(prefix).name));
}

// A file rewritten under the same name gets a new inode number, so comparing inodes shows which
// files were replaced; 0 when stat fails.
ino_t Inode(const fs::path& file) {
  struct stat status {};
  return ::stat(file.c_str(), &status) == 0 ? status.st_ino : 0;
}

template <typename T>
T* Child(QWidget& window, const char* name) {
  return window.findChild<T*>(QString::fromUtf8(name));
}

// Linear scan of the top-level rows by the label in column 1; nullptr when no row has it, which
// the tests use to check that a file is not listed.
QTreeWidgetItem* ListRow(QWidget& window, const QString& label) {
  auto* list = Child<QTreeWidget>(window, "FILES");
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    if (list->topLevelItem(i)->text(1) == label) return list->topLevelItem(i);
  }
  return nullptr;
}

// Clicks the centre of the row's rectangle in the list viewport, so tagging goes through the
// window's own mouse handling; each click toggles that row's tag.
void Click(QWidget& window, const QString& label) {
  auto* list = Child<QTreeWidget>(window, "FILES");
  const QRect place = list->visualItemRect(ListRow(window, label));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place.center());
}

// click() emits the button's signals at once, and the tests read the outcome straight after a
// Press.
void Press(QWidget& window, const char* button) {
  Child<QPushButton>(window, button)->click();
}

// The tables of the tests, in the folder the frame works in.
struct Files {
  // Members are built in declaration order, one file per catalogue table, all in the rig's folder.
  explicit Files(FrameRig& rig)
      : code(MakeTable(rig.folder, "CODE", rig.messages)),
        signals_(MakeTable(rig.folder, "QSIG", rig.messages)),
        abbreviations(MakeTable(rig.folder, "CWABV", rig.messages)) {}
  fs::path code;
  fs::path signals_;
  fs::path abbreviations;
};

// The frame works in its data folder, as the program does.
bool Open(FrameRig& rig) {
  // The current folder is set first, and && skips opening the rig if that fails.
  return QDir::setCurrent(QString::fromStdString(rig.folder.string())) && rig.Open();
}

// Runs File Repair from the frame; `act` works the maintenance window while
// it is open. Whether the window opened.
bool RunRepair(FrameRig& rig, const std::function<void(FileMaintenanceWindow&)>& act) {
  bool opened = false;
  QTimer watch;  // ends with the repair, whether a window opened or not
  // Polls until the active modal widget is the maintenance window; ticks with no modal widget, or
  // some other one, are passed over.
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* window = qobject_cast<FileMaintenanceWindow*>(QApplication::activeModalWidget());
    if (window == nullptr) return;
    // Stopped before act runs, so no later tick re-enters act while act or DONE spins the event
    // loop.
    watch.stop();
    opened = true;
    act(*window);
    // DONE closes the window, which lets the trigger below return.
    Press(*window, "DONE");
  });
  // Started before the trigger because trigger does not return until the repair ends, so the timer
  // must already be running to fire inside that run.
  watch.start(10);
  rig.Find<QAction>("FILEREPAIR")->trigger();
  // False when the repair ended without the window ever becoming the active modal widget, as with
  // /Upgrade when every check passes.
  return opened;
}

}  // namespace

class FileMaintenanceWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void ListsEachTableWithItsRecordsAndDiskName() {
    FrameRig rig_;
    QVERIFY(Open(rig_));
    const Files files(rig_);
    bool frameDisabled = false;
    // The opening check names each file as it comes to it.
    QStringList checked;
    // An interval of 0 samples on every pass of the event loop, catching each label the patience
    // window shows; a text equal to the last one recorded is not added again, so each file appears
    // once.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&checked] {
      for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() != "PleaseBePatient" || !top->isVisible()) continue;
        QCOMPARE(top->windowTitle(), QString("Please be patient..."));
        const QString text = top->findChild<QLabel*>("Checking")->text();
        if (checked.isEmpty() || checked.back() != text) checked << text;
      }
    });
    watch.start(0);
    QVERIFY(RunRepair(rig_, [&](FileMaintenanceWindow& window) {
      watch.stop();
      // The opening check works in this order, which differs from the list order checked below.
      QCOMPARE(checked, (QStringList{"Checking CW Abbreviations.rai", "Checking Morse Code.ram",
                                     "Checking CW Q Signals.rai"}));
      // Read while the window is open: the frame must be disabled now and enabled again once
      // RunRepair returns.
      frameDisabled = !rig_.frame->isEnabled();
      QCOMPARE(window.windowTitle(), QString("File Maintenance"));
      QVERIFY(window.font().bold());
      const std::map<QString, fs::path> expected{
          {"Code", files.code}, {"QSig", files.signals_}, {"CWAbv", files.abbreviations}};
      for (const auto& [label, file] : expected) {
        QTreeWidgetItem* row = ListRow(window, label);
        QVERIFY2(row != nullptr, qPrintable(label));
        QCOMPARE(row->text(0), QString());
        QCOMPARE(row->text(2), QString::number(kKept));
        QCOMPARE(row->text(3), QString::fromStdString(file.string()));
      }
      // In list order; only files that exist are listed: no logbook, no band plan here.
      auto* list = Child<QTreeWidget>(window, "FILES");
      QStringList labels;
      for (int i = 0; i < list->topLevelItemCount(); ++i) labels << list->topLevelItem(i)->text(1);
      QCOMPARE(labels, (QStringList{"CWAbv", "Code", "QSig"}));
      QVERIFY(ListRow(window, "LogBook") == nullptr);
      QVERIFY(ListRow(window, "BandPlan") == nullptr);
      // Every push button needs an accessible name; a failure names the button that lacks one.
      for (QPushButton* button : window.findChildren<QPushButton*>())
        QVERIFY2(!button->accessibleName().isEmpty(), qPrintable(button->objectName()));

      // Two clicks tag two rows, and Code's mark column becomes "*".
      Click(window, "Code");
      Click(window, "QSig");
      QCOMPARE(ListRow(window, "Code")->text(0), QString("*"));
      QDir().mkpath(SONARCH_SCREENSHOTS);
      QVERIFY(window.grab().save(SONARCH_SCREENSHOTS "/file_maintenance.png"));
    }));
    QVERIFY(frameDisabled);
    QVERIFY(rig_.frame->isEnabled());
    // The rig's message sink must have recorded a "Warning!" message during the run.
    QVERIFY(rig_.sink.Saw("Warning!"));
  }

  // Pack gives back the room of deleted records, Refresh writes a new file
  // and Build Keys rebuilds the indexes: on the tagged files only, every
  // record kept.
  void OperationsWorkOnExactlyTheTaggedFiles() {
    FrameRig rig_;
    QVERIFY(Open(rig_));
    const Files files(rig_);
    // Confirms the deletions left free pages; otherwise a zero count after Pack would prove
    // nothing.
    QVERIFY(Scalar(files.code, "PRAGMA freelist_count") > 0);
    // Inodes are taken before the window opens, so after Refresh the test can tell which file was
    // rewritten.
    const ino_t untouched = Inode(files.abbreviations);
    const ino_t code = Inode(files.code);
    QVERIFY(RunRepair(rig_, [&](FileMaintenanceWindow& window) {
      Click(window, "Code");
      Click(window, "QSig");
      Press(window, "PACK");
      QCOMPARE(Child<QLabel>(window, "Action")->text(), QString("Packing File"));
      // After Pack the status labels show the last file worked on, with none left; this shows QSig
      // is packed after Code.
      QCOMPARE(Child<QLabel>(window, "FilesLeft")->text(), QString("0"));
      QCOMPARE(Child<QLabel>(window, "CurrentFile")->text(),
               QString::fromStdString(files.signals_.string()));
      QVERIFY(!Child<QWidget>(window, "MaintenanceProgress")->isVisible());
      for (const fs::path& file : {files.code, files.signals_})
        QCOMPARE(Scalar(file, "PRAGMA freelist_count"), 0);
      // The untagged CWAbv file keeps its free pages, so Pack touched only tagged files.
      QVERIFY(Scalar(files.abbreviations, "PRAGMA freelist_count") > 0);

      Press(window, "BUILD");
      QCOMPARE(Child<QLabel>(window, "Action")->text(), QString("Building File"));
      Press(window, "REFRESH");
      QCOMPARE(Child<QLabel>(window, "Action")->text(), QString("Refreshing File"));
      // Refresh gave Code a new inode, while untagged CWAbv kept its own.
      QVERIFY(Inode(files.code) != code);
      QCOMPARE(Inode(files.abbreviations), untouched);
      // Each of these buttons sets its own Action text and leaves QSig's count at kKept.
      for (const auto& [button, action] : {std::pair{"FIX", "Repairing File"},
                                           {"UPGRADE", "Upgrading file"},
                                           {"INFO", "Getting File Info."}}) {
        Press(window, button);
        QCOMPARE(Child<QLabel>(window, "Action")->text(), QString(action));
        QCOMPARE(ListRow(window, "QSig")->text(2), QString::number(kKept));
      }
      QCOMPARE(ListRow(window, "Code")->text(2), QString::number(kKept));
    }));
    QCOMPARE(Records(files.code, "CODE"), kKept);
    QCOMPARE(Records(files.signals_, "QSIG"), kKept);
    QCOMPARE(Records(files.abbreviations, "CWABV"), kKept);
    // Key '42' must still be present exactly once after every operation.
    QCOMPARE(Scalar(files.code, "SELECT COUNT(*) FROM Code WHERE MORSECODE = '42'"), 1);
    QVERIFY(!rig_.sink.Saw("File Upgrade"));
  }

  // A crash in the middle of a change leaves the file with a hot journal:
  // Unlock rolls it back, and the records are as they were committed.
  void UnlockFreesALeftOverLock() {
    FrameRig rig_;
    QVERIFY(Open(rig_));
    const Files files(rig_);
    const fs::path journal = files.code.string() + "-journal";
    QVERIFY(RunRepair(rig_, [&](FileMaintenanceWindow& window) {
      {
        // Kept in its own scope so the writer's connection closes before the files are moved.
        const Database writer = OpenDatabase(files.code);
        // cache_size = 1 makes SQLite write changed pages to the database file before commit, so
        // the file and its rollback journal, copied mid-transaction, form the state a crash would
        // leave.
        QVERIFY(ExecSql(writer.get(), "PRAGMA cache_size = 1; BEGIN; DELETE FROM Code"));
        fs::copy_file(files.code, rig_.folder / "crashed");
        fs::copy_file(journal, rig_.folder / "crashed-journal");
        // The rollback restores the live file, while the copies keep the half-done state.
        QVERIFY(ExecSql(writer.get(), "ROLLBACK"));
      }
      // Puts the copies in place: a database with the deletion partly written, plus its hot
      // journal.
      fs::rename(rig_.folder / "crashed", files.code);
      fs::rename(rig_.folder / "crashed-journal", journal);
      QVERIFY(fs::file_size(journal) > 0);
      Click(window, "Code");
      Press(window, "UNLOCK");
      QCOMPARE(Child<QLabel>(window, "Action")->text(), QString("Unlocking File"));
      // Unlock rolled the journal back and removed it, and the count is back to kKept.
      QVERIFY(!fs::exists(journal));
      QCOMPARE(ListRow(window, "Code")->text(2), QString::number(kKept));
    }));
    QCOMPARE(Records(files.code, "CODE"), kKept);
  }

  void UntagAllClearsEveryTag() {
    FrameRig rig_;
    QVERIFY(Open(rig_));
    const Files files(rig_);
    const ino_t code = Inode(files.code);
    QVERIFY(RunRepair(rig_, [&](FileMaintenanceWindow& window) {
      Click(window, "Code");
      Click(window, "CWAbv");
      Click(window, "CWAbv");  // a second click takes the tag off again
      QCOMPARE(ListRow(window, "CWAbv")->text(0), QString());
      Click(window, "QSig");
      // Clears the tags still set on Code and QSig.
      Press(window, "UNTAGALL");
      for (const char* label : {"Code", "QSig", "CWAbv"})
        QCOMPARE(ListRow(window, label)->text(0), QString());
      Press(window, "REFRESH");
      // With nothing tagged, Refresh sets no Action text, and the unchanged Code inode below shows
      // no file was rewritten.
      QCOMPARE(Child<QLabel>(window, "Action")->text(), QString());
    }));
    QCOMPARE(Inode(files.code), code);
  }

  // With "/Upgrade" the check alone runs when every file passes; a failed
  // check opens the window. "/Upgrade=name" checks that file only.
  void UpgradeSwitchOpensTheWindowOnlyWhenACheckFails() {
    FrameRig rig_;
    QVERIFY(Open(rig_));
    const Files files(rig_);
    // Automatic repair is off, so only the check and the window decide what happens.
    rig_.upgradeServices.autoRepair = false;
    rig_.upgradeServices.commandLine = CommandLine({"/Upgrade"});
    // Every file passes, so no window opens and the frame is enabled again.
    QVERIFY(!RunRepair(rig_, [](FileMaintenanceWindow&) {}));
    QVERIFY(rig_.frame->isEnabled());

    // Overwriting QSig with plain text makes its check fail.
    std::ofstream(files.signals_, std::ios::trunc) << "not a table file at all";
    QVERIFY(RunRepair(rig_, [](FileMaintenanceWindow& window) {
      QCOMPARE(ListRow(window, "QSig")->text(2), QString());  // unreadable: no count
    }));
    // Only the Code file is named; it passes, so no window opens even though QSig is broken.
    rig_.upgradeServices.commandLine = CommandLine({"/Upgrade=" + files.code.filename().string()});
    QVERIFY(!RunRepair(rig_, [](FileMaintenanceWindow&) {}));
    // The switch name and the file name differ in letter case from the files, yet QSig is still
    // picked, so both match without regard to case.
    rig_.upgradeServices.commandLine = CommandLine({"/upgrade=CW Q SIGNALS.rai"});
    QVERIFY(RunRepair(rig_, [](FileMaintenanceWindow&) {}));
    // Without the switch the window opens whatever the check found.
    rig_.upgradeServices.commandLine = CommandLine();
    QVERIFY(RunRepair(rig_, [](FileMaintenanceWindow&) {}));
  }

  void LongFileNamesAreCutWhileChecking() {
    QCOMPARE(CheckingText("Morse Code.ram"), std::string("Checking Morse Code.ram"));
    const std::string fifty(50, 'n');
    QCOMPARE(CheckingText(fifty), "Checking " + fifty);
    // 50 characters are shown whole; at 51 the name is cut to 47 characters and "..." is added, 50
    // in all.
    QCOMPARE(CheckingText(fifty + "x"), "Checking " + std::string(47, 'n') + "...");
  }

  // The frame is locked while maintenance runs: the report must open over
  // the maintenance window, where the operator can use it.
  void DiagnosticsOpenOverTheMaintenanceWindow() {
    FrameRig rig_;
    QVERIFY(Open(rig_));
    const Files files(rig_);
    bool usable = false;
    QString silent;
    QTimer answer;
    // Runs inside the report's modal run, notes whether the report is visible and enabled and what
    // UnvoicedControls returns, then closes it so the press below can finish.
    QObject::connect(&answer, &QTimer::timeout, [&] {
      auto* report = qobject_cast<DiagnosticsWindow*>(QApplication::activeModalWidget());
      if (report == nullptr) return;
      answer.stop();
      usable = report->isVisible() && report->isEnabled();
      silent = test_support::UnvoicedControls(*report);
      report->close();
    });
    QVERIFY(RunRepair(rig_, [&answer](FileMaintenanceWindow& window) {
      // Started only inside act, so it fires while the report opened from the maintenance window
      // is running.
      answer.start(10);
      Press(window, "DIAGNOSTICS");
    }));
    QVERIFY(usable);
    QVERIFY2(silent.isEmpty(), qPrintable(silent));
  }
};

}  // namespace sonarch

QTEST_MAIN(sonarch::FileMaintenanceWindowTest)
#include "file_maintenance_window_test.moc"
