/*
 * Qt Test cases for ScheduleWindow, a browser over the schedule file named in kIlgDataFileSetting.
 * ScheduleRig replaces the desktop's schedule, import and query-name dialogs with queues of
 * answers, and records web addresses instead of opening them. Each test fills the queues, calls
 * Open or a window method, then checks the file name, title, rows, stored setting and messages. An
 * empty queue answers with an empty string, which the window takes as a cancelled dialog. The
 * cases cover falling back to the empty default file, names that differ only in case, Retry on
 * unreadable files, columns and sorting, queries, the web page button, CSV import and opening from
 * the reference menu.
 */
#include "ui/reference/schedule_window.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <deque>
#include <fstream>

#include "common/unvoiced_controls.h"
#include "data/startup/preserved_settings.h"
#include "frame/frame_rig.h"
#include "support/schedule_rows.h"
#include "ui/reference/query_form.h"
#include "ui/reference/reference_windows.h"

namespace sonarch {

using test_support::FrameRig;
using test_support::ScheduleRow;
using test_support::WriteSchedule;

namespace {

// Title of the message shown when a chosen schedule cannot be opened; tests compare sink titles
// with it.
constexpr const char* kOpenError = "Error opening ILGRadio Data file";

// Four rows out of frequency order (9410, 5905, 6005, 15400), with one station in lower case.
// Sorting by frequency and by name therefore both visibly reorder them.
std::vector<ScheduleRow> SmallSchedule() {
  return {
      {9410, {{"STATIONNAME", "bbc"}, {"PROGRAMNAME", "Sports"}, {"PROGRAMTYPE", "S"}}},
      {5905, {{"STATIONNAME", "Radio Nord"}, {"PROGRAMNAME", "World News"}, {"PROGRAMTYPE", "N"}}},
      {6005,
       {{"STATIONNAME", "BBC World Service"},
        {"PROGRAMNAME", "Newsday"},
        {"PROGRAMTYPE", "N"},
        {"TXLOCATION", "Woofferton"},
        {"LANGUAGE", "English"}}},
      {15400, {{"STATIONNAME", "Adventist World"}, {"PROGRAMNAME", "Hymns"}, {"PROGRAMTYPE", "M"}}},
  };
}

// A frame rig whose settings know the schedule file, and a desktop that
// answers from queues and launches nothing.
struct ScheduleRig : FrameRig {
  // The frame registers the settings itself when it is opened.
  explicit ScheduleRig(bool withoutFrame = true) {
    // A rig made for the frame skips registration, so registered stays false there.
    registered = withoutFrame && RegisterPreservedSettings(settings).ok();
    // Each dialog hook takes the next queued answer, or an empty string once its queue is used up.
    desktop.chooseSchedule = [this](QWidget*, const QString&) { return Next(schedules); };
    desktop.chooseImport = [this](QWidget*, const QString&) { return Next(imports); };
    desktop.askQueryName = [this](QWidget*) { return Next(names); };
    // Addresses are only collected, so tests can count and compare them.
    desktop.openAddress = [this](const QUrl& address) { opened.push_back(address); };
  }
  // Returns null when the window gives up, for example after the file dialog is cancelled.
  ScheduleWindow* Open() { return ScheduleWindow::Open(context, &parent, desktop); }
  QString Path(const char* name) const { return QString::fromStdString((folder / name).string()); }
  bool Write(const char* name, const std::vector<ScheduleRow>& rows = SmallSchedule()) const {
    return WriteSchedule(folder / name, rows);
  }
  // Writes raw text, used to make a .dbf file that is not a real schedule.
  void WriteText(const char* name, const char* text) const { std::ofstream(folder / name) << text; }
  // Reads the setting as the window left it, so tests see what the window stored.
  std::string Setting() const { return settings.Get(kIlgDataFileSetting); }

  // An empty queue yields an empty QString, the same answer a cancelled dialog gives.
  static QString Next(std::deque<QString>& answers) {
    if (answers.empty()) return {};
    QString answer = answers.front();
    answers.pop_front();
    return answer;
  }

