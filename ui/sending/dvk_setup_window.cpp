#include "ui/sending/dvk_setup_window.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/startup/preserved_settings.h"
#include "ui/common/control_tip.h"
#include "ui/common/dialog_units.h"
#include "ui/common/help_window.h"
#include "ui/common/window_keys.h"
#include "ui/common/window_placement.h"
#include "ui/sending/dvk_key_editor.h"
#include "ui/sending/playback_tool.h"

namespace sonarch {

DvkSetupWindow::DvkSetupWindow(UiContext& context, ClipPlayback& clips, QWidget* parent)
    : QWidget(parent, Qt::Window), context_(context), clips_(clips) {
  setObjectName(QString::fromUtf8(kProcedure.data(), kProcedure.size()));
  setWindowTitle(QStringLiteral("Digital Voice Keyer Setup"));
  setAttribute(Qt::WA_DeleteOnClose);
  HelpWindow::SetTopic(*this, kHelpKeyword);
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  for (int key = kFirstDvkKey; key <= kLastDvkKey; ++key) {
    const QString name = QStringLiteral("F%1").arg(key);
    auto* prompt = new QLabel(name, this);
    auto* file = new QLineEdit(this);
    file->setObjectName(name + QStringLiteral("WAVE"));
    file->setReadOnly(true);
    file->setMinimumWidth(DialogUnits(font()).X(180));
    SetTip(*file, tr("Wave file sent by %1").arg(name));
    prompt->setBuddy(file);
    auto* locate = new QPushButton(tr("..."), this);
    locate->setObjectName(QStringLiteral("LOOKUP") + name);
    locate->setFixedWidth(DialogUnits(font()).X(16));
    SetTip(*locate, tr("Choose the wave file of %1").arg(name));
    connect(locate, &QPushButton::clicked, this, [this, key] { EditKey(key); });
    grid->addWidget(prompt, key, 0);
    grid->addWidget(file, key, 1);
    grid->addWidget(locate, key, 2);
    files_[static_cast<std::size_t>(key)] = file;
  }
  layout->addLayout(grid);
  auto* close = new QPushButton(tr("&Close"), this);
  close->setObjectName(QStringLiteral("CLOSE"));
  SetTip(*close, tr("Close this window"));
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  layout->addWidget(close, 0, Qt::AlignRight);
  ShowFiles();
  RestorePlacement(context_, *this, kProcedure);
}

void DvkSetupWindow::ShowFiles() {
  for (int key = kFirstDvkKey; key <= kLastDvkKey; ++key)
    files_[static_cast<std::size_t>(key)]->setText(
        QString::fromStdString(context_.settings.Get(FunctionKeySetting(key).wave)));
}

void DvkSetupWindow::EditKey(int key) {
  DvkKeyEditor editor(context_, clips_, key, this);
  editor.exec();
  ShowFiles();
}

bool DvkSetupWindow::event(QEvent* event) {
  return TakeHelpShortcutOverride(*event) || QWidget::event(event);
}

void DvkSetupWindow::keyPressEvent(QKeyEvent* event) {
  if (!TakeToolWindowKey(*event, kHelpKeyword, context_.windows)) QWidget::keyPressEvent(event);
}

void DvkSetupWindow::closeEvent(QCloseEvent* event) {
  SavePlacement(context_, *this, kProcedure);
  QWidget::closeEvent(event);
}

}  // namespace sonarch
