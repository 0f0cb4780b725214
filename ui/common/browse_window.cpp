#include "ui/common/browse_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>

#include "data/catalogue/table_catalogue.h"
#include "ui/common/control_tip.h"
#include "ui/common/help_window.h"
#include "ui/common/window_keys.h"
#include "ui/common/window_placement.h"

namespace sonarch {
namespace {

constexpr uint16_t kConfirmDelete = 9;

std::vector<BrowseOrder> Orders(const BrowseSpec& spec) {
  std::vector<BrowseOrder> orders;
  for (const BrowseTab& tab : spec.tabs) orders.push_back(tab.order);
  return orders;
}

QPushButton* Button(const char* text, const char* name, const QString& tip) {
  auto* button = new QPushButton(QString::fromUtf8(text));
  button->setObjectName(name);
  SetTip(*button, tip);
  return button;
}

QPushButton* Button(const ButtonText& text, const char* name, const QString& usualTip) {
  return Button(text.text, name, text.tip != nullptr ? QString::fromUtf8(text.tip) : usualTip);
}

}  // namespace

BrowseWindow::BrowseWindow(UiContext& context, const BrowseSpec& spec, QWidget* parent)
    : QWidget(parent, Qt::Window),
      context_(context),
      spec_(spec),
      browser_(CatalogueTable(spec.table), Orders(spec), context.messages),
      model_(browser_, spec.columns, this),
      tabs_(new QTabBar),
      list_(new QTableView),
      top_(new QHBoxLayout),
      filter_(new QHBoxLayout),
      extra_(new QVBoxLayout),
      buttons_(new QHBoxLayout) {
  setObjectName(QString::fromUtf8(spec.procedure.data(), spec.procedure.size()));
  setWindowTitle(QString::fromUtf8(spec.title));
  setAttribute(Qt::WA_DeleteOnClose);

  tabs_->setObjectName("TABS");
  SetTip(*tabs_, tr("Sort order of the list"));
  for (const BrowseTab& tab : spec.tabs) tabs_->addTab(QString::fromUtf8(tab.text));

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top_);
  layout->addWidget(tabs_);
  if (spec.locateButton != nullptr) {
    locator_ = new QLineEdit;
    locator_->setObjectName("LOCATOR");
    SetTip(*locator_, tr("Type the beginning of the value to look for"));
    QPushButton* search = Button(spec.locateButton, "LOCATE",
                                 tr("Move to the first entry equal to or after the typed value"));
    connect(search, &QPushButton::clicked, this, &BrowseWindow::Locate);
    connect(locator_, &QLineEdit::returnPressed, this, &BrowseWindow::Locate);
    locator_->setMaxLength(spec.tabs.front().locatorCharacters);
    auto* row = new QHBoxLayout;
    row->addWidget(locator_, 1);
    row->addWidget(search);
    layout->addLayout(row);
  }

  layout->addLayout(filter_);
  ShowRecords(*list_, model_);
  SetTip(*list_, QString::fromUtf8(spec.title));
  const int charWidth = list_->fontMetrics().averageCharWidth();
  const int listWidth = FitColumns(*list_, spec.columns);
  list_->horizontalHeader()->setStretchLastSection(true);
  list_->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(list_->horizontalHeader(), &QHeaderView::customContextMenuRequested, this,
          &BrowseWindow::ChooseColumns);
  list_->installEventFilter(this);
  layout->addWidget(list_, 1);
  layout->addLayout(extra_);

