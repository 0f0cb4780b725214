#include "ui/reference/schedule_window.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include "data/catalogue/schedule_import.h"
#include "data/catalogue/table_catalogue.h"
#include "data/startup/preserved_settings.h"
#include "ui/common/control_tip.h"
#include "ui/common/dialog_units.h"
#include "ui/common/help_window.h"
#include "ui/common/qt_text.h"
#include "ui/common/table_browser.h"
#include "ui/common/web_address.h"
#include "ui/common/window_keys.h"
#include "ui/common/window_placement.h"
#include "ui/reference/query_form.h"

namespace sonarch {
namespace {

constexpr std::string_view kHelpKeyword = "~Browse ILGRadio Data Items";
constexpr std::string_view kQueryHelp = "~Query Statements";
constexpr const char* kTitle = "Browse ILGRadio Data Items";
constexpr uint16_t kNoData = 22;
constexpr uint16_t kConfirmDelete = 9;
constexpr uint16_t kOpenError = 1047;
constexpr int kShownQueryName = 100;
constexpr size_t kSkipsReported = 20;

const std::vector<BrowseColumn>& Columns() {
  static const std::vector<BrowseColumn> columns{
      {"Frequency", "FREQUENCY", 10, nullptr, 2},
      {"Station Name", "STATIONNAME", 22},
      {"Language", "LANGUAGE", 17},
      {"Station Callsign", "STATIONCALLSIGN", 5},
      {"Program Type", "PROGRAMTYPE", 1},
      {"Program Name", "PROGRAMNAME", 20},
      {"Days", "DAYS", 7},
      {"Target", "TARGET", 8},
      {"TX Location", "TXLOCATION", 25},
      {"Power", "POWER", 8},
      {"AZI", "AZI", 15},
      {"Remarks", "REMARKS", 15},
      {"Status", "STATUS", 1},
      {"MOD", "MOD", 1},
      {"NA", "NA", 2},
      {"CA", "CA", 2},
      {"SA", "SA", 2},
      {"EU", "EU", 2},
      {"AF", "AF", 2},
      {"ME", "ME", 2},
      {"AS", "AS", 2},
      {"AU", "AU", 2},
      {"PA", "PA", 2},
      {"CIRAF", "CIRAF", 8},
      {"ADM", "ADM", 3},
      {"Country", "COUNTRY", 18},
      {"Longitude", "LONGITUDE", 6},
      {"Latitude", "LATITUDE", 5},
      {"CIRAF Zone", "CIRAFZONE", 2},
      {"Region", "REGION", 20},
  };
  return columns;
}

QString FolderText(const std::filesystem::path& folder) {
  return QString::fromStdString(folder.string());
}

QPushButton* Button(const QString& text, const char* name, const QString& tip) {
  auto* button = new QPushButton(text);
  button->setObjectName(name);
  SetTip(*button, tip);
  return button;
}

QPushButton* SmallButton(QStyle::StandardPixmap icon, const char* name, const QString& tip) {
  QPushButton* button = Button({}, name, tip);
  button->setIcon(button->style()->standardIcon(icon));
  HelpWindow::SetTopic(*button, kQueryHelp);
  return button;
}

ScheduleDesktop WithDefaults(ScheduleDesktop desktop) {
  if (!desktop.chooseSchedule) {
    desktop.chooseSchedule = [](QWidget* parent, const QString& folder) {
      return QFileDialog::getOpenFileName(parent, QStringLiteral("Select ILGRadio File"), folder,
                                          QStringLiteral("ILGRadio (ilgs*.dbf)"));
    };
  }
  if (!desktop.chooseImport) {
    desktop.chooseImport = [](QWidget* parent, const QString& folder) {
      return QFileDialog::getOpenFileName(
          parent, QStringLiteral("Import Schedule"), folder,
          QStringLiteral("Semicolon-separated schedules (*.csv *.txt);;All files (*)"));
    };
  }
  if (!desktop.askQueryName) {
    desktop.askQueryName = [](QWidget* parent) {
      return QInputDialog::getText(parent, QStringLiteral("Save current query"),
                                   QStringLiteral("Save the query as:"));
    };
  }
  if (!desktop.openAddress) {
    desktop.openAddress = [](const QUrl& address) { QDesktopServices::openUrl(address); };
  }
  return desktop;
}

bool SameText(std::string_view a, std::string_view b) {
  return FoldCase(a) == FoldCase(b);
}

}  // namespace

bool ScheduleWindow::IsScheduleName(const std::filesystem::path& name) {
  return FoldCase(name.filename().string()).starts_with("ilgs") &&
         SameText(name.extension().string(), ".dbf");
}

ScheduleWindow* ScheduleWindow::Open(UiContext& context, QWidget* parent, ScheduleDesktop desktop) {
  auto* window = new ScheduleWindow(context, WithDefaults(std::move(desktop)), parent);
  std::filesystem::path name = context.settings.Get(kIlgDataFileSetting);
  std::error_code error;
  if (!IsScheduleName(name) || !std::filesystem::is_regular_file(window->InFolder(name), error)) {
    name = kEmptyFile;
    // When even this fails the operator is asked for a file below.
    (void)ScheduleFile::CreateEmpty(window->InFolder(name));
  }
  for (;;) {
    if (IsScheduleName(name) && std::filesystem::is_regular_file(window->InFolder(name), error)) {
      if (window->Load(name)) break;
      if (context.messages.AbortRetry(kOpenError, window->InFolder(name).string()) ==
          Answer::kAbort) {
        delete window;
        return nullptr;
      }
    }
    const QString chosen = window->desktop_.chooseSchedule(window, FolderText(context.dataFolder));
    if (chosen.isEmpty()) {
      delete window;
      return nullptr;
    }
    name = chosen.toStdString();
    if (!SameText(name.extension().string(), ".dbf")) name += ".dbf";
  }
  window->fileName_ = name;
  window->StoreFileName();
  window->UpdateTitle();
  window->OpenSavedQueries();
  window->open_ = true;
  (void)WindowPlacement(IniFile(context.dataFolder / kWindowPositionsFile))
      .Restore(*window, kProcedure);
  if (window->view_.RowCount() > 0) window->list_->selectRow(0);
  return window;
}

ScheduleWindow::ScheduleWindow(UiContext& context, ScheduleDesktop desktop, QWidget* parent)
    : QWidget(parent, Qt::Window),
      context_(context),
      desktop_(std::move(desktop)),
      model_(view_, Columns(), this),
      queries_(context.messages),
      savedQueries_(new QComboBox),
      list_(new QTableView),
      webPage_(Button(tr("&Web Page"), "WEBPAGE", {})) {
  setObjectName(Text(kProcedure));
  setWindowTitle(QString::fromUtf8(kTitle));
  setAttribute(Qt::WA_DeleteOnClose);
  HelpWindow::SetTopic(*this, kHelpKeyword);

  QPushButton* query =
      Button(tr("&Query"), "QUERY", tr("Build or type a query to filter the list"));
  HelpWindow::SetTopic(*query, kQueryHelp);
  auto* prompt = new QLabel(tr("&Query"));
  prompt->setBuddy(savedQueries_);
  savedQueries_->setObjectName("SAVEDQUERIES");
  savedQueries_->setPlaceholderText(tr("Select query..."));
  savedQueries_->setMinimumContentsLength(30);
  SetTip(*savedQueries_, tr("Select query..."));
  HelpWindow::SetTopic(*savedQueries_, kQueryHelp);
  QPushButton* clear =
      SmallButton(QStyle::SP_DialogResetButton, "CLEARQUERY", tr("Clear the current query..."));
  QPushButton* remove =
      SmallButton(QStyle::SP_TrashIcon, "REMOVEQUERY", tr("Remove from saved queries..."));
  QPushButton* save =
      SmallButton(QStyle::SP_DialogSaveButton, "SAVEQUERY", tr("Save current query..."));
  QPushButton* queryHelp =
      SmallButton(QStyle::SP_MessageBoxQuestion, "QUERYHELP", tr("Query help..."));
  QPushButton* select = Button(tr("Select File"), "SELECTFILE", tr("Choose another schedule file"));
  QPushButton* import =
      Button(tr("&Import Schedule..."), "IMPORT",
             tr("Convert a semicolon-separated schedule list into a schedule file and open it"));

  auto* top = new QHBoxLayout;
  top->addWidget(query);
  top->addWidget(prompt);
  top->addWidget(savedQueries_, 1);
  for (QPushButton* button : {clear, remove, save, queryHelp}) top->addWidget(button);
  top->addWidget(select);
  top->addWidget(import);

  ShowRecords(*list_, model_);
  SetTip(*list_, tr("Browsing Records"));
  list_->setStatusTip(tr("Browsing Records"));
  list_->setShowGrid(true);  // each column has its right border
  QHeaderView* headings = list_->horizontalHeader();
  headings->setSectionResizeMode(QHeaderView::Interactive);
  headings->setSectionsClickable(true);
  headings->setSortIndicatorShown(true);
  headings->setSortIndicator(0, Qt::AscendingOrder);
  (void)FitColumns(*list_, Columns());

  QPushButton* close = Button({}, "CLOSE", tr("Close this window"));
  close->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  QPushButton* help = Button(tr("Help"), "HELP", tr("Help on this window"));
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(webPage_);
  bottom->addStretch();
  bottom->addWidget(close);
  bottom->addWidget(help);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(list_, 1);
  layout->addLayout(bottom);

  const std::string address = context.settings.Has(kIlgWebPageSetting)
                                  ? context.settings.Get(kIlgWebPageSetting)
                                  : std::string();
  const bool hasAddress = !WebAddress(QString::fromStdString(address)).isEmpty();
  webPage_->setEnabled(hasAddress);
  SetTip(*webPage_,
         hasAddress
             ? tr("Open the schedule service's web page: %1").arg(QString::fromStdString(address))
             : tr("No web address is set: give one as ILGWebPage=... in the "
                  "[Preserved] section of SETTINGS.INI"));

  connect(query, &QPushButton::clicked, this, &ScheduleWindow::EditQuery);
  connect(savedQueries_, &QComboBox::activated, this, &ScheduleWindow::ApplySavedQuery);
  connect(clear, &QPushButton::clicked, this, &ScheduleWindow::ClearQuery);
  connect(remove, &QPushButton::clicked, this, &ScheduleWindow::RemoveSavedQuery);
  connect(save, &QPushButton::clicked, this, [this] {
    const QString name = desktop_.askQueryName(this).trimmed();
    if (!name.isEmpty()) (void)SaveQuery(name);
  });
  connect(queryHelp, &QPushButton::clicked, this, [] { HelpWindow::ShowTopic(kQueryHelp); });
  connect(select, &QPushButton::clicked, this, &ScheduleWindow::SelectFile);
  connect(import, &QPushButton::clicked, this, &ScheduleWindow::ImportSchedule);
  connect(headings, &QHeaderView::sectionClicked, this, &ScheduleWindow::SortByColumn);
  connect(webPage_, &QPushButton::clicked, this, &ScheduleWindow::OpenWebPage);
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  connect(help, &QPushButton::clicked, this, [] { HelpWindow::ShowTopic(kHelpKeyword); });
  resize(DialogUnits(font()).Size(422, 208));
}

std::filesystem::path ScheduleWindow::InFolder(const std::filesystem::path& name) const {
  return name.is_absolute() ? name : context_.dataFolder / name;
}

void ScheduleWindow::Refresh(const std::function<void()>& change) {
  model_.Changing([&] {
    change();
    return true;
  });
}

bool ScheduleWindow::Load(const std::filesystem::path& name) {
  std::error_code error;
  const std::filesystem::path path = InFolder(name);
  bool loaded = false;
  Refresh([&] {
    // A missing file is a failure here: only the empty default is created.
    loaded = std::filesystem::is_regular_file(path, error) && file_.Open(path).ok();
    view_.Reset();
  });
  list_->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
  return loaded;
}

void ScheduleWindow::Switch(const std::filesystem::path& name) {
  if (!Load(name)) {
    (void)context_.messages.Show(kOpenError, InFolder(name).string());
    if (!Load(fileName_)) {
      close();
      return;
    }
  } else {
    fileName_ = name;
    StoreFileName();
  }
  UpdateTitle();
  if (view_.RowCount() > 0) list_->selectRow(0);
}

// A file in the data folder is named without the folder, as the default is.
void ScheduleWindow::StoreFileName() {
  std::error_code error;
  std::filesystem::path stored = fileName_;
  if (std::filesystem::equivalent(InFolder(fileName_).parent_path(), context_.dataFolder, error)) {
    stored = fileName_.filename();
  }
  context_.Store(kIlgDataFileSetting, stored.string());
}

void ScheduleWindow::UpdateTitle() {
  const std::string name = fileName_.stem().string();
  setWindowTitle(name.empty() ? QString::fromUtf8(kTitle)
                              : QString::fromUtf8(kTitle) + " - " + QString::fromStdString(name));
}

void ScheduleWindow::SelectFile() {
  const QString chosen = desktop_.chooseSchedule(this, FolderText(context_.dataFolder));
  if (chosen.isEmpty()) return;
  const std::filesystem::path name = chosen.toStdString();
  if (!IsScheduleName(name)) {
    (void)context_.messages.Show(kOpenError, name.string());
    return;
  }
  Switch(name);
}

void ScheduleWindow::ImportSchedule() {
  const QString chosen = desktop_.chooseImport(this, FolderText(context_.dataFolder));
  if (chosen.isEmpty()) return;
  const std::filesystem::path source = chosen.toStdString();
  const std::filesystem::path name = ScheduleNameFor(source);
  ImportReport report;
  if (Status imported = ImportScheduleText(source, InFolder(name), report); !imported) {
    (void)context_.messages.Show(kProgramErrorMessage, {}, imported.message());
    return;
  }
  (void)context_.messages.ShowText(Severity::kNotice, "Import Schedule",
                                   report.Summary(name.string(), kSkipsReported));
  Switch(name);
}

void ScheduleWindow::OpenWebPage() {
  const QUrl address =
      WebAddress(QString::fromStdString(context_.settings.Get(kIlgWebPageSetting)));
  if (!address.isEmpty()) desktop_.openAddress(address);
}

void ScheduleWindow::SortByColumn(int section) {
  const auto& column = Columns().at(static_cast<size_t>(section));
  const int index = CatalogueTable("ILGA").ColumnIndex(column.field);
  Refresh([&] { view_.SortBy(static_cast<size_t>(index)); });
  list_->horizontalHeader()->setSortIndicator(section, Qt::AscendingOrder);
  if (view_.RowCount() > 0) list_->selectRow(0);
}

std::optional<QueryError> ScheduleWindow::ApplyQuery(const QString& text) {
  auto parsed = ScheduleQuery::Parse(text.toStdString());
  if (auto* error = std::get_if<QueryError>(&parsed)) return *error;
  Refresh([&] { view_.Filter(std::move(std::get<ScheduleQuery>(parsed))); });
  if (view_.RowCount() > 0) list_->selectRow(0);
  return std::nullopt;
}

void ScheduleWindow::EditQuery() {
  QueryForm form(
      QString::fromStdString(view_.Query().Text()),
      [this](const QString& text) { return ApplyQuery(text); }, this);
  if (form.exec() == QDialog::Accepted) savedQueries_->setCurrentIndex(-1);
}

void ScheduleWindow::ClearQuery() {
  Refresh([&] { view_.Filter({}); });
  savedQueries_->setCurrentIndex(-1);
  if (view_.RowCount() > 0) list_->selectRow(0);
}

void ScheduleWindow::OpenSavedQueries() {
  const TableStatus opened =
      queries_.Open((context_.dataFolder / CatalogueTable("QUERY").defaultFile).string());
  if (!opened) (void)context_.messages.Show(kProgramErrorMessage, {}, opened.message);
  ShowSavedQueries();
}

void ScheduleWindow::ShowSavedQueries() {
  savedQueries_->clear();
  for (const SavedQuery& query : queries_.List()) {
    savedQueries_->addItem(Text(query.name).left(kShownQueryName));
    savedQueries_->setItemData(savedQueries_->count() - 1, Text(query.text), Qt::ToolTipRole);
  }
  savedQueries_->setCurrentIndex(-1);
}

bool ScheduleWindow::SaveQuery(const QString& name) {
  const std::string text = view_.Query().Text();
  const std::string key = name.trimmed().toStdString();
  if (text.empty() || key.empty()) {
    (void)context_.messages.Show(kNoData);
    return false;
  }
  if (!queries_.IsOpen()) return false;
  const TableStatus saved = queries_.Save(key, text);
  ShowSavedQueries();
  if (!saved) {
    (void)context_.messages.Show(kProgramErrorMessage, {}, saved.message);
    return false;
  }
  if (const std::optional<size_t> shown = queries_.Find(key)) {
    savedQueries_->setCurrentIndex(static_cast<int>(*shown));
  }
  return true;
}

void ScheduleWindow::ApplySavedQuery(int index) {
  if (index < 0 || static_cast<size_t>(index) >= queries_.List().size()) return;
  const SavedQuery& query = queries_.List()[static_cast<size_t>(index)];
  if (const std::optional<QueryError> error = ApplyQuery(Text(query.text))) {
    // Only a query table written elsewhere can hold such a text.
    (void)context_.messages.Show(kProgramErrorMessage, {},
                                 "The saved query \"" + query.name +
                                     "\" cannot be read at "
                                     "position " +
                                     std::to_string(error->position) + ": " + error->reason);
  }
}

void ScheduleWindow::RemoveSavedQuery() {
  const int index = savedQueries_->currentIndex();
  if (index < 0 || static_cast<size_t>(index) >= queries_.List().size()) return;
  if (context_.messages.Show(kConfirmDelete) != Answer::kYes) return;
  const TableStatus removed = queries_.Remove(static_cast<size_t>(index));
  if (!removed) (void)context_.messages.Show(kProgramErrorMessage, {}, removed.message);
  ShowSavedQueries();
}

bool ScheduleWindow::event(QEvent* event) {
  return TakeHelpShortcutOverride(*event) || QWidget::event(event);
}

void ScheduleWindow::keyPressEvent(QKeyEvent* event) {
  const std::string topic = HelpWindow::TopicFor(focusWidget());
  if (!TakeToolWindowKey(*event, topic, context_.windows)) QWidget::keyPressEvent(event);
}

void ScheduleWindow::closeEvent(QCloseEvent* event) {
  if (open_) {
    open_ = false;
    SavePlacement(context_, *this, kProcedure);
    queries_.Close();
  }
  QWidget::closeEvent(event);
}

}  // namespace sonarch