  bool registered = false;
  ScheduleDesktop desktop;
  std::deque<QString> schedules;
  std::deque<QString> imports;
  std::deque<QString> names;
  std::vector<QUrl> opened;
  QWidget parent;
};

// The list's column `heading`, top to bottom, as shown.
QStringList Cells(ScheduleWindow* window, const QString& heading) {
  QAbstractItemModel* model = window->list().model();
  int column = 0;
  while (model->headerData(column, Qt::Horizontal).toString() != heading) ++column;
  QStringList cells;
  for (int row = 0; row < model->rowCount(); ++row) {
    cells << model->index(row, column).data().toString();
  }
  return cells;
}

template <typename T>
T* Control(QWidget* window, const char* name) {
  T* control = window->findChild<T*>(name);
  if (control == nullptr) qFatal("no control %s", name);
  return control;
}

}  // namespace

class ScheduleWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // The schedule files used here are named with an ilgs prefix. Each setting falls back to a
  // freshly created ilgsdEmpty.dbf: radio.dbf lacks the prefix, ilgsMissing.dbf does not exist,
  // the .txt file has the wrong extension, and the last setting is empty. The setting is then
  // rewritten and no message is shown.
  void ASettingWithoutAUsableFileOpensTheEmptyFile() {
    for (const char* setting : {"radio.dbf", "ilgsMissing.dbf", "ilgsNotDbase.txt", ""}) {
      ScheduleRig rig;
      QVERIFY(rig.registered);
      QVERIFY(rig.Write("radio.dbf"));  // a schedule, but not by its name
      QVERIFY(rig.Write("ilgsNotDbase.dbf"));
      QVERIFY(QFile::rename(rig.Path("ilgsNotDbase.dbf"), rig.Path("ilgsNotDbase.txt")));
      QVERIFY(rig.settings.Set(kIlgDataFileSetting, std::string(setting)).ok());
      // Removed so the test sees the default file being created.
      QFile::remove(rig.Path("ilgsdEmpty.dbf"));
      ScheduleWindow* window = rig.Open();
      QVERIFY2(window != nullptr, setting);
      QCOMPARE(window->FileName(), std::filesystem::path("ilgsdEmpty.dbf"));
      QVERIFY(QFile::exists(rig.Path("ilgsdEmpty.dbf")));
      QCOMPARE(window->view().RowCount(), size_t{0});
      QCOMPARE(window->windowTitle(), QStringLiteral("Browse ILGRadio Data Items - ilgsdEmpty"));
      QCOMPARE(rig.Setting(), std::string("ilgsdEmpty.dbf"));
      QVERIFY(rig.schedules.empty() && rig.sink.titles.empty());
      window->close();
    }
  }

  void NamesInCapitalsAndSmallLettersAreAlike() {
    ScheduleRig rig;
    // The upper-case name is accepted, and SelectFile switches to the one-row lower-case file.
    QVERIFY(rig.Write("ILGSUPPER.DBF") && rig.Write("ilgslower.dbf", {{6000, {}}}));
    QVERIFY(rig.settings.Set(kIlgDataFileSetting, std::string("ILGSUPPER.DBF")).ok());
    ScheduleWindow* window = rig.Open();
    QVERIFY(window != nullptr);
    QCOMPARE(window->FileName(), std::filesystem::path("ILGSUPPER.DBF"));
    QCOMPARE(window->view().RowCount(), SmallSchedule().size());
    rig.schedules = {rig.Path("ilgslower.dbf")};
    window->SelectFile();
    QCOMPARE(window->windowTitle(), QStringLiteral("Browse ILGRadio Data Items - ilgslower"));
    QCOMPARE(window->view().RowCount(), size_t{1});
    QVERIFY(rig.sink.titles.empty());
    window->close();
  }

