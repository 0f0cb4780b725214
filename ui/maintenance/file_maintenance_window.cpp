/*
 * Runs the opening check of every table file through FileMaintenance behind a small "Please be
 * patient" window. Unless an upgrade switch was given and the check passed, it then shows a dialog
 * that lists the entries FileMaintenance holds. Each list row keeps its entry's index in a data
 * role, so column sorting never breaks the link back to files_.entries(). ShowEntry redraws one
 * row from its entry after every change. Perform walks the tagged entries in entry order and runs
 * one action per file, while a separate progress window names the file, the action and how many
 * are left; the dialog's controls stay disabled until the loop ends.
 */
#include "ui/maintenance/file_maintenance_window.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "data/catalogue/table_catalogue.h"
#include "data/startup/startup_sequence.h"
#include "ui/common/control_tip.h"
#include "ui/common/dialog_units.h"
#include "ui/common/help_window.h"
#include "ui/common/qt_text.h"
#include "ui/common/window_keys.h"

namespace sonarch {
namespace {

// Column positions in the tree; the tag column also carries each row's hidden entry index under
// kIndexRole.
enum ListColumn { kTagColumn, kFileColumn, kRecordsColumn, kDiskColumn };
// Role under which each row keeps its index into files_.entries(), stored as qulonglong so it
// stays attached to the row when sorting moves it.
constexpr int kIndexRole = Qt::UserRole;
// Shown in the tag column of a tagged entry; an untagged entry shows an empty cell.
const QString kTagMark = QStringLiteral("*");

// The small window that shows which file the opening check is at.
class PatienceWindow final : public QWidget {
 public:
  // A parentless dialog-style window with only a title bar; it is not shown until the first
  // Checking call, so a check that reports no file never puts it on screen.
  PatienceWindow()
      : QWidget(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint),
        file_(new QLabel(this)) {
    setObjectName("PleaseBePatient");
    setWindowTitle("Please be patient...");
    file_->setObjectName("Checking");
    // The width comes from dialog units of the current font, so the label's room follows the font
    // size.
    file_->setMinimumWidth(DialogUnits(font()).X(200));
    SetTip(*file_, "The table file being checked");
    (new QVBoxLayout(this))->addWidget(file_);
  }
  // Called once for each file reported by the check; processEvents lets the new text and the first
  // show paint while control is still inside the check rather than back in the event loop.
  void Checking(const std::string& file) {
    file_->setText(Text(CheckingText(file)));
    if (!isVisible()) show();
    QApplication::processEvents();
  }