  QHBoxLayout* buttons = buttons_;
  if (spec.viewButton) {
    QPushButton* view = Button("&View", "VIEW", tr("Read the whole highlighted entry"));
    connect(view, &QPushButton::clicked, this, &BrowseWindow::ViewRow);
    buttons->addWidget(view);
  }
  insert_ = Button(spec.insertButton, "INSERT", tr("Add an entry of your own"));
  change_ = Button(spec.changeButton, "CHANGE", tr("Change the highlighted entry (only your own)"));
  delete_ = Button(spec.deleteButton, "DELETE", tr("Delete the highlighted entry (only your own)"));
  QPushButton* close = Button(spec.closeButton, "CLOSE", tr("Close this window"));
  for (QPushButton* button : {insert_, change_, delete_, close}) buttons->addWidget(button);
  if (spec.helpButton) {
    QPushButton* help = Button("&Help", "HELP", tr("Help on this window"));
    connect(help, &QPushButton::clicked, this,
            [&spec] { HelpWindow::ShowTopic(spec.helpKeyword); });
    buttons->addWidget(help);
  }
  layout->addLayout(buttons);
  connect(insert_, &QPushButton::clicked, this, &BrowseWindow::InsertRow);
  connect(change_, &QPushButton::clicked, this, &BrowseWindow::ChangeRow);
  connect(delete_, &QPushButton::clicked, this, &BrowseWindow::DeleteRow);
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  connect(tabs_, &QTabBar::currentChanged, this, &BrowseWindow::SelectTab);
  connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          &BrowseWindow::UpdateButtons);
  connect(list_, &QTableView::doubleClicked, this, [this] {
    OpenForm(change_->isEnabled() ? RecordForm::Mode::kChange : RecordForm::Mode::kView);
  });
  resize(std::min(listWidth + 40, charWidth * 100), list_->fontMetrics().height() * 30);
}

BrowseWindow::~BrowseWindow() = default;

bool BrowseWindow::Open() {
  return OpenFile(
      (context_.dataFolder / std::string(CatalogueTable(spec_.table).defaultFile)).string());
}

bool BrowseWindow::OpenFile(const std::string& file) {
  const TableStatus opened = OpenTable(file);
  if (!opened) {
    if (opened.error == TableError::kNoFile) {
      (void)context_.messages.Show(spec_.openFailureMessage, file);
    } else {
      (void)context_.messages.Show(kProgramErrorMessage, file, opened.message);
    }
    return false;
  }
  RestorePlacement();
  return true;
}

TableStatus BrowseWindow::OpenTable(const std::string& fileName) {
  const TableStatus opened = model_.Changing([&] { return browser_.Open(fileName); });
  if (!opened) return opened;
  open_ = true;
  RowsChanged();
  SelectRow(browser_.RowCount() > 0 ? std::optional<size_t>(0) : std::nullopt);
  return {};
}

void BrowseWindow::RestorePlacement() {
  (void)WindowPlacement(IniFile(context_.dataFolder / kWindowPositionsFile))
      .Restore(*this, spec_.procedure);
}

std::optional<size_t> BrowseWindow::CurrentRow() const {
  const QModelIndex current = list_->currentIndex();
  if (!current.isValid()) return std::nullopt;
  return static_cast<size_t>(current.row());
}

void BrowseWindow::SelectRow(std::optional<size_t> row) {
  if (row) {
    const QModelIndex index = model_.index(static_cast<int>(*row), 0);
    list_->setCurrentIndex(index);
    list_->scrollTo(index, QAbstractItemView::PositionAtCenter);
  }
  UpdateButtons();
}