  void WithoutAnyFileTheChosenNameGetsItsExtensionOnlyAtOpening() {
    ScheduleRig rig;
    // The empty default cannot be written: a folder holds its name.
    QVERIFY(QDir().mkpath(rig.Path("ilgsdEmpty.dbf")));
    QVERIFY(rig.Write("ilgsChosen.dbf") && rig.Write("ilgsOther.dbf", {{7000, {}}}));
    QVERIFY(rig.settings.Set(kIlgDataFileSetting, std::string("nothing.dbf")).ok());

    // Cancelled: no window, and the setting is as it was.
    QVERIFY(rig.Open() == nullptr);
    QCOMPARE(rig.Setting(), std::string("nothing.dbf"));

    // The answer has no extension; opening adds .dbf. FileName is absolute, while the stored
    // setting drops the folder because the file is in the data folder.
    rig.schedules = {rig.Path("ilgsChosen")};
    ScheduleWindow* window = rig.Open();
    QVERIFY(window != nullptr);
    QCOMPARE(window->FileName(), std::filesystem::path(rig.Path("ilgsChosen.dbf").toStdString()));
    QCOMPARE(rig.Setting(), std::string("ilgsChosen.dbf"));  // in the data folder: no folder
    QCOMPARE(window->view().RowCount(), SmallSchedule().size());
    QVERIFY(rig.sink.titles.empty());

    window->SelectFile();  // cancelled: nothing changes
    rig.schedules = {rig.Path("ilgsOther")};
    // Chosen later without an extension, the name is not completed. Opening fails with one
    // kOpenError message, and the current file stays.
    window->SelectFile();
    QCOMPARE(rig.sink.titles, std::vector<std::string>{kOpenError});
    QCOMPARE(window->FileName(), std::filesystem::path(rig.Path("ilgsChosen.dbf").toStdString()));
    QCOMPARE(window->view().RowCount(), SmallSchedule().size());
    rig.schedules = {rig.Path("radio.dbf")};  // not a schedule's name
    // radio.dbf is refused by name, which gives the second message; the setting still names
    // ilgsChosen.dbf.
    window->SelectFile();
    QCOMPARE(rig.sink.titles.size(), size_t{2});
    QCOMPARE(rig.Setting(), std::string("ilgsChosen.dbf"));
    window->close();
  }

  void AFileThatCannotBeReadAsksAbortOrRetry() {
    ScheduleRig rig;
    // A folder named like the default stops the fallback, so Open must ask for a file.
    QVERIFY(QDir().mkpath(rig.Path("ilgsdEmpty.dbf")));
    rig.WriteText("ilgsBroken.dbf", "no dBase file");
    QVERIFY(rig.Write("ilgsGood.dbf"));
    QVERIFY(rig.settings.Set(kIlgDataFileSetting, std::string("none")).ok());
    // The rig answers Retry; the dialog is shown again and then cancelled.
    rig.schedules = {rig.Path("ilgsBroken.dbf")};
    QVERIFY(rig.Open() == nullptr);
    QCOMPARE(rig.sink.titles, std::vector<std::string>{kOpenError});
    QCOMPARE(rig.Setting(), std::string("none"));

    // The broken file triggers Retry, and the next dialog answers with the good file, so Open
    // succeeds.
    rig.schedules = {rig.Path("ilgsBroken.dbf"), rig.Path("ilgsGood.dbf")};
    ScheduleWindow* window = rig.Open();
    QVERIFY(window != nullptr);
    QCOMPARE(window->view().RowCount(), SmallSchedule().size());

    // Selected later, it is a notice and the previous file stays.
    rig.schedules = {rig.Path("ilgsBroken.dbf")};
    window->SelectFile();
    // Three messages in all: one from each Open with the broken file, and one now.
    QCOMPARE(rig.sink.titles.size(), size_t{3});
    QCOMPARE(window->windowTitle(), QStringLiteral("Browse ILGRadio Data Items - ilgsGood"));
    QCOMPARE(window->view().RowCount(), SmallSchedule().size());
    window->close();
  }

  void AChosenFileIsShownAgainAfterReopening() {
    ScheduleRig rig;
    QVERIFY(rig.Write("ilgsB25.dbf"));
    ScheduleWindow* window = rig.Open();
    QVERIFY(window != nullptr);
    // With no setting stored, the window first shows the empty default file.
    QCOMPARE(window->FileName(), std::filesystem::path("ilgsdEmpty.dbf"));
    rig.schedules = {rig.Path("ilgsB25.dbf")};
    window->SelectFile();
    window->close();
    // The chosen file was stored in the setting, so reopening shows it again.
    window = rig.Open();
    QVERIFY(window != nullptr);
    QCOMPARE(window->windowTitle(), QStringLiteral("Browse ILGRadio Data Items - ilgsB25"));
    QCOMPARE(window->view().RowCount(), SmallSchedule().size());
    window->close();
  }

