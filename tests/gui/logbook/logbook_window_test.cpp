/*
 * Qt Test cases that drive the logbook browse window through a test rig: LogbookRig extends
 * FrameRig with a scripted desktop whose file chooser records each question and hands back queued
 * answers, and whose show callback records each file it is given. Each slot builds its own rig,
 * opens a window with OpenWindow, then acts through the window's public methods or through OnModal
 * callbacks on the record form. It checks titles, settings, row counts and the messages the sink
 * received. Answers must be queued before the call that asks for them, because they are consumed
 * first in, first out. The helpers fill records, read the current row's cells, save screenshots
 * and parse exported CSV through python3.
 */
#include "ui/logbook/logbook_window.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "common/unvoiced_controls.h"
#include "data/catalogue/table_catalogue.h"
#include "data/logbook/log_dates.h"
#include "data/startup/preserved_settings.h"
#include "frame/frame_rig.h"
#include "ui/common/record_form.h"
#include "ui/common/window_events.h"

namespace sonarch {

using test_support::EventWindow;
using test_support::FrameRig;
using test_support::OnModal;

namespace {

// A data folder with the settings registered and a desktop that records
// what it was asked instead of showing dialogs or starting programs.
struct LogbookRig : FrameRig {
  // Registers the preserved settings and ignores the result. It then installs the two desktop
  // callbacks; both capture this, so the rig must outlive every window that uses its desktop.
  LogbookRig() {
    (void)RegisterPreservedSettings(settings);
    desktop.chooseFile = [this](LogbookDesktop::Ask ask, const QString& title, const QString&,
                                const QString& start) {
      asked.push_back({ask, title, start});
      // With no queued answer the chooser returns an empty string, which the tests treat as the
      // operator cancelling the dialog.
      return answers.empty() ? QString() : answers.takeFirst();
    };
    desktop.show = [this](const QString& file) { shown << file; };
  }
  // Returns null, and deletes the window, when Open() fails; tests use this to assert on cancelled
  // or failed opens. Only an opened window is shown.
  LogbookWindow* OpenWindow() {
    auto* window = new LogbookWindow(context, desktop, &parent);
    if (!window->Open()) {
      delete window;
      return nullptr;
    }
    window->show();
    return window;
  }
  // Appending an empty name yields the folder with a trailing separator, which lets File("") start
  // a longer path.
  QString File(const char* name) const { return QString::fromStdString((folder / name).string()); }
  // One entry per chooser call: the kind of dialog, its title and the path it starts at.
  struct Question {
    LogbookDesktop::Ask ask;
    QString title;
    QString start;
  };
  LogbookDesktop desktop;
  QStringList answers;  // the files the dialogs return, in turn
  // Kept in call order, so back() is the latest question.
  std::vector<Question> asked;
  // Every file handed to desktop.show; its size tells whether an export was opened afterwards.
  QStringList shown;
  QWidget parent;
};

// Searches all descendants by object name and aborts the whole run with qFatal instead of
// returning null, so callers can dereference the result directly.
template <typename T>
T* Control(QWidget* window, const char* name) {
  T* control = window->findChild<T*>(name);
  if (control == nullptr) qFatal("no control %s", name);
  return control;
}

// Starts from the browser's NewRecord, lets the caller fill it, and inserts it inside the model's
// Changing call. Inside this void helper a failed QVERIFY returns from the helper only and marks
// the test failed.
void Add(LogbookWindow* window, const std::function<void(Record&)>& fill) {
  std::optional<size_t> row;
  Record record = window->browser().NewRecord();
  fill(record);
  QVERIFY(window->model().Changing([&] { return window->browser().Insert(record, row); }).ok());
}

void AddContacts(LogbookWindow* window) {
  struct Contact {
    const char* call;
    const char* name;
    const char* city;
    const char* country;
    double mhz;
    const char* mode;
    int day;
    int hour;
  };
  const Contact contacts[] = {
      {"DL1ABC", "Jürgen", "Köln", "Germany", 14.074, "FT8", 1, 14},
      {"W1AW", "Hiram", "Newington", "United States", 7.025, "CW", 2, 23},
      {"VK2XYZ", "Bruce", "Sydney", "Australia", 7.0, "SSB", 3, 9},
      {"G4ABC", "Smith, John \"Jack\"", "Leeds", "England", 3.5, "SSB", 4, 20},
      {"JA1AA", "Taro", "Tokyo", "Japan", 21.2, "SSB", 5, 6},
  };
  for (const Contact& c : contacts) {
    Add(window, [&c](Record& r) {
      r.Set("CALLSIGN", std::string(c.call));
      r.Set("NAME", std::string(c.name));
      r.Set("CITY", std::string(c.city));
      r.Set("COUNTRY", std::string(c.country));
      r.Set("FREQUENCY", c.mhz);
      r.Set("MODE", std::string(c.mode));
      r.Set("RSTSENT", std::string("599"));
      r.Set("RSTRECEIVED", std::string("579"));
      r.Set("POWER", int64_t{100});
      r.Set("DATE", *LogDate({2024, 3, c.day}));
      r.Set("TIMEON", *LogTime(c.hour, 5, 0));
    });
  }
}

// Needs a whole-text match in the sink's texts; the search is linear.
template <typename Sink>
bool Said(const Sink& sink, const std::string& text) {
  return std::find(sink.texts.begin(), sink.texts.end(), text) != sink.texts.end();
}

// Text of the given field in the window's current row, or an empty string when no row is current.
QString Cell(LogbookWindow* window, std::string_view field) {
  const auto row = window->CurrentRow();
  return row ? QString::fromStdString(window->browser().Row(*row).Text(field)) : QString();
}

// SONARCH_SCREENSHOTS is a string macro joined to "/" at compile time; mkpath creates the folder
// first so the save can succeed.
void Screenshot(QWidget* window, const char* file) {
  QDir().mkpath(SONARCH_SCREENSHOTS);
  QVERIFY(window->grab().save(QStringLiteral(SONARCH_SCREENSHOTS "/") + file));
}

// Reads a CSV file with Python's csv module, an implementation of its own.
QJsonArray ReadCsv(const QString& file) {
  QProcess python;
  python.start(QStringLiteral("python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import csv, json, sys\n"
                               "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                               "    print(json.dumps(list(csv.reader(f))))\n"),
                file});
  if (!python.waitForFinished(20000) || python.exitCode() != 0) return {};
  return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

}  // namespace

// Each private slot is one test case, run in declaration order by QTEST_MAIN.
class LogbookWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Triggering LOGBOOK twice must reuse the registered window: one LogbookWindow child and the
  // same slot entry. The first trigger must also create "Default Logbook.ral" in the rig folder.
  void FrameOpensTheDefaultLogbookWithoutAskingAndOnlyOnce() {
    FrameRig rig;
    QVERIFY(rig.Open());
    QAction* logbook = rig.Find<QAction>("LOGBOOK");
    QCOMPARE(logbook->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));
    logbook->trigger();
    QWidget* window = rig.windows.Window(WindowSlot::LogBook);
    QVERIFY(window != nullptr);
    QCOMPARE(window->windowTitle(), QStringLiteral("Browse Logbook Entries - Default Logbook"));
    QVERIFY(QFile::exists(QString::fromStdString((rig.folder / "Default Logbook.ral").string())));
    logbook->trigger();
    QCOMPARE(rig.windows.Window(WindowSlot::LogBook), window);
    QCOMPARE(rig.frame->findChildren<LogbookWindow*>().size(), 1);

