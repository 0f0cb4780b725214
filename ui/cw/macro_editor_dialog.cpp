#include "ui/cw/macro_editor_dialog.h"

#include <QFont>
#include <QLineEdit>
#include <QPushButton>

#include "data/startup/ini_file.h"
#include "data/startup/preserved_settings.h"
#include "ui/common/control_tip.h"
#include "ui/common/dialog_units.h"
#include "ui/common/help_window.h"
#include "ui/common/window_placement.h"
#include "ui/cw/cw_control_window.h"
#include "ui/cw/cw_window_rules.h"

namespace sonarch {

MacroEditorDialog::MacroEditorDialog(UiContext& context, int key, QWidget* parent)
    : QDialog(parent), context_(context), key_(key) {
  setObjectName(QString::fromUtf8(kProcedure.data(), kProcedure.size()));
  setWindowTitle(QString::fromStdString(MacroEditorTitle(key)));
  HelpWindow::SetTopic(*this, CwControlWindow::kHelpKeyword);
  setModal(true);
  const DialogUnits units(font());
  setFixedSize(units.Size(kWidth, kHeight));

  line_ = new QLineEdit(this);
  line_->setObjectName(QStringLiteral("MACRO"));
  line_->setFont(QFont(QStringLiteral("Courier New"), 10));
  line_->setMaxLength(static_cast<int>(kMacroEditLength));
  SetTip(*line_, tr("Text sent as Morse code when the function key is pressed"));
  line_->setGeometry(units.Rect(4, 4, 320, 12));
  line_->setText(QString::fromStdString(context_.settings.Get(FunctionKeySetting(key).text))
                     .left(static_cast<int>(kMacroEditLength)));

  auto* ok = new QPushButton(tr("OK"), this);
  ok->setObjectName(QStringLiteral("OK"));
  SetTip(*ok, tr("Assign text to function key"));
  ok->setGeometry(units.Rect(240, 21, 40, 14));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* help = new QPushButton(tr("Help"), this);
  help->setObjectName(QStringLiteral("HELP"));
  SetTip(*help, tr("Detailed help information"));
  help->setGeometry(units.Rect(284, 21, 40, 14));
  help->setAutoDefault(false);
  connect(help, &QPushButton::clicked, this,
          [] { HelpWindow::ShowTopic(CwControlWindow::kHelpKeyword); });

  (void)WindowPlacement(IniFile(context_.dataFolder / kWindowPositionsFile))
      .Restore(*this, kProcedure);
  // The stored size is the one the editor had; only the place is taken.
  setFixedSize(units.Size(kWidth, kHeight));
}

// Every way out keeps the text: OK, Esc and the window's close button alike.
void MacroEditorDialog::done(int result) {
  const std::string text =
      line_->text().toLatin1().left(static_cast<qsizetype>(kMacroLength)).toStdString();
  context_.Store(FunctionKeySetting(key_).text, text);
  SavePlacement(context_, *this, kProcedure);
  QDialog::done(result);
}

}  // namespace sonarch