  void ListsTheColumnsByFrequencyAndByAnyHeading() {
    ScheduleRig rig;
    QVERIFY(rig.Write("ilgsList.dbf"));
    QVERIFY(rig.settings.Set(kIlgDataFileSetting, std::string("ilgsList.dbf")).ok());
    ScheduleWindow* window = rig.Open();
    QVERIFY(window != nullptr);
    QAbstractItemModel* model = window->list().model();
    // Thirty columns; the first six, the ten region columns from index 13 and the last one are
    // checked by heading.
    QCOMPARE(model->columnCount(), 30);
    QStringList headings;
    for (int i = 0; i < model->columnCount(); ++i) {
      headings << model->headerData(i, Qt::Horizontal).toString();
    }
    QCOMPARE(headings.mid(0, 6), (QStringList{"Frequency", "Station Name", "Language",
                                              "Station Callsign", "Program Type", "Program Name"}));
    QCOMPARE(headings.mid(13, 10),
             (QStringList{"MOD", "NA", "CA", "SA", "EU", "AF", "ME", "AS", "AU", "PA"}));
    QCOMPARE(headings.last(), QStringLiteral("Region"));
    // Frequencies appear with two decimals and in ascending order, right-aligned.
    QCOMPARE(Cells(window, "Frequency"),
             (QStringList{"5905.00", "6005.00", "9410.00", "15400.00"}));
    QCOMPARE(model->index(0, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight,
             Qt::AlignRight);
    QCOMPARE(window->list().horizontalHeader()->sectionResizeMode(3), QHeaderView::Interactive);

    // A click on a heading orders by it, text without regard to case.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QHeaderView* header = window->list().horizontalHeader();
    // A click five pixels into the Station Name heading sorts by that column. The lower-case "bbc"
    // lands between Adventist World and BBC World Service, so the text order ignores case.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    QCOMPARE(Cells(window, "Station Name"),
             (QStringList{"Adventist World", "bbc", "BBC World Service", "Radio Nord"}));
    // Sorting by column 0 restores frequency order.
    window->SortByColumn(0);
    QCOMPARE(Cells(window, "Frequency").first(), QStringLiteral("5905.00"));
    window->close();
  }

  void QueriesFilterAndSavedQueriesComeBack() {
    ScheduleRig rig;
    QVERIFY(rig.Write("ilgsQuery.dbf"));
    QVERIFY(rig.settings.Set(kIlgDataFileSetting, std::string("ilgsQuery.dbf")).ok());
    ScheduleWindow* window = rig.Open();
    QVERIFY(window != nullptr);

    // An empty optional means the query was accepted. Two rows pass: 5905 World News and 6005
    // Newsday both lie in 5900 to 6200 and contain "news" in any case. 9410 and 15400 lie outside
    // the range.
    QVERIFY(!window->ApplyQuery("FREQUENCY between 5900 and 6200 AND PROGRAMNAME contains news"));
    const QStringList news{"Radio Nord", "BBC World Service"};
    QCOMPARE(Cells(window, "Station Name"), news);
    // A text that is no query changes nothing.
    const std::optional<QueryError> error = window->ApplyQuery("FREQUENCY between 5900");
    QVERIFY(error.has_value());
    // "FREQUENCY between 5900" is 22 characters, so position 23 is just past the end, where the
    // upper bound is missing.
    QCOMPARE(error->position, size_t{23});
    QCOMPARE(Cells(window, "Station Name"), news);

    // The queued name answers the dialog that SAVEQUERY opens.
    rig.names = {"Evening news"};
    Control<QPushButton>(window, "SAVEQUERY")->click();
    auto* saved = Control<QComboBox>(window, "SAVEDQUERIES");
    QCOMPARE(saved->count(), 1);
    QCOMPARE(saved->currentText(), QStringLiteral("Evening news"));
    // Clearing shows every row again and leaves no saved query selected.
    Control<QPushButton>(window, "CLEARQUERY")->click();
    QCOMPARE(window->view().RowCount(), SmallSchedule().size());
    QCOMPARE(saved->currentIndex(), -1);
    window->close();

    // Saved queries survive closing and reopening the window.
    window = rig.Open();
    QVERIFY(window != nullptr);
    saved = Control<QComboBox>(window, "SAVEDQUERIES");
    QCOMPARE(saved->count(), 1);
    saved->setCurrentIndex(0);
    window->ApplySavedQuery(0);
    QCOMPARE(Cells(window, "Station Name"), news);

    // Saving under a name in use replaces that query.
    QVERIFY(!window->ApplyQuery("stationname = bbc"));
    QVERIFY(window->SaveQuery("evening NEWS"));
    QCOMPARE(saved->count(), 1);
    QCOMPARE(saved->itemData(0, Qt::ToolTipRole).toString(),
             QStringLiteral("STATIONNAME equals bbc"));

    Control<QPushButton>(window, "REMOVEQUERY")->click();  // the rig confirms
    QCOMPARE(saved->count(), 0);
    window->close();
    // The removal is stored too: a new window lists no saved queries.
    window = rig.Open();
    QCOMPARE(Control<QComboBox>(window, "SAVEDQUERIES")->count(), 0);
    window->close();
  }