    // Every control says what it does.
    for (auto* control : window->findChildren<QWidget*>()) {
      // Only push buttons and line edits are required to carry an accessible name; the failure
      // message names the offending control.
      if (qobject_cast<QPushButton*>(control) || qobject_cast<QLineEdit*>(control)) {
        QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
      }
    }
    QCOMPARE(Control<QPushButton>(window, "EXPORT")->toolTip(),
             QStringLiteral("Export current data to a text file"));
    QCOMPARE(Control<QPushButton>(window, "CHANGE")->text(), QStringLiteral("&Edit"));
    window->close();
    // Polls, because the slot may be cleared only after the close has passed through the event
    // loop.
    QTRY_VERIFY(rig.windows.Window(WindowSlot::LogBook) == nullptr);
  }

  void TellsTheFrameWhenItOpensAndCloses() {
    LogbookRig rig;
    EventWindow frame(rig.windows, nullptr);
    frame.HoldClient(Client::MainFrame);
    LogbookWindow* window = rig.OpenWindow();
    QVERIFY(window != nullptr);
    // The default setting opens without any chooser question.
    QVERIFY(rig.asked.empty());
    QTRY_VERIFY(frame.Received(kEventLogBookOpened));
    window->close();
    QTRY_VERIFY(frame.Received(kEventLogBookClosed));
    // Removes the main frame registration before the stack objects go away.
    rig.windows.Unregister(Client::MainFrame);
  }

