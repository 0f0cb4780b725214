#pragma once

#include <QAction>
#include <QListWidget>
#include <QPrinter>
#include <QWidget>
#include <memory>
#include <string_view>

#include "data/reference/reference_text.h"
#include "ui/common/ui_context.h"

namespace sonarch {

// What makes one text viewer what it is.
struct ViewerSpec {
  std::string_view procedure;  // also its section in "RADIO.INI"
  const char* title;
  std::string_view file;
  const char* fontFamily;
  QFont::StyleHint fontHint;
  bool find;  // the context menu offers Find
  std::string_view helpKeyword;
};

// A read-only window over a delivered text: its lines in a list, whose
// context menu finds text, prints all or some lines with a preview, moves
// by pages and goes to a line.
class TextViewer final : public QWidget {
  Q_OBJECT

 public:
  // Reads the text and opens the window; nullptr (after telling the
  // operator) when the file cannot be read.
  static TextViewer* Open(const ViewerSpec& spec, UiContext& context, QWidget* parent);

  [[nodiscard]] int CurrentLine() const { return list_->currentRow(); }
  // The next line holding `text` after the current one (wrapping); false
  // when no line holds it.
  bool FindText(const QString& text);
  void GotoLine(int line);  // 1 = the first
  void Move(QAction* action);
  // Prints lines `first` to `last` (counted from 1) on `printer`.
  void PrintLines(QPrinter& printer, int first, int last) const;

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  TextViewer(const ViewerSpec& spec, ReferenceText text, UiContext& context, QWidget* parent);
  void AskFind();
  void AskPrint();
  void AskGoto();
  [[nodiscard]] int PageLines() const;

  const ViewerSpec& spec_;
  ReferenceText text_;
  UiContext& context_;
  QListWidget* list_;
  QAction* top_;
  QAction* pageUp_;
  QAction* pageDown_;
  QAction* bottom_;
  QString lastFind_;
};

}  // namespace sonarch
