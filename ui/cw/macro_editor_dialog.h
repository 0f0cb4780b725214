#pragma once

#include <QDialog>

#include "ui/common/ui_context.h"

class QLineEdit;

namespace sonarch {

// "Function Key Text": edits the macro of one function key on a single
// line. Whatever the line holds when the editor closes, however it closes,
// becomes the key's macro.
class MacroEditorDialog final : public QDialog {
  Q_OBJECT

 public:
  static constexpr std::string_view kProcedure = "EditMacroString";
  // Dialog units.
  static constexpr int kWidth = 328;
  static constexpr int kHeight = 38;

  // key: 2 ... 10 for F2 ... F10.
  MacroEditorDialog(UiContext& context, int key, QWidget* parent);

  void done(int result) override;

 private:
  UiContext& context_;
  int key_;
  QLineEdit* line_;
};

}  // namespace sonarch