  void AnotherNameIsAskedForAndGetsItsExtension() {
    LogbookRig rig;
    // Points the setting at a file that does not exist, so opening has to ask.
    QVERIFY(rig.settings.Set(kLogbookFileSetting, std::string("Gone.ral")).ok());
    // Cancel: no window, and the remembered name stays.
    QVERIFY(rig.OpenWindow() == nullptr);
    QCOMPARE(rig.asked.size(), size_t{1});
    QCOMPARE(rig.asked[0].title, QStringLiteral("Select a Logbook File"));
    QCOMPARE(rig.settings.Get(kLogbookFileSetting), std::string("Gone.ral"));

    // Answers without an extension; the window must append ".ral", store the full path in the
    // setting and create the file.
    rig.answers << rig.File("Contest");
    LogbookWindow* window = rig.OpenWindow();
    QVERIFY(window != nullptr);
    QCOMPARE(window->windowTitle(), QStringLiteral("Browse Logbook Entries - Contest"));
    QCOMPARE(QString::fromStdString(rig.settings.Get(kLogbookFileSetting)),
             rig.File("Contest.ral"));
    QVERIFY(QFile::exists(rig.File("Contest.ral")));
    window->close();
  }

  // The setting holds 256 characters; a longer path still opens, and the
  // operator is told it will not be remembered.
  void ALogbookPathTooLongToRememberIsReported() {
    LogbookRig rig;
    QVERIFY(rig.settings.Set(kLogbookFileSetting, std::string("Gone.ral")).ok());
    // The answer path is the folder, 120 a's, a slash, 120 b's and "/Contest"; with ".ral" that is
    // already 253 characters before the folder itself. This is past 256 for any folder longer than
    // three characters.
    const QString deep = rig.File("") + QString(120, 'a') + '/' + QString(120, 'b');
    QVERIFY(QDir().mkpath(deep));
    rig.answers << deep + "/Contest";
    LogbookWindow* window = rig.OpenWindow();
    QVERIFY(window != nullptr);
    // An error box is shown, yet the window still opens and the old setting is kept.
    QVERIFY(rig.sink.Saw("Veltrane Sonarch Error"));
    QCOMPARE(rig.settings.Get(kLogbookFileSetting), std::string("Gone.ral"));
    window->close();
  }

