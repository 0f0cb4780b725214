#include "ui/transmit/program_key_dialog.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>

#include "data/startup/preserved_settings.h"
#include "ui/common/control_tip.h"
#include "ui/common/help_window.h"
#include "ui/common/window_keys.h"
#include "ui/transmit/frame_transmit.h"
#include "ui/transmit/program_keys_window.h"
#include "ui/transmit/program_launcher.h"

namespace sonarch {
namespace {

// Only what can be started: executable files and ".desktop" launchers, and
// the folders to find them in.
class LaunchableFiles final : public QSortFilterProxyModel {
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;

 protected:
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
    const auto* files = static_cast<const QFileSystemModel*>(sourceModel());
    return IsLaunchable(files->filePath(files->index(row, 0, parent)));
  }
};

QPushButton* Button(const QString& text, const char* name, const QString& tip) {
  auto* button = new QPushButton(text);
  button->setObjectName(name);
  SetTip(*button, tip);
  return button;
}

}  // namespace

ProgramKeyDialog::ProgramKeyDialog(UiContext& context, FrameTransmit& transmit, int key,
                                   QWidget* parent)
    : QDialog(parent), context_(context), transmit_(transmit), key_(key), program_(new QLineEdit) {
  setObjectName("ProgramKey");
  setWindowTitle(tr("F%1 Key Program").arg(key));
  HelpWindow::SetTopic(*this, ProgramKeysWindow::kHelpKeyword);

  program_->setObjectName("MACRO");
  program_->setReadOnly(true);
  program_->setMaxLength(kLongestProgram);
  SetTip(*program_, tr("Program started by Ctrl-F%1").arg(key));
  program_->setMinimumWidth(program_->fontMetrics().averageCharWidth() * (kLongestProgram + 2));
  SetProgram(QString::fromStdString(context_.settings.Get(FunctionKeySetting(key).program)));

  auto* locate = Button(tr("..."), "LOOKUPFILE", tr("Select the program for this key"));
  connect(locate, &QPushButton::clicked, this, &ProgramKeyDialog::Locate);
  auto* run = Button(tr("&Run"), "RUN", tr("Start the program now"));
  connect(run, &QPushButton::clicked, this, &ProgramKeyDialog::Run);
  auto* save = Button(tr("&Save"), "OKBUTTON", tr("Assign program to function key"));
  save->setDefault(true);
  connect(save, &QPushButton::clicked, this, &ProgramKeyDialog::Save);
  auto* cancel = Button(tr("&Cancel"), "CANCEL", tr("Exit without saving"));
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(tr("Program:")), 0, 0);
  layout->addWidget(program_, 0, 1, 1, 3);
  layout->addWidget(locate, 0, 4);
  layout->addWidget(run, 1, 1);
  layout->addWidget(save, 1, 2);
  layout->addWidget(cancel, 1, 3);
}

void ProgramKeyDialog::SetProgram(const QString& path) {
  program_->setText(path.left(kLongestProgram));
  program_->setCursorPosition(0);
}

QString ProgramKeyDialog::Program() const {
  return program_->text();
}

void ProgramKeyDialog::Locate() {
  QFileDialog dialog(this, tr("Select Program for Function Key"), QStringLiteral("/"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilter(tr("Program Files (*)"));
  dialog.setProxyModel(new LaunchableFiles(&dialog));
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
    SetProgram(dialog.selectedFiles().constFirst());
}

void ProgramKeyDialog::Run() {
  transmit_.RunProgram(Program());
}

void ProgramKeyDialog::Save() {
  if (context_.Store(FunctionKeySetting(key_).program, Program().toStdString()))
    (void)context_.settings.Save();
  accept();
}

bool ProgramKeyDialog::event(QEvent* event) {
  return TakeHelpShortcutOverride(*event) || QDialog::event(event);
}

void ProgramKeyDialog::keyPressEvent(QKeyEvent* event) {
  if (!TakeToolWindowKey(*event, ProgramKeysWindow::kHelpKeyword, context_.windows))
    QDialog::keyPressEvent(event);
}

}  // namespace sonarch
