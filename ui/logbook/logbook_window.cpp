/*
 * Builds the log book browser on BrowseWindow from a static description of its tabs, list columns
 * and edit form. It adds buttons to choose another log book file, export to CSV, and export or
 * import ADIF. Open and SelectLogbook pick a file through LogbookWindowRules and the injected
 * LogbookDesktop, open it with OpenLogbook, and keep file_ and the stored setting in step. Exports
 * go through WriteExport; the import parses the whole file and adds records inside
 * model().Changing. Open registers the window and posts an opened event to the main frame, and
 * closeEvent undoes both once, guarded by announced_.
 */
#include "ui/logbook/logbook_window.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QDoubleValidator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QProgressDialog>
#include <QUrl>
#include <filesystem>
#include <memory>

#include "data/catalogue/table_catalogue.h"
#include "data/logbook/adif_contacts.h"
#include "data/logbook/csv_line.h"
#include "data/logbook/log_dates.h"
#include "data/startup/preserved_settings.h"
#include "data/upgrade/table_version_manager.h"
#include "ui/common/control_tip.h"
#include "ui/common/help_window.h"
#include "ui/common/numbered_event.h"
#include "ui/common/window_events.h"
#include "ui/common/window_placement.h"
#include "ui/logbook/logbook_files.h"
#include "ui/logbook/logbook_window_rules.h"