  void UnopenableLogbookIsReportedAndSelectFallsBack() {
    LogbookRig rig;
    QFile broken(rig.File("Broken.ral"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // A file with the right extension but plain text content, so opening must fail.
    broken.write("This is no log book, just text that happens to end in .ral\n");
    broken.close();
    QVERIFY(rig.settings.Set(kLogbookFileSetting, rig.File("Broken.ral").toStdString()).ok());
    // The sink answers the error dialog with Abort, so OpenWindow must give up and return null.
    rig.sink.abortRetryAnswer = Answer::kAbort;
    QVERIFY(rig.OpenWindow() == nullptr);
    QVERIFY(rig.sink.Saw("Error opening Logbook file"));

    QVERIFY(rig.settings.Set(kLogbookFileSetting, std::string("Default Logbook.ral")).ok());
    LogbookWindow* window = rig.OpenWindow();
    QVERIFY(window != nullptr);
    AddContacts(window);
    // Clears the recorded titles so the next Saw check can only match the message from this second
    // failure.
    rig.sink.titles.clear();
    rig.answers << rig.File("Broken.ral");
    window->SelectLogbook();
    // Switching logbooks must use the open-existing dialog; a failure keeps the current logbook,
    // its title and its five rows.
    QCOMPARE(rig.asked.back().ask, LogbookDesktop::Ask::kOpenExisting);
    QVERIFY(rig.sink.Saw("Error opening Logbook file"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Browse Logbook Entries - Default Logbook"));
    QCOMPARE(window->browser().RowCount(), size_t{5});

    // Creates a valid, empty LOG table by opening and closing it. Selecting "Other" without the
    // extension then switches to it and shows zero rows.
    DataTable other(CatalogueTable("LOG"), rig.messages);
    other.SetFileName(rig.File("Other.ral").toStdString());
    QVERIFY(other.Open().ok());
    other.Close();
    rig.answers << rig.File("Other");
    window->SelectLogbook();
    QCOMPARE(window->windowTitle(), QStringLiteral("Browse Logbook Entries - Other"));
    QCOMPARE(window->browser().RowCount(), size_t{0});
    window->close();
  }

  void SearchesCompareFrequenciesAndDatesAsNumbers() {
    LogbookRig rig;
    LogbookWindow* window = rig.OpenWindow();
    QVERIFY(window != nullptr);
    AddContacts(window);
    auto* tabs = Control<QTabBar>(window, "TABS");
    // Tab 4 searches by frequency.
    QCOMPARE(tabs->count(), 7);
    QCOMPARE(tabs->tabText(4), QStringLiteral("by Frequency"));
    tabs->setCurrentIndex(4);
    auto* locator = Control<QLineEdit>(window, "LOCATOR");
    // Typed values compare as numbers, landing on the first frequency at or above them: "6.99"
    // lands on 7.0 and "7.001" on 7.025. "0" lands on the lowest, 3.5, and "99", above every
    // contact, lands on the highest. Compared as text, "10" would sort before "3.5".
    const std::pair<const char*, const char*> frequencies[] = {
        {"7.0", "VK2XYZ"}, {"7", "VK2XYZ"}, {"6.99", "VK2XYZ"}, {"7.001", "W1AW"},
        {"10", "DL1ABC"},  {"0", "G4ABC"},  {"99", "JA1AA"}};
    for (const auto& [typed, call] : frequencies) {
      locator->setText(QString::fromUtf8(typed));
      window->Locate();
      QCOMPARE(Cell(window, "CALLSIGN"), QString::fromUtf8(call));
    }
    // Tab 6 takes a date in the locale's short format; 3 March is VK2XYZ's day.
    tabs->setCurrentIndex(6);
    locator->setText(QLocale().toString(QDate(2024, 3, 3), QLocale::ShortFormat));
    window->Locate();
    QCOMPARE(Cell(window, "CALLSIGN"), QStringLiteral("VK2XYZ"));
    tabs->setCurrentIndex(1);
    // The lower-case "smith" must find the contact whose name begins with "Smith".
    locator->setText(QStringLiteral("smith"));  // text without regard to case
    window->Locate();
    QCOMPARE(Cell(window, "CALLSIGN"), QStringLiteral("G4ABC"));

    // The list's own formats.
    tabs->setCurrentIndex(0);
    // On tab 0 the first row shows its frequency with its own decimals, power with a "Watts"
    // suffix, and an unset Time Off as an empty cell.
    const QModelIndex first = window->model().index(0, 5);
    QCOMPARE(window->model().data(first, Qt::DisplayRole).toString(), QStringLiteral("14.074"));
    QCOMPARE(window->model().data(window->model().index(0, 9), Qt::DisplayRole).toString(),
             QStringLiteral("100 Watts"));
    QCOMPARE(window->model().headerData(12, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("Time Off"));
    QVERIFY(
        window->model().data(window->model().index(0, 12), Qt::DisplayRole).toString().isEmpty());
    window->resize(1100, 360);
    Screenshot(window, "logbook_browser.png");
    window->close();
  }

  // Adds the same contact twice through the modal form. It checks the form's defaults, labels and
  // accessible names, then saves a screenshot on the second pass only.
  void EditFormStartsNowKeepsTwinsAndRefusesOtherQslValues() {
    LogbookRig rig;
    LogbookWindow* window = rig.OpenWindow();
    QVERIFY(window != nullptr);
    const QDate today = QDateTime::currentDateTimeUtc().date();
    // checked proves the form callback ran; silent collects the controls without spoken names and
    // must come back empty.
    for (int twin = 0; twin < 2; ++twin) {
      bool checked = false;
      QString silent;
      OnModal<RecordForm>([&](RecordForm& form) {
        QCOMPARE(form.windowTitle(), QStringLiteral("Update Log Book Entry  (New)"));
        silent = test_support::UnvoicedControls(form);
        QCOMPARE(Control<QLabel>(&form, "STATUS")->text(), QStringLiteral("Adding Log Book Entry"));
        auto* pages = Control<QTabWidget>(&form, "TABS");
        QCOMPARE(pages->count(), 2);
        QCOMPARE(pages->tabText(1), QStringLiteral("Mailing Info., Etc."));
        // A new entry's date defaults to today's UTC date, computed before the loop.
        QCOMPARE(Control<QDateEdit>(&form, "LOG:DATE")->date(), today);
        QVERIFY(Control<QRadioButton>(Control<QWidget>(&form, "LOG:QSLSENT"), "NO")->isChecked());
        QVERIFY(
            Control<QRadioButton>(Control<QWidget>(&form, "LOG:QSLREQUESTED"), "NO")->isChecked());
        QCOMPARE(Control<QWidget>(&form, "LOG:MODE")->accessibleName(),
                 QStringLiteral("Transmission Mode used for Contact, SSB,CW, etc"));
        for (auto* control : form.findChildren<QWidget*>()) {
          if (control->objectName().startsWith(QStringLiteral("LOG:")) ||
              qobject_cast<QRadioButton*>(control) != nullptr) {
            QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
          }
        }
        QCOMPARE(Control<QPushButton>(&form, "OK")->toolTip(),
                 QStringLiteral("Accept / Save the current contact information"));
        // No two controls answer the same Alt key, and none takes the one
        // the desktop gives OK or Cancel.
        QSet<QChar> keys{QChar('o'), QChar('c')};
        for (QWidget* control : form.findChildren<QWidget*>()) {
          QString text;
          if (auto* label = qobject_cast<QLabel*>(control)) text = label->text();
          if (auto* button = qobject_cast<QAbstractButton*>(control);
              button != nullptr && button->objectName() != "OK" &&
              button->objectName() != "CANCEL") {
            text = button->text();
          }
          const qsizetype at = text.indexOf('&');
          if (at < 0 || at + 1 >= text.size()) continue;
          const QChar key = text[at + 1].toLower();
          QVERIFY2(!keys.contains(key), qPrintable(text));
          keys.insert(key);
        }
        Control<QLineEdit>(&form, "LOG:CALLSIGN")->setText(QStringLiteral("VS1ABC"));
        Control<QLineEdit>(&form, "LOG:NAME")->setText(QStringLiteral("Twin"));
        Control<QLineEdit>(&form, "LOG:MODE")->setText(QStringLiteral("CW"));
        Control<QDateEdit>(&form, "LOG:DATE")->setDate(QDate(2024, 6, 1));
        Control<QTimeEdit>(&form, "LOG:TIMEON")->setTime(QTime(12, 30));
        Control<QRadioButton>(Control<QWidget>(&form, "LOG:QSLSENT"), "YES")->setChecked(true);
        if (twin == 1) {
          form.resize(560, 460);
          Screenshot(&form, "logbook_edit_form.png");
        }
        checked = true;
        // Submit is called last, after checked is set and all the fields are filled.
        form.Submit();
      });
      window->InsertRow();
      QVERIFY(checked);
      QVERIFY2(silent.isEmpty(), qPrintable(silent));
    }
    // Same call sign, date and start time: both contacts are kept.
    QCOMPARE(window->browser().RowCount(), size_t{2});
    for (size_t row = 0; row < 2; ++row) {
      const Record& contact = window->browser().Row(row);
      QCOMPARE(contact.Integer("DATE"), *LogDate({2024, 6, 1}));
      QCOMPARE(contact.Integer("TIMEON"), *LogTime(12, 30, 0));
      QCOMPARE(contact.Text("QSLSENT"), std::string("Yes"));
      QCOMPARE(contact.Integer("TIMEOFF"), int64_t{0});  // left unset, stays unset
    }

    OnModal<RecordForm>([&](RecordForm& form) {
      QCOMPARE(form.windowTitle(), QStringLiteral("Update Log Book Entry  (VS1ABC)"));
      QCOMPARE(Control<QLabel>(&form, "STATUS")->text(), QStringLiteral("Editing Log Book Entry"));
      // Rejecting the edit form leaves the row untouched; the title now shows the call sign
      // instead of "New".
      form.reject();
    });
    window->ChangeRow();

    std::optional<size_t> row;
    Record maybe = window->browser().NewRecord();
    maybe.Set("CALLSIGN", std::string("VS1XX"));
    maybe.Set("QSLSENT", std::string("Maybe"));
    // A QSLSENT value other than the form's choices is refused with kInvalidValue and a "Value
    // Error" message.
    QCOMPARE(window->browser().Insert(maybe, row).error, TableError::kInvalidValue);
    QVERIFY(rig.sink.Saw("Value Error"));

    // The delete asks for confirmation; with the rig's default answer it goes ahead and leaves one
    // of the twins.
    window->DeleteRow();
    QVERIFY(rig.sink.Saw("Confirm Delete"));
    QCOMPARE(window->browser().RowCount(), size_t{1});
    window->close();
  }

  // Values with more decimals than the list shows, such as 7.0125 against the three-decimal
  // "3.500" seen in the CSV export, must come back unchanged after editing only the name.
  void EditingKeepsTheFrequencyToTheHzAndThePosition() {
    LogbookRig rig;
    LogbookWindow* window = rig.OpenWindow();
    QVERIFY(window != nullptr);
    Add(window, [](Record& r) {
      r.Set("CALLSIGN", std::string("DL1ABC"));
      r.Set("FREQUENCY", 7.0125);
      r.Set("LATITUDE", 51.50205);
      r.Set("LONGITUDE", -0.12345);
    });
    window->SelectRow(0);
    OnModal<RecordForm>([](RecordForm& form) {
      Control<QLineEdit>(&form, "LOG:NAME")->setText(QStringLiteral("Anna"));
      form.Submit();
    });
    window->ChangeRow();
    const Record& contact = window->browser().Row(0);
    QCOMPARE(contact.Text("NAME"), std::string("Anna"));
    QCOMPARE(contact.Real("FREQUENCY"), 7.0125);
    QCOMPARE(contact.Real("LATITUDE"), 51.50205);
    QCOMPARE(contact.Real("LONGITUDE"), -0.12345);
    window->close();
  }

  void CsvExportHoldsTheVisibleColumnsAndSurvivesAnotherReader() {
    LogbookRig rig;
    LogbookWindow* window = rig.OpenWindow();
    QVERIFY(window != nullptr);
    AddContacts(window);
    auto* list = Control<QTableView>(window, "LIST");
    // The operator hides City and Country with the headings' menu.
    list->setColumnHidden(2, true);
    list->setColumnHidden(4, true);
    rig.answers << rig.File("out.csv");
    window->ExportCsv();
    QCOMPARE(rig.asked.back().title, QStringLiteral("Specify an Export File Name"));
    // The save dialog starts at LogbookExport.csv in the rig folder, and the finished file is
    // shown once.
    QCOMPARE(rig.asked.back().start, rig.File("LogbookExport.csv"));
    QCOMPARE(rig.shown, QStringList{rig.File("out.csv")});

    const QJsonArray rows = ReadCsv(rig.File("out.csv"));
    if (rows.isEmpty()) QSKIP("python3 is not there to read the file");
    // One heading row plus the five contacts.
    QCOMPARE(rows.size(), 6);
    const QStringList titles = {"Call Sign", "Name",     "State/Province", "Frequency",
                                "Mode",      "RST Sent", "RST Received",   "Power",
                                "Date",      "Time On",  "Time Off"};
    QCOMPARE(rows[0].toArray().toVariantList(), QVariant(titles).toList());
    // In the list's order (by call sign): DL1ABC, G4ABC, JA1AA, VK2XYZ, W1AW.
    const QJsonArray g4 = rows[2].toArray();
    QCOMPARE(g4[0].toString(), QStringLiteral("G4ABC"));
    QCOMPARE(g4[1].toString(), QStringLiteral("Smith, John \"Jack\""));
    QCOMPARE(g4[3].toString(), QStringLiteral("3.500"));
    QCOMPARE(rows[1].toArray()[1].toString(), QStringLiteral("Jürgen"));

    // A second export whose file cannot be put in place: said so, no half file.
    QVERIFY(QDir(QString::fromStdString(rig.folder.string())).mkdir("Blocked.csv"));
    const QStringList before = QDir(QString::fromStdString(rig.folder.string())).entryList();
    rig.answers << rig.File("Blocked.csv");
    window->ExportCsv();
    QVERIFY(rig.sink.Saw("Export failed"));
    QCOMPARE(QDir(QString::fromStdString(rig.folder.string())).entryList(), before);
    QCOMPARE(rig.shown.size(), 1);

    // Cancelling the dialog shows the earlier export of that name.
    window->ExportCsv();
    QCOMPARE(rig.shown.size(), 1);  // "Blocked.csv" is no file
    // Exporting out.csv raises shown to 2; the cancel after it shows that earlier export again,
    // giving 3.
    rig.answers << rig.File("out.csv");
    window->ExportCsv();
    window->ExportCsv();
    QCOMPARE(rig.shown.size(), 3);
    window->close();
  }

  void AdifTravelsOutAndBackAndBadFilesAreReported() {
    LogbookRig rig;
    LogbookWindow* window = rig.OpenWindow();
    QVERIFY(window != nullptr);
    AddContacts(window);
    // "log" gains ".adi", and the exact count message names the full path.
    rig.answers << rig.File("log");
    window->ExportAdif();
    QVERIFY(QFile::exists(rig.File("log.adi")));
    QVERIFY(Said(rig.sink, "5 contacts written to " + rig.File("log.adi").toStdString()));

    DataTable empty(CatalogueTable("LOG"), rig.messages);
    empty.SetFileName(rig.File("Copy.ral").toStdString());
    QVERIFY(empty.Open().ok());
    empty.Close();
    // Two answers in order: Copy.ral, an empty logbook, for SelectLogbook, then log.adi for the
    // import.
    rig.answers << rig.File("Copy.ral") << rig.File("log.adi");
    window->SelectLogbook();
    window->ImportAdif();
    QVERIFY(rig.sink.Saw("ADIF import"));
    QCOMPARE(window->browser().RowCount(), size_t{5});
    // Row 1 is G4ABC, so the quoted name survives the round trip through ADIF.
    QCOMPARE(QString::fromStdString(window->browser().Row(1).Text("NAME")),
             QStringLiteral("Smith, John \"Jack\""));

    QVERIFY(Said(rig.sink, "5 contacts added, 0 skipped as duplicates, 0 refused"));
    rig.answers << QStringLiteral(SONARCH_FIXTURES "/adif/mixed_records.adi");
    // The fixture adds two contacts, taking the logbook from 5 to 7 rows.
    window->ImportAdif();
    QCOMPARE(window->browser().RowCount(), size_t{7});
    // Re-importing the exported file counts all five as duplicates and adds none.
    rig.answers << rig.File("log.adi");  // again: every contact is there already
    window->ImportAdif();
    QVERIFY(Said(rig.sink, "0 contacts added, 5 skipped as duplicates, 0 refused"));
    QCOMPARE(window->browser().RowCount(), size_t{7});

    // Feeding a logbook file to the ADIF import reports a failure and changes no rows.
    rig.answers << rig.File("Copy.ral");  // no ADIF file at all
    window->ImportAdif();
    QVERIFY(rig.sink.Saw("ADIF import failed"));
    QCOMPARE(window->browser().RowCount(), size_t{7});
    window->close();
  }
};

}  // namespace sonarch

// QTEST_MAIN creates the application and runs the test object. The moc include is needed because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(sonarch::LogbookWindowTest)
#include "logbook_window_test.moc"