// The headings' menu shows and hides the columns; one always stays.
void BrowseWindow::ChooseColumns(const QPoint& at) {
  QHeaderView& header = *list_->horizontalHeader();
  QMenu menu(this);
  for (int column = 0; column < model_.columnCount(); ++column) {
    QAction* shown =
        menu.addAction(model_.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
    shown->setCheckable(true);
    shown->setChecked(!header.isSectionHidden(column));
    shown->setEnabled(header.isSectionHidden(column) ||
                      header.hiddenSectionCount() < model_.columnCount() - 1);
    connect(shown, &QAction::toggled, this,
            [this, column](bool on) { list_->setColumnHidden(column, !on); });
  }
  menu.exec(header.mapToGlobal(at));
}

void BrowseWindow::UpdateButtons() {
  const std::optional<size_t> row = CurrentRow();
  const bool mine = row && browser_.CanChange(*row);
  change_->setEnabled(mine);
  delete_->setEnabled(mine);
}

TableStatus BrowseWindow::ReadRows(const std::function<TableStatus()>& change) {
  const std::optional<size_t> row = CurrentRow();
  const int64_t id = row ? browser_.Row(*row).id() : 0;
  const TableStatus changed = model_.Changing(change);
  RowsChanged();
  std::optional<size_t> same = browser_.RowOf(id);
  if (!same && browser_.RowCount() > 0) same = 0;
  SelectRow(same);
  return changed;
}

void BrowseWindow::SelectTab(int tab) {
  if (locator_ != nullptr) {
    locator_->setMaxLength(spec_.tabs[static_cast<size_t>(tab)].locatorCharacters);
  }
  const TableStatus selected =
      ReadRows([&] { return browser_.SelectOrder(static_cast<size_t>(tab)); });
  if (!selected) ShowFailure(selected);
}

void BrowseWindow::Locate() {
  if (locator_ == nullptr) return;
  SelectRow(browser_.Locate(LocatorValue(locator_->text())));
  list_->setFocus();
}

void BrowseWindow::InsertRow() {
  OpenForm(RecordForm::Mode::kAdd);
}

void BrowseWindow::ChangeRow() {
  if (change_->isEnabled()) OpenForm(RecordForm::Mode::kChange);
}

void BrowseWindow::ViewRow() {
  OpenForm(RecordForm::Mode::kView);
}

void BrowseWindow::DeleteRow() {
  const std::optional<size_t> row = CurrentRow();
  if (!row || !browser_.CanChange(*row)) return;
  if (context_.messages.Show(kConfirmDelete) != Answer::kYes) return;
  const TableStatus deleted = model_.Changing([&] { return browser_.Delete(*row); });
  if (!deleted) ShowFailure(deleted);
  RowsChanged();
  if (browser_.RowCount() > 0)
    SelectRow(std::min(*row, browser_.RowCount() - 1));
  else
    SelectRow(std::nullopt);
}

void BrowseWindow::OpenForm(RecordForm::Mode mode) {
  const std::optional<size_t> row = CurrentRow();
  if (mode != RecordForm::Mode::kAdd && !row) return;
  Record record = mode == RecordForm::Mode::kAdd ? browser_.NewRecord() : browser_.Row(*row);
  if (mode == RecordForm::Mode::kAdd) PrimeNewRecord(record);
  RecordForm form(
      spec_.form, mode, std::move(record),
      [this, mode](const Record& values) { return Save(mode, values); }, this, Choices());
  form.exec();
}

TableStatus BrowseWindow::Save(RecordForm::Mode mode, const Record& record) {
  if (mode == RecordForm::Mode::kView) return {TableError::kInvalidValue, "Viewing saves nothing"};
  std::optional<size_t> row;
  TableStatus saved = model_.Changing([&] {
    return mode == RecordForm::Mode::kAdd ? browser_.Insert(record, row)
                                          : browser_.Change(record, row);
  });
  // A duplicate or a value outside its list has been reported by the table.
  if (!saved && saved.error != TableError::kDuplicate && saved.error != TableError::kInvalidValue) {
    ShowFailure(saved);
  }
  RowsChanged();
  SelectRow(row ? row : CurrentRow());
  return saved;
}

void BrowseWindow::ShowFailure(const TableStatus& status) {
  (void)context_.messages.Show(kProgramErrorMessage, {}, status.message);
}

bool BrowseWindow::event(QEvent* event) {
  return TakeHelpShortcutOverride(*event) || QWidget::event(event);
}

void BrowseWindow::keyPressEvent(QKeyEvent* event) {
  if (!TakeToolWindowKey(*event, spec_.helpKeyword, context_.windows))
    QWidget::keyPressEvent(event);
}

// Without a locator, a character typed into the list moves it to the first
// row that starts with it.
bool BrowseWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && locator_ == nullptr && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    if (text.size() == 1 && text[0].isPrint() &&
        !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      if (const auto row = browser_.FirstStartingWith(text.toStdString())) SelectRow(row);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void BrowseWindow::closeEvent(QCloseEvent* event) {
  if (open_) {
    open_ = false;
    Closing();
    SavePlacement(context_, *this, spec_.procedure);
    browser_.Close();
  }
  QWidget::closeEvent(event);
}

}  // namespace sonarch