 private:
  QLabel* file_;
};

// One operation button: object name, label with its & mnemonic, tooltip, and the action that
// Perform runs for it.
struct ButtonSpec {
  const char* name;
  const char* text;
  const char* tip;
  MaintenanceAction action;
};

// Buttons are added in this order beneath Untag All, so the array order is the on-screen order.
constexpr ButtonSpec kOperations[] = {
    {"BUILD", "&Build Keys", "Build a files keys", MaintenanceAction::kBuild},
    {"PACK", "&Pack", "Remove deleted records", MaintenanceAction::kPack},
    {"UNLOCK", "&Unlock", "Release held/locked records", MaintenanceAction::kUnlock},
    {"FIX", "&Fix", "Recover/Repair a damaged file", MaintenanceAction::kFix},
    {"REFRESH", "&Refresh", "Rebuild a file with the same contents", MaintenanceAction::kRefresh},
    {"UPGRADE", "&Upgrade", "Upgrade a file from a previous version", MaintenanceAction::kUpgrade},
    {"INFO", "&Info", "ReDisplay/ReCalculate information about a file", MaintenanceAction::kInfo},
};

// Auto-default is off, so a focused button does not become the one Enter presses in the dialog.
QPushButton* Button(const char* name, const char* text, const char* tip) {
  auto* button = new QPushButton(QString::fromUtf8(text));
  button->setObjectName(name);
  button->setAutoDefault(false);
  SetTip(*button, QString::fromUtf8(tip));
  return button;
}

}  // namespace

void RunFileMaintenance(UiContext& context, UpgradeServices& services,
                        std::function<void()> openDiagnostics) {
  // The name callback maps a table prefix to its file name through the catalogue and the current
  // settings; it captures context by reference, so context must outlive files.
  FileMaintenance files(services, context.messages, context.dataFolder,
                        [&context](std::string_view prefix) {
                          return TableFileName(CatalogueTable(prefix), &context.settings);
                        });
  // An empty value means no single file was named, and Check receives it unchanged.
  const std::string only = services.commandLine.SwitchValue(kSwitchUpgrade, "");
  // The patience window lives only inside this lambda, so it is destroyed and leaves the screen
  // before the maintenance window opens.
  const bool passed = [&] {
    PatienceWindow patience;
    return files.Check(only, [&patience](const std::string& file) { patience.Checking(file); });
  }();
  // Example: /Upgrade=name with a passing check returns here; a failed check, or a passing one
  // with neither switch, goes on to the window.
  if (passed && (!only.empty() || services.commandLine.HasSwitch(kSwitchUpgradeAll))) return;
  // The window keeps a reference to files, so it runs modally here while files is still alive.
  FileMaintenanceWindow window(files, context, std::move(openDiagnostics));
  window.exec();
}

// progress_ is a separate dialog-style window owned by this one, with only a title bar; it stays
// hidden except while Perform runs.
FileMaintenanceWindow::FileMaintenanceWindow(FileMaintenance& files, UiContext& context,
                                             std::function<void()> openDiagnostics, QWidget* parent)
    : QDialog(parent),
      files_(files),
      context_(context),
      openDiagnostics_(std::move(openDiagnostics)),
      list_(new QTreeWidget),
      progress_(new QWidget(this, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint)),
      currentFile_(new QLabel),
      action_(new QLabel),
      filesLeft_(new QLabel) {
  setObjectName("FileMaintenance");
  setWindowTitle("File Maintenance");
  HelpWindow::SetTopic(*this, kHelpKeyword);
  // The bold font is set on the whole dialog, so the children and every DialogUnits size below are
  // based on it.
  QFont bold = font();
  bold.setBold(true);
  setFont(bold);

  list_->setObjectName("FILES");
  SetTip(*list_, "Click a file to tag or untag it");
  list_->setHeaderLabels({"", "File", "Records", "Disk name"});
  list_->setRootIsDecorated(false);
  list_->header()->setSortIndicator(-1, Qt::AscendingOrder);  // list order until one is chosen
  list_->setSortingEnabled(true);
  // With no selection a click only toggles the tag through itemClicked, so the tag mark is the
  // only visible state of a row.
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  connect(list_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { Toggle(item); });

  auto* buttons = new QVBoxLayout;
  QPushButton* untag = Button("UNTAGALL", "&Untag All", "Untag all files");
  connect(untag, &QPushButton::clicked, this, [this] {
    // Untag All changes only the model, so every row is redrawn afterwards.
    files_.UntagAll();
    for (size_t i = 0; i < files_.entries().size(); ++i) ShowEntry(i);
  });
  buttons->addWidget(untag);
  for (const ButtonSpec& spec : kOperations) {
    QPushButton* button = Button(spec.name, spec.text, spec.tip);
    // Each lambda captures its own action by value, so one loop wires all the operation buttons.
    connect(button, &QPushButton::clicked, this, [this, action = spec.action] { Perform(action); });
    buttons->addWidget(button);
  }
  QPushButton* diagnostics =
      Button("DIAGNOSTICS", "&Diagnostics", "Show the diagnostics information");
  connect(diagnostics, &QPushButton::clicked, this, &FileMaintenanceWindow::Diagnostics);
  buttons->addWidget(diagnostics);
  // The stretch pushes Done to the bottom of the button column.
  buttons->addStretch();
  QPushButton* done = Button("DONE", "&Done", "Close this window");
  connect(done, &QPushButton::clicked, this, &QDialog::accept);
  buttons->addWidget(done);

  auto* layout = new QHBoxLayout(this);
  // Stretch factor 1 gives the list all the width the button column does not need.
  layout->addWidget(list_, 1);
  layout->addLayout(buttons);

  progress_->setObjectName("MaintenanceProgress");
  progress_->setWindowTitle("File Maintenance");
  currentFile_->setObjectName("CurrentFile");
  action_->setObjectName("Action");
  filesLeft_->setObjectName("FilesLeft");
  SetTip(*currentFile_, "The file being worked on");
  SetTip(*action_, "What is being done to it");
  SetTip(*filesLeft_, "How many tagged files come after it");
  auto* form = new QFormLayout(progress_);
  form->addRow("Current File", currentFile_);
  form->addRow("Action", action_);
  form->addRow("Files Left", filesLeft_);
  progress_->setMinimumWidth(DialogUnits(font()).X(220));

  Fill();
  // 320 by 220 dialog units, scaled by the bold font set above.
  resize(DialogUnits(font()).Size(320, 220));
}

// Rebuilds the list from scratch; each new item gets its entry index before ShowEntry runs,
// because ShowEntry finds rows only by that index. The disk name column is left out of the resize
// since the last column stretches to fill the width.
void FileMaintenanceWindow::Fill() {
  list_->clear();
  for (size_t i = 0; i < files_.entries().size(); ++i) {
    auto* item = new QTreeWidgetItem(list_);
    item->setData(kTagColumn, kIndexRole, static_cast<qulonglong>(i));
    ShowEntry(i);
  }
  for (int column : {kTagColumn, kFileColumn, kRecordsColumn})
    list_->resizeColumnToContents(column);
}

// Searches by stored index rather than by row, since sorting reorders rows; it returns null for an
// index no row has, so ShowEntry needs an index that Fill has already given a row.
QTreeWidgetItem* FileMaintenanceWindow::ItemOf(size_t index) const {
  for (int row = 0; row < list_->topLevelItemCount(); ++row) {
    QTreeWidgetItem* item = list_->topLevelItem(row);
    if (item->data(kTagColumn, kIndexRole).toULongLong() == index) return item;
  }
  return nullptr;
}

// Rewrites every column of one row from its entry; an entry without a record count shows a blank
// records cell.
void FileMaintenanceWindow::ShowEntry(size_t index) {
  QTreeWidgetItem* item = ItemOf(index);
  const MaintenanceEntry& entry = files_.entries()[index];
  item->setText(kTagColumn, entry.tagged ? kTagMark : QString());
  item->setText(kFileColumn, QString::fromStdString(entry.label));
  item->setText(kRecordsColumn, entry.records ? QString::number(*entry.records) : QString());
  item->setTextAlignment(kRecordsColumn, Qt::AlignRight | Qt::AlignVCenter);
  item->setText(kDiskColumn, QString::fromStdString(entry.diskName));
}

// Reads the index stored in the clicked row, not its position, so the right entry flips even after
// a sort.
void FileMaintenanceWindow::Toggle(QTreeWidgetItem* item) {
  const size_t index = item->data(kTagColumn, kIndexRole).toULongLong();
  files_.entries()[index].tagged = !files_.entries()[index].tagged;
  ShowEntry(index);
}

// The window stays on the screen and repaints between files; each file's
// own long steps report through the upgrade's progress window.
void FileMaintenanceWindow::Perform(MaintenanceAction action) {
  // `auto` makes a copy, so the loop works from the tags as they stood when the button was
  // pressed, whatever Run does to the live entries.
  const auto entries = files_.entries();
  auto left = std::ranges::count_if(entries, [](const MaintenanceEntry& e) { return e.tagged; });
  // With nothing tagged, return before any control is disabled or the progress window is shown.
  if (left == 0) return;
  SetControlsEnabled(false);
  action_->setText(Text(ActionText(action)));
  progress_->show();
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i].tagged) continue;
    currentFile_->setText(QString::fromStdString(entries[i].diskName));
    // The pre-decrement shows the tagged files after this one: with three tagged, the label reads
    // 2, then 1, then 0.
    filesLeft_->setText(QString::number(--left));
    // Paints the progress labels before the synchronous Run call takes over.
    QApplication::processEvents();
    (void)files_.Run(action, i);  // a failure has been shown; the others still run
    // Redraws from the live entry, so whatever Run changed in it shows.
    ShowEntry(i);
  }
  progress_->hide();
  SetControlsEnabled(true);
}

// Between files the events come through; the operator cannot start
// another operation meanwhile.
void FileMaintenanceWindow::SetControlsEnabled(bool enabled) {
  list_->setEnabled(enabled);
  // findChildren searches recursively, so Untag All, Done, Diagnostics and every operation button
  // are covered.
  for (QPushButton* button : findChildren<QPushButton*>()) button->setEnabled(enabled);
}

// Opens the diagnostics through the callback when one was given, then recomputes and redraws every
// entry.
void FileMaintenanceWindow::Diagnostics() {
  if (openDiagnostics_) openDiagnostics_();
  for (size_t i = 0; i < files_.entries().size(); ++i) {
    files_.Recompute(i);
    ShowEntry(i);
  }
}

bool FileMaintenanceWindow::event(QEvent* event) {
  // A help shortcut claimed here is consumed before QDialog sees the event.
  if (TakeHelpShortcutOverride(*event)) return true;
  return QDialog::event(event);
}

void FileMaintenanceWindow::keyPressEvent(QKeyEvent* event) {
  // Keys that TakeToolWindowKey does not take go on to the normal dialog handling.
  if (!TakeToolWindowKey(*event, kHelpKeyword, context_.windows)) QDialog::keyPressEvent(event);
}

}  // namespace sonarch