  void TheQueryFormBuildsTheLineAndRefusesANonQuery() {
    ScheduleRig rig;
    QVERIFY(rig.Write("ilgsForm.dbf"));
    QVERIFY(rig.settings.Set(kIlgDataFileSetting, std::string("ilgsForm.dbf")).ok());
    ScheduleWindow* window = rig.Open();
    QVERIFY(window != nullptr);
    QString refusal;
    QString silent;
    // The zero-delay timer runs once EditQuery's modal form is showing, and the callback finds
    // that form as the active modal widget.
    QTimer::singleShot(0, [&refusal, &silent] {
      auto* form = qobject_cast<QueryForm*>(QApplication::activeModalWidget());
      if (form == nullptr) qFatal("no query form");
      silent = test_support::UnvoicedControls(*form);
      // The first clause keeps the form's default field, which the expected text shows to be
      // FREQUENCY.
      Control<QComboBox>(form, "COMPARISON")->setCurrentText("between");
      Control<QLineEdit>(form, "VALUE")->setText("5900");
      Control<QLineEdit>(form, "UPTO")->setText("6200");
      Control<QPushButton>(form, "ADD")->click();
      Control<QComboBox>(form, "FIELD")->setCurrentText("PROGRAMNAME");
      Control<QComboBox>(form, "COMPARISON")->setCurrentText("contains");
      Control<QLineEdit>(form, "VALUE")->setText("World News");
      Control<QPushButton>(form, "ADD")->click();
      auto* line = Control<QLineEdit>(form, "QUERYTEXT");
      const QString built = line->text();
      // A trailing AND makes the line invalid, so APPLY shows an error and the form stays open.
      line->setText(built + " AND");
      Control<QPushButton>(form, "APPLY")->click();
      refusal = Control<QLabel>(form, "ERROR")->text();
      QVERIFY(form->isVisible());
      line->setText(built);
      Control<QPushButton>(form, "APPLY")->click();
    });
    window->EditQuery();
    // The built line is 69 characters, " AND" brings it to 73, so position 74 is just past the
    // end.
    QCOMPARE(refusal, QStringLiteral("Position 74: expected a field name or ("));
    QVERIFY2(silent.isEmpty(), qPrintable(silent));
    // A value containing a space is stored in quotes. Only Radio Nord, with World News at 5905,
    // passes both clauses.
    QCOMPARE(
        window->view().Query().Text(),
        std::string("FREQUENCY between 5900 and 6200 AND PROGRAMNAME contains \"World News\""));
    QCOMPARE(Cells(window, "Station Name"), QStringList{"Radio Nord"});
    window->close();
  }

  void TheWebPageOpensOnlyAWebAddress() {
    // Only the https address enables the button and is opened; a file address and an empty setting
    // leave it disabled and open nothing.
    for (const auto& [setting, opens] : {std::pair{"https://schedules.example.org/ilg", true},
                                         {"file:///bin/sh", false},
                                         {"", false}}) {
      ScheduleRig rig;
      QVERIFY(rig.settings.Set(kIlgWebPageSetting, std::string(setting)).ok());
      ScheduleWindow* window = rig.Open();
      QVERIFY(window != nullptr);
      auto* button = Control<QPushButton>(window, "WEBPAGE");
      QCOMPARE(button->isEnabled(), opens);
      QVERIFY(!button->toolTip().isEmpty());
      window->OpenWebPage();
      QCOMPARE(rig.opened.size(), size_t{opens ? 1u : 0u});
      if (opens) QCOMPARE(rig.opened[0], QUrl(setting));
      window->close();
    }
  }