namespace sonarch {
namespace {

// These are message numbers handed to context().messages. The two tab indices follow the order of
// tabs in Spec(), where "by Frequency" is fifth and "by Date" is seventh.
constexpr uint16_t kLogbookOpenError = 1035;
constexpr uint16_t kExportFailed = 1080;
constexpr uint16_t kImportFailed = 1081;
constexpr uint16_t kImportSummary = 1082;
constexpr uint16_t kExportDone = 1083;
constexpr int kFrequencyTab = 4;
constexpr int kDateTab = 6;
// The export and import buttons share this help topic.
constexpr std::string_view kExportHelp = "~Logbook Export";

// Turns a stored day count into a QDate through CivilOf, for the list's date column.
QDate DateOf(int64_t days) {
  const CivilDate date = CivilOf(days);
  return {date.year, date.month, date.day};
}

// A zero frequency shows blank; any other shows in MHz with three decimals, so 14.2 becomes
// "14.200".
QString ShowFrequency(const Record& row) {
  const double mhz = row.Real("FREQUENCY");
  return mhz == 0 ? QString() : QString::number(mhz, 'f', 3);
}

// Zero power shows blank; 100 shows as "100 Watts".
QString ShowPower(const Record& row) {
  const int64_t watts = row.Integer("POWER");
  return watts == 0 ? QString() : QString::number(watts) + QStringLiteral(" Watts");
}

// A day count of zero or less shows blank; any other uses the locale's short date form.
QString ShowDate(const Record& row) {
  const int64_t days = row.Integer("DATE");
  return days <= 0 ? QString() : QLocale().toString(DateOf(days), QLocale::ShortFormat);
}

// A log time of zero or less shows blank. Otherwise the seconds from SecondsOf are added to
// midnight and shown in the locale's short time form.
QString ShowTime(int64_t logTime) {
  return logTime <= 0
             ? QString()
             : QLocale().toString(QTime(0, 0).addSecs(SecondsOf(logTime)), QLocale::ShortFormat);
}

QString ShowTimeOn(const Record& row) {
  return ShowTime(row.Integer("TIMEON"));
}

QString ShowTimeOff(const Record& row) {
  return ShowTime(row.Integer("TIMEOFF"));
}

// Gives a plain text field of the given width on the named tab.
FormField Text(const char* label, std::string_view field, int characters, const char* tab) {
  return {.label = label, .field = field, .characters = characters, .tab = tab};
}

// Numeric fields always sit on the Contact tab with no character width. Decimals, step and bounds
// go to the number editor; for example, Power takes whole numbers from 0 to 65535.
FormField Number(const char* label, std::string_view field, int decimals, double step,
                 double lowest, double highest) {
  return {.label = label,
          .field = field,
          .characters = 0,
          .editor = FieldEditor::kNumber,
          .decimals = decimals,
          .step = step,
          .lowest = lowest,
          .highest = highest,
          .tab = "Contact"};
}

// Date and time fields carry only an editor kind, with no width, on the Contact tab.
FormField Moment(const char* label, std::string_view field, FieldEditor editor) {
  return {.label = label, .field = field, .characters = 0, .editor = editor, .tab = "Contact"};
}

// The spec is built once, on the first call, and shared by every window. The order of `tabs` fixes
// the indices that kFrequencyTab and kDateTab test, so reordering the tabs means changing those
// constants.
const BrowseSpec& Spec() {
  constexpr const char* kContact = "Contact";
  constexpr const char* kMailing = "Mailing Info., Etc.";
  static const BrowseSpec spec{
      .procedure = LogbookWindow::kProcedure,
      .title = "Browse Logbook Entries",
      .table = "LOG",
      .tabs = {{"by Call Sign", {"KeyCallSign", "CALLSIGN"}, 10},
               {"by Name", {"KeyName", "NAME"}, 10},
               {"by City", {"KeyCity", "CITY"}, 10},
               {"by State or Country", {"KeyStateProvince", "STATEPROVINCE"}, 10},
               {"by Frequency", {"KeyFrequency", "FREQUENCY", {}, true}, 12},
               {"by Mode", {"KeyMode", "MODE"}, 10},
               {"by Date", {"KeyDate", "DATE", {}, true}, 20}},
      .columns = {{"Call Sign", "CALLSIGN", 15},
                  {"Name", "NAME", 25},
                  {"City", "CITY", 25},
                  {"State/Province", "STATEPROVINCE", 25},
                  {"Country", "COUNTRY", 30},
                  {"Frequency", "FREQUENCY", 10, ShowFrequency},
                  {"Mode", "MODE", 4},
                  {"RST Sent", "RSTSENT", 10},
                  {"RST Received", "RSTRECEIVED", 10},
                  {"Power", "POWER", 11, ShowPower},
                  {"Date", "DATE", 10, ShowDate},
                  {"Time On", "TIMEON", 8, ShowTimeOn},
                  {"Time Off", "TIMEOFF", 8, ShowTimeOff}},
      .locateButton = "&Search",
      .form = {.title = "Update Log Book Entry",
               .fields = {Text("C&all Sign:", "CALLSIGN", 15, kContact),
                          Text("&Name:", "NAME", 25, kContact),
                          Text("C&ity:", "CITY", 25, kContact),
                          Text("State or Province:", "STATEPROVINCE", 25, kContact),
                          Text("Country:", "COUNTRY", 80, kContact),
                          // To the Hz, as ADIF keeps it.
                          Number("&Frequency:", "FREQUENCY", 6, 0.01, 0, 1e7),
                          {.label = "&Mode:",
                           .field = "MODE",
                           .characters = 12,
                           .tip = "Transmission Mode used for Contact, SSB,CW, etc",
                           .tab = kContact},
                          Text("RST &Sent:", "RSTSENT", 10, kContact),
                          Text("RST &Received:", "RSTRECEIVED", 10, kContact),
                          // A thousandth of a minute, as ADIF keeps a position.
                          Number("Latitude:", "LATITUDE", 5, 1, -90, 90),
                          Number("Longitude:", "LONGITUDE", 5, 1, -180, 180),
                          Number("&Power:", "POWER", 0, 1, 0, 65535),
                          Moment("&Date:", "DATE", FieldEditor::kDate),
                          // Alt+O and Alt+C belong to OK and Cancel.
                          Moment("Tim&e On:", "TIMEON", FieldEditor::kTime),
                          Moment("&Time Off:", "TIMEOFF", FieldEditor::kTime),
                          Text("Street:", "STREET", 60, kMailing),
                          Text("Street 2:", "STREET2", 60, kMailing),
                          Text("Zip/Postal Code:", "ZIPCODE", 20, kMailing),
                          {.label = " QSL Sent",
                           .field = "QSLSENT",
                           .characters = 3,
                           .editor = FieldEditor::kYesNo,
                           .tab = kMailing},
                          {.label = " QSL Requested",
                           .field = "QSLREQUESTED",
                           .characters = 3,
                           .editor = FieldEditor::kYesNo,
                           .tab = kMailing},
                          {.label = "Info:",
                           .field = "INFO",
                           .characters = 1000,
                           .multiLine = true,
                           .tip = "You may record any misc. info. you wish here",
                           .tab = kMailing}},
               .viewing = "View Record",
               .adding = "Adding Log Book Entry",
               .changing = "Editing Log Book Entry",
               .titleField = "CALLSIGN",
               .okTip = "Accept / Save the current contact information",
               .cancelTip = "Cancel logbook entry changes and close window",
               .helpKeyword = "~Update Log Book Entry"},
      .helpKeyword = "~Browse Logbook Entries",
      .openFailureMessage = kLogbookOpenError,
      .insertButton = {"&Insert", "Insert a new radio contact"},
      .changeButton = {"&Edit", "Edit the select radio contact"},
      .deleteButton = {"&Delete", "Delete the selected radio contact"},
      .helpButton = true};
  return spec;
}

// The button has no parent when made; the constructor then inserts it into buttonRow().
QPushButton* ToolButton(const QString& text, const char* name, const QString& tip) {
  auto* button = new QPushButton(text);
  button->setObjectName(name);
  SetTip(*button, tip);
  return button;
}

}  // namespace

// Returns the real desktop: Qt file dialogs and the system's handler for opening a file.
LogbookDesktop LogbookDesktop::System() {
  LogbookDesktop desktop;
  desktop.chooseFile = [](Ask ask, const QString& title, const QString& filter,
                          const QString& start) {
    // Saving uses the stock save dialog. Opening builds its own dialog so the file mode can
    // differ: kOpenOrNew accepts any name, so a log book not yet on disk can be typed, while
    // kOpenExisting needs an existing file.
    if (ask == Ask::kSave) return QFileDialog::getSaveFileName(nullptr, title, start, filter);
    QFileDialog dialog(nullptr, title, start, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(ask == Ask::kOpenExisting ? QFileDialog::ExistingFile
                                                 : QFileDialog::AnyFile);
    // A rejected dialog or an empty selection gives an empty string, which every caller treats as
    // cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().front();
  };
  // The result of openUrl is ignored, so a file with no handler just stays unshown.
  desktop.show = [](const QString& file) {
    (void)QDesktopServices::openUrl(QUrl::fromLocalFile(file));
  };
  return desktop;
}

// rules_ and the two default export paths all rest on the data folder. Each export path is then
// replaced by whatever name the operator last chose.
LogbookWindow::LogbookWindow(UiContext& context, LogbookDesktop desktop, QWidget* parent)
    : BrowseWindow(context, Spec(), parent),
      desktop_(std::move(desktop)),
      rules_(context.dataFolder) {
  csvFile_ = QString::fromStdString((context.dataFolder / "LogbookExport.csv").string());
  adifFile_ = QString::fromStdString((context.dataFolder / "LogbookExport.adi").string());
  QPushButton* select =
      ToolButton(tr("Select &Logbook"), "SELECTLOGBOOK", tr("Open another log book file"));
  QPushButton* csv = ToolButton(tr("Export"), "EXPORT", tr("Export current data to a text file"));
  QPushButton* adifOut =
      ToolButton(tr("Export ADIF"), "EXPORTADIF",
                 tr("Write the contacts of the list to an ADIF file for other logging programs"));
  QPushButton* adifIn = ToolButton(tr("Import ADIF"), "IMPORTADIF",
                                   tr("Add the contacts of an ADIF file to this log book"));
  // The counter puts the four buttons in front of any already in the row, in this order.
  int at = 0;
  for (QPushButton* button : {select, csv, adifOut, adifIn}) buttonRow().insertWidget(at++, button);
  // The three file-exchange buttons share the export help topic; Select Logbook gets none.
  for (QPushButton* button : {csv, adifOut, adifIn}) HelpWindow::SetTopic(*button, kExportHelp);
  connect(select, &QPushButton::clicked, this, &LogbookWindow::SelectLogbook);
  connect(csv, &QPushButton::clicked, this, &LogbookWindow::ExportCsv);
  connect(adifOut, &QPushButton::clicked, this, &LogbookWindow::ExportAdif);
  connect(adifIn, &QPushButton::clicked, this, &LogbookWindow::ImportAdif);
  // TabChanged keeps tab_ in step with the tab bar, and LocatorValue relies on that.
  connect(&tabs(), &QTabBar::currentChanged, this, &LogbookWindow::TabChanged);
}

// A relative name such as "Club.ral" lands in the data folder; an absolute name stays as given.
std::string LogbookWindow::Resolved(const std::string& name) const {
  return rules_.Resolved(name).string();
}

// Stores the name as given, not resolved, so a relative name keeps following the data folder.
void LogbookWindow::Remember(const std::string& name) {
  context().Store(kLogbookFileSetting, name);
}

// A log book of an earlier layout is converted first, as start-up converts
// the current one.
TableStatus LogbookWindow::OpenLogbook(const std::string& file) {
  TableStatus opened = OpenTable(file);
  // Only an old-layout error is worth converting, and only when an upgrade service exists. Every
  // other status, success included, is returned as it is.
  if (opened.error != TableError::kOldLayout || context().upgrade == nullptr) return opened;
  DataTable& table = browser().table();
  // The upgrade works on the browser's table under this file name and closes it afterwards, so the
  // second OpenTable starts from a closed table.
  table.SetFileName(file);
  const OpenResult upgraded = TableVersionManager(table, *context().upgrade).OpenWithUpgrade();
  table.Close();
  // If the upgrade did not open the table, the caller gets the first, old-layout status.
  return upgraded == OpenResult::kOpened ? OpenTable(file) : opened;
}

std::optional<std::string> LogbookWindow::AskForLogbook(LogbookDesktop::Ask ask,
                                                        const std::string& start) {
  // The dialog starts at the resolved start name, so a remembered relative name opens in the data
  // folder.
  const QString chosen =
      desktop_.chooseFile(ask, tr("Select a Logbook File"), tr("Logbook Files (*.ral)"),
                          QString::fromStdString(Resolved(start)));
  if (chosen.isEmpty()) return std::nullopt;
  // The chosen name gets ".ral" unless it already ends in it, so "Club" becomes "Club.ral".
  return LogbookWindowRules::WithExtension(chosen.toStdString());
}

bool LogbookWindow::Open() {
  // remembered is kept so that cancelling a later dialog can restore the setting after an earlier
  // pass stored a name that failed to open.
  const std::string remembered = context().settings.Get(kLogbookFileSetting);
  std::string name = remembered;
  for (;;) {
    // For example, an empty setting is neither an existing .ral file nor the default name, so the
    // dialog comes up, while "Default Logbook.ral" goes straight to opening.
    if (!rules_.OpensWithoutAsking(name)) {
      const std::optional<std::string> chosen =
          AskForLogbook(LogbookDesktop::Ask::kOpenOrNew, name);
      if (!chosen) {
        Remember(remembered);
        return false;
      }
      name = *chosen;
      // The choice is stored at once; cancelling a later dialog puts the earlier setting back.
      Remember(name);
    }
    if (OpenLogbook(Resolved(name)).ok()) break;
    // Retry goes round the loop again: an existing .ral file is reopened without asking, and any
    // other name brings the dialog back. Any answer other than Retry gives up.
    if (context().messages.AbortRetry(kLogbookOpenError, Resolved(name)) != Answer::kRetry) {
      return false;
    }
  }
  // file_, the title and the window registration change only after a successful open.
  file_ = name;
  RestorePlacement();
  UpdateTitle();
  context().windows.Fill(WindowSlot::LogBook, this);
  if (QWidget* frame = context().windows.Window(Client::MainFrame)) {
    PostNumberedEvent(frame, kEventLogBookOpened);
  }
  // Marks that the frame was told, so closeEvent tells it of the close only once.
  announced_ = true;
  return true;
}

void LogbookWindow::SelectLogbook() {
  const std::optional<std::string> chosen =
      AskForLogbook(LogbookDesktop::Ask::kOpenExisting, file_);
  if (!chosen) return;
  const std::string previous = file_;
  // The current table closes before the new one opens. On failure the previous file is reopened
  // directly with OpenTable, and if that fails too the window closes.
  browser().Close();
  if (!OpenLogbook(Resolved(*chosen)).ok()) {
    (void)context().messages.Show(kLogbookOpenError, Resolved(*chosen));
    if (!OpenTable(Resolved(previous)).ok()) {
      close();
      return;
    }
  } else {
    // file_ and the stored setting change only when the new file opened.
    file_ = *chosen;
    Remember(file_);
  }
  UpdateTitle();
}

void LogbookWindow::UpdateTitle() {
  // completeBaseName drops only the last suffix, so "Field.Day.ral" shows as "Field.Day"; an empty
  // file_ leaves the bare title.
  const QString name = QFileInfo(QString::fromStdString(file_)).completeBaseName();
  setWindowTitle(name.isEmpty() ? tr("Browse Logbook Entries")
                                : tr("Browse Logbook Entries") + " - " + name);
}

void LogbookWindow::TabChanged(int tab) {
  // On every switch the locator is cleared and stripped of its validator and hint, then given the
  // ones this tab needs.
  tab_ = tab;
  QLineEdit* entry = locator();
  entry->clear();
  entry->setValidator(nullptr);
  entry->setPlaceholderText({});
  if (tab == kFrequencyTab) {
    // Frequency searches accept 0 to 1e7 with up to three decimals in plain notation; the
    // validator is a child of the entry.
    auto* validator = new QDoubleValidator(0, 1e7, 3, entry);
    validator->setNotation(QDoubleValidator::StandardNotation);
    entry->setValidator(validator);
    entry->setPlaceholderText(tr("MHz"));
  } else if (tab == kDateTab) {
    // Date searches show the locale's short date pattern as a hint.
    entry->setPlaceholderText(QLocale().dateFormat(QLocale::ShortFormat));
  }
}

std::string LogbookWindow::LocatorValue(const QString& typed) const {
  // Turns typed text into the key the active tab searches by, using tab_ as set by TabChanged.
  if (tab_ == kFrequencyTab) {
    bool ok = false;
    // The locale's decimal form is tried before the C form, so under a comma locale both "14,074"
    // and "14.074" parse; unparseable text searches for 0. Six decimals match the Frequency field,
    // so "14.074" gives "14.074000".
    double mhz = QLocale().toDouble(typed, &ok);
    if (!ok) mhz = typed.toDouble(&ok);
    return QString::number(ok ? mhz : 0.0, 'f', 6).toStdString();
  }
  if (tab_ == kDateTab) {
    // The locale's short form is tried first, then ISO yyyy-MM-dd. A date that neither form reads,
    // or that LogDate rejects, becomes day 0.
    QDate date = QLocale().toDate(typed.trimmed(), QLocale::ShortFormat);
    if (!date.isValid()) date = QDate::fromString(typed.trimmed(), Qt::ISODate);
    const std::optional<int64_t> days =
        date.isValid() ? LogDate({date.year(), date.month(), date.day()}) : std::nullopt;
    return std::to_string(days.value_or(0));
  }
  // Other tabs search by the text exactly as typed.
  return typed.toStdString();
}

// A new contact is logged now, in UTC as amateur logs and ADIF keep time,
// on the frequency and in the mode the rig reports.
void LogbookWindow::PrimeNewRecord(Record& record) {
  const QDateTime now = QDateTime::currentDateTimeUtc();
  // A date or time that LogDate or LogTime rejects is stored as 0, which the list shows blank.
  // Seconds are dropped, so a contact at 14:05:37 logs as 14:05.
  record.Set("DATE",
             LogDate({now.date().year(), now.date().month(), now.date().day()}).value_or(0));
  record.Set("TIMEON", LogTime(now.time().hour(), now.time().minute(), 0).value_or(0));
  // Without a rig, or with no current reading, only the date and time are primed.
  if (context().rig == nullptr || !context().rig->Current()) return;
  const RigReading& rig = *context().rig->Current();
  // The rig reports Hz and the log keeps MHz, so 14074000 Hz becomes 14.074.
  record.Set("FREQUENCY", rig.hz / 1e6);
  // A rig mode with no log equivalent leaves MODE empty.
  record.Set("MODE", LogbookWindowRules::LogMode(rig.mode));
}

void LogbookWindow::ExportCsv() {
  const QString chosen =
      desktop_.chooseFile(LogbookDesktop::Ask::kSave, tr("Specify an Export File Name"),
                          tr("Text Export Files (*.CSV)"), csvFile_);
  // Cancelling the dialog skips the write but still shows the last export if its file exists.
  if (!chosen.isEmpty()) {
    csvFile_ = chosen;
    // The columns the list shows, in the order it shows them.
    const QHeaderView& header = *list().horizontalHeader();
    std::vector<int> columns;
    std::vector<std::string> titles;
    // The visual index walks the columns as the operator arranged them, and logicalIndex maps each
    // back to its model column.
    for (int visual = 0; visual < header.count(); ++visual) {
      const int column = header.logicalIndex(visual);
      if (header.isSectionHidden(column)) continue;
      columns.push_back(column);
      titles.push_back(
          model().headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().toStdString());
    }
    QString error;
    // The header row comes from the visible column titles, followed by one CSV line for each
    // browser row.
    const WriteOutcome outcome = WriteExport(
        csvFile_, CsvLine(titles), browser().RowCount(),
        [this, &columns](size_t row, std::string& out) {
          std::vector<std::string> cells;
          for (const int column : columns) {
            // Each cell takes the model's ToolTipRole text for that row and column.
            cells.push_back(model()
                                .data(model().index(static_cast<int>(row), column), Qt::ToolTipRole)
                                .toString()
                                .toStdString());
          }
          out += CsvLine(cells);
        },
        this, error);
    // Only a failed write stops here. After a cancelled write the file holds what it had before,
    // and it is still shown if it exists.
    if (outcome == WriteOutcome::kFailed) {
      (void)context().messages.Show(kExportFailed, csvFile_.toStdString(), error.toStdString());
      return;
    }
  }
  if (QFileInfo(csvFile_).isFile()) desktop_.show(csvFile_);
}

void LogbookWindow::ExportAdif() {
  QString chosen = desktop_.chooseFile(LogbookDesktop::Ask::kSave, tr("Export ADIF"),
                                       tr("ADIF Files (*.adi)"), adifFile_);
  if (chosen.isEmpty()) return;
  // A name without a suffix gets ".adi", so "contacts" becomes "contacts.adi"; any other suffix is
  // kept.
  if (QFileInfo(chosen).suffix().isEmpty()) chosen += QStringLiteral(".adi");
  adifFile_ = chosen;
  // The creation stamp is in UTC, in yyyyMMdd HHmmss form, for AdifHeader.
  const std::string created =
      QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd HHmmss")).toStdString();
  QString error;
  const WriteOutcome outcome = WriteExport(
      adifFile_, AdifHeader(created), browser().RowCount(),
      [this](size_t row, std::string& out) { AppendAdifContact(browser().Row(row), out); }, this,
      error);
  // A cancelled export shows nothing; a successful one reports the number of rows in the list.
  if (outcome == WriteOutcome::kFailed) {
    (void)context().messages.Show(kExportFailed, adifFile_.toStdString(), error.toStdString());
  } else if (outcome == WriteOutcome::kWritten) {
    (void)context().messages.Show(kExportDone, adifFile_.toStdString(),
                                  std::to_string(browser().RowCount()));
  }
}

void LogbookWindow::ImportAdif() {
  const QString chosen = desktop_.chooseFile(LogbookDesktop::Ask::kOpenExisting, tr("Import ADIF"),
                                             tr("ADIF Files (*.adi *.ADI)"), adifFile_);
  if (chosen.isEmpty()) return;
  // The name is remembered even if the import fails, so the next dialog starts there.
  adifFile_ = chosen;
  QFile file(chosen);
  if (!file.open(QIODevice::ReadOnly)) {
    (void)context().messages.Show(kImportFailed, chosen.toStdString(),
                                  file.errorString().toStdString());
    return;
  }
  // The whole file is read and parsed before anything is added, so a parse problem stops the
  // import with the table untouched.
  const QByteArray bytes = file.readAll();
  AdifDocument document;
  if (const auto problem = ReadAdif(
          std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), document)) {
    (void)context().messages.Show(kImportFailed, chosen.toStdString(), *problem);
    return;
  }
  // The prefix table names the country of a call sign, when it is there.
  const std::filesystem::path prefixes =
      context().dataFolder / std::string(CatalogueTable("CALLPRE").defaultFile);
  CallsignLookup lookup({});
  // The lookup is used only when the prefix file exists and loads; otherwise the contacts are
  // imported with no lookup.
  const bool looksUp = std::filesystem::exists(prefixes) &&
                       CallsignLookup::Load(prefixes.string(), context().messages, lookup).ok();

  // Progress counts records. The callback shows how many are done and returns false once Cancel
  // has been pressed.
  QProgressDialog progress(tr("Importing..."), tr("Cancel"), 0,
                           static_cast<int>(document.records.size()), this);
  progress.setObjectName("IMPORTPROGRESS");
  progress.setWindowTitle(tr("Import ADIF"));
  NameProgressBar(progress, progress.labelText());
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(0);
  // The import and the reload both run inside model().Changing, which returns the lambda's result.
  const AdifImport result = model().Changing([&] {
    AdifImport imported = ImportAdifContacts(
        browser().table(), document, looksUp ? &lookup : nullptr, [&progress](size_t done, size_t) {
          progress.setValue(static_cast<int>(done));
          return !progress.wasCanceled();
        });
    (void)browser().Reload();
    return imported;
  });
  // The dialog is reset before the list refresh and the result message.
  progress.reset();
  RowsChanged();
  // The first row is selected, or none when the log book is empty.
  SelectRow(browser().RowCount() > 0 ? std::optional<size_t>(0) : std::nullopt);
  ShowImportResult(chosen, result);
}

void LogbookWindow::ShowImportResult(const QString& file, const AdifImport& result) {
  // A failure message replaces the summary.
  if (!result.failure.ok()) {
    (void)context().messages.Show(kImportFailed, file.toStdString(), result.failure.message);
    return;
  }
  (void)context().messages.Show(kImportSummary, file.toStdString(), result.Summary());
}

void LogbookWindow::closeEvent(QCloseEvent* event) {
  BrowseWindow::closeEvent(event);
  // announced_ is set only by a successful Open, so a window that never opened, or a second close
  // event, sends nothing.
  if (!announced_) return;
  announced_ = false;
  context().windows.Clear(WindowSlot::LogBook);
  if (QWidget* frame = context().windows.Window(Client::MainFrame)) {
    PostNumberedEvent(frame, kEventLogBookClosed);
  }
}

QWidget* OpenLogbookWindow(UiContext& context, QWidget* parent, LogbookDesktop desktop) {
  // Only one log book window exists at a time; an open one is brought forward instead.
  if (QWidget* shown = context.windows.Window(WindowSlot::LogBook)) return BringToFront(shown);
  auto window = std::make_unique<LogbookWindow>(context, std::move(desktop), parent);
  // If Open fails, the unique_ptr deletes the new window; on success the pointer is released and
  // returned.
  if (!window->Open()) return nullptr;
  return BringToFront(window.release());
}

}  // namespace sonarch
