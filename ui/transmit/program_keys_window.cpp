#include "ui/transmit/program_keys_window.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "data/startup/preserved_settings.h"
#include "ui/common/control_tip.h"
#include "ui/common/help_window.h"
#include "ui/common/window_keys.h"
#include "ui/common/window_placement.h"
#include "ui/transmit/program_key_dialog.h"

namespace sonarch {
ProgramKeysWindow::ProgramKeysWindow(UiContext& context, FrameTransmit& transmit, QWidget* parent)
    : QDialog(parent), context_(context), transmit_(transmit) {
  setObjectName(QString::fromUtf8(kProcedure.data(), kProcedure.size()));
  setWindowTitle(tr("External Program Setup"));
  setAttribute(Qt::WA_DeleteOnClose);
  HelpWindow::SetTopic(*this, kHelpKeyword);
  context_.windows.Fill(WindowSlot::ProgramKeys, this);

  auto* layout = new QGridLayout(this);
  for (int key = kFirstKey; key <= kLastKey; ++key) {
    const int row = key - kFirstKey;
    auto* program = new QLineEdit;
    program->setObjectName(QStringLiteral("F%1PRG").arg(key));
    program->setReadOnly(true);
    program->setMinimumWidth(program->fontMetrics().averageCharWidth() *
                             (ProgramKeyDialog::kLongestProgram + 2));
    SetTip(*program, tr("Program started by Ctrl-F%1").arg(key));
    programs_[static_cast<size_t>(row)] = program;
    auto* locate = new QPushButton(tr("..."));
    locate->setObjectName(QStringLiteral("LOCATE%1").arg(key));
    SetTip(*locate, tr("Choose the program of Ctrl-F%1").arg(key));
    connect(locate, &QPushButton::clicked, this, [this, key] { (void)EditKey(key); });
    auto* label = new QLabel(tr("Ctrl-F%1").arg(key));
    label->setBuddy(program);
    layout->addWidget(label, row, 0);
    layout->addWidget(program, row, 1);
    layout->addWidget(locate, row, 2);
  }
  auto* close = new QPushButton(tr("&Close"));
  close->setObjectName("CLOSE");
  SetTip(*close, tr("Close this window"));
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  layout->addWidget(close, kLastKey - kFirstKey + 1, 1, 1, 2, Qt::AlignRight);
  ShowPrograms();
  (void)WindowPlacement(IniFile(context_.dataFolder / kWindowPositionsFile))
      .Restore(*this, kProcedure);
}

ProgramKeysWindow::~ProgramKeysWindow() {
  if (context_.windows.Window(WindowSlot::ProgramKeys) == this)
    context_.windows.Clear(WindowSlot::ProgramKeys);
}

void ProgramKeysWindow::ShowPrograms() {
  for (int key = kFirstKey; key <= kLastKey; ++key) {
    QLineEdit* program = programs_[static_cast<size_t>(key - kFirstKey)];
    program->setText(
        QString::fromStdString(context_.settings.Get(FunctionKeySetting(key).program)));
    program->setCursorPosition(0);  // the start of a path says most
  }
}

bool ProgramKeysWindow::EditKey(int key) {
  ProgramKeyDialog editor(context_, transmit_, key, this);
  const bool saved = editor.exec() == QDialog::Accepted;
  ShowPrograms();
  return saved;
}

bool ProgramKeysWindow::event(QEvent* event) {
  return TakeHelpShortcutOverride(*event) || QDialog::event(event);
}

void ProgramKeysWindow::keyPressEvent(QKeyEvent* event) {
  if (!TakeToolWindowKey(*event, kHelpKeyword, context_.windows)) QDialog::keyPressEvent(event);
}

void ProgramKeysWindow::closeEvent(QCloseEvent* event) {
  (void)WindowPlacement(IniFile(context_.dataFolder / kWindowPositionsFile))
      .Save(*this, kProcedure);
  context_.windows.Clear(WindowSlot::ProgramKeys);
  QDialog::closeEvent(event);
}

}  // namespace sonarch