  void AnImportedListIsOpened() {
    ScheduleRig rig;
    // The header lists names and widths, and each row is split on semicolons. The row with "no" as
    // its frequency is left out. ITU codes become country names, and the "/MDA" remark becomes the
    // TX location.
    rig.WriteText("b25.csv",
                  "kHz:75;Time(UTC):93;Days:59;ITU:49;Station:201;Lng:49;Target:62;Remarks:135;"
                  "P:35;Start:60;Stop:60;\n"
                  "7440;1800-1900;;RUS;Golos Rossii;E;Eu;/MDA;1;;\n"
                  "no;1800-1900;;RUS;Bad;E;Eu;;1;;\n"
                  "6070;0000-2400;;CAN;CFRX Toronto;E;ENAm;;1;;\n");
    ScheduleWindow* window = rig.Open();
    QVERIFY(window != nullptr);
    rig.imports = {rig.Path("b25.csv")};
    // Importing b25.csv writes ilgsb25.dbf in the data folder, opens it and stores its name in the
    // setting.
    Control<QPushButton>(window, "IMPORT")->click();
    QCOMPARE(rig.sink.titles, std::vector<std::string>{"Import Schedule"});
    QCOMPARE(window->windowTitle(), QStringLiteral("Browse ILGRadio Data Items - ilgsb25"));
    QCOMPARE(rig.Setting(), std::string("ilgsb25.dbf"));
    QCOMPARE(Cells(window, "Station Name"), (QStringList{"CFRX Toronto", "Golos Rossii"}));
    QCOMPARE(Cells(window, "Country"), (QStringList{"Canada", "Russian Federation"}));
    QCOMPARE(Cells(window, "TX Location"), (QStringList{"", "MDA"}));
    window->close();
  }

  void ScreenshotWithAQueryApplied() {
    ScheduleRig rig;
    std::vector<ScheduleRow> rows = SmallSchedule();
    // Two more English news rows inside 5900 to 6200 kHz, so the filtered picture holds four rows.
    rows.push_back({5955,
                    {{"STATIONNAME", "Radio Romania Int"},
                     {"PROGRAMNAME", "News and Views"},
                     {"PROGRAMTYPE", "N"},
                     {"LANGUAGE", "English"},
                     {"DAYS", "1234567"},
                     {"TARGET", "WEu"},
                     {"TXLOCATION", "Tiganesti"},
                     {"COUNTRY", "Romania"}}});
    rows.push_back({6195,
                    {{"STATIONNAME", "BBC"},
                     {"PROGRAMNAME", "Newshour"},
                     {"PROGRAMTYPE", "N"},
                     {"LANGUAGE", "English"},
                     {"TXLOCATION", "Woofferton"}}});
    QVERIFY(rig.Write("ilgsB25.dbf", rows));
    QVERIFY(rig.settings.Set(kIlgDataFileSetting, std::string("ilgsB25.dbf")).ok());
    ScheduleWindow* window = rig.Open();
    QVERIFY(window != nullptr);
    QVERIFY(!window->ApplyQuery("FREQUENCY between 5900 and 6200 AND PROGRAMNAME contains news"));
    QVERIFY(window->SaveQuery("49 m news"));
    window->resize(1000, 300);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The picture shows the filtered list: four news entries of the 49 m band.
    QCOMPARE(Cells(window, "Frequency"), (QStringList{"5905.00", "5955.00", "6005.00", "6195.00"}));
    QCOMPARE(Control<QComboBox>(window, "SAVEDQUERIES")->currentText(),
             QStringLiteral("49 m news"));
    QDir().mkpath(QStringLiteral(SONARCH_SCREENSHOTS));
    const QImage picture = window->grab().toImage();
    QVERIFY(!picture.isNull());
    QVERIFY(picture.save(QStringLiteral(SONARCH_SCREENSHOTS "/schedule_browser_query.png")));
    window->close();
  }

  void OpensFromTheReferenceMenu() {
    // Registration is left to the frame. FrameRig::Open is named because ScheduleRig::Open hides
    // it.
    ScheduleRig rig(false);
    QVERIFY(rig.FrameRig::Open());
    rig.Find<QAction>("ILGADATA")->trigger();
    auto* window = rig.frame->findChild<ScheduleWindow*>("BrowseILGData");
    QVERIFY(window != nullptr);
    QVERIFY(window->isVisible());
    QVERIFY(!rig.sink.Saw("ILGA Data"));       // no "not available yet"
    // A second trigger brings the open window forward instead of creating another.
    rig.Find<QAction>("ILGADATA")->trigger();  // brought forward, not opened twice
    QCOMPARE(rig.frame->findChildren<ScheduleWindow*>().size(), 1);
    // Closing the frame closes the window, which stores its place under BrowseILGData.
    rig.frame->close();
    IniContents positions;
    QVERIFY(rig.positions.Read(positions).ok());
    QVERIFY(positions.contains("BrowseILGData"));
  }
};

}  // namespace sonarch

QTEST_MAIN(sonarch::ScheduleWindowTest)
#include "schedule_window_test.moc"
