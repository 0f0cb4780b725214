#include "ui/reference/text_viewer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ui/common/control_tip.h"
#include "ui/common/window_keys.h"
#include "ui/common/window_placement.h"

namespace sonarch {
namespace {

constexpr uint16_t kNoFile = 1058;

QAction* MenuAction(const QString& text, const char* name, QWidget* owner) {
  auto* action = new QAction(text, owner);
  action->setObjectName(name);
  return action;
}

}  // namespace

TextViewer* TextViewer::Open(const ViewerSpec& spec, UiContext& context, QWidget* parent) {
  const std::filesystem::path file = context.dataFolder / std::string(spec.file);
  std::optional<ReferenceText> text = ReferenceText::Read(file);
  if (!text) {
    (void)context.messages.Show(kNoFile, file.string());
    return nullptr;
  }
  return new TextViewer(spec, std::move(*text), context, parent);
}

TextViewer::TextViewer(const ViewerSpec& spec, ReferenceText text, UiContext& context,
                       QWidget* parent)
    : QWidget(parent, Qt::Window),
      spec_(spec),
      text_(std::move(text)),
      context_(context),
      list_(new QListWidget) {
  setObjectName(QString::fromUtf8(spec.procedure.data(), spec.procedure.size()));
  setWindowTitle(QString::fromUtf8(spec.title));
  setAttribute(Qt::WA_DeleteOnClose);

  QFont font(QString::fromUtf8(spec.fontFamily), 10);
  font.setStyleHint(spec.fontHint);
  list_->setFont(font);
  list_->setObjectName("LIST");
  SetTip(*list_, QString::fromUtf8(spec.title));
  list_->setUniformItemSizes(true);
  list_->setTextElideMode(Qt::ElideNone);
  for (const std::string& line : text_.Lines()) list_->addItem(QString::fromStdString(line));
  if (list_->count() > 0) list_->setCurrentRow(0);

  auto* close = new QPushButton(tr("&Close"));
  close->setObjectName("CLOSE");
  SetTip(*close, tr("Close this window"));
  connect(close, &QPushButton::clicked, this, &QWidget::close);

  auto* menu = new QMenu(this);
  menu->setObjectName("LISTMENU");
  if (spec.find) {
    QAction* find = MenuAction(tr("Find"), "FIND", this);
    connect(find, &QAction::triggered, this, &TextViewer::AskFind);
    menu->addAction(find);
  }
  QAction* print = MenuAction(tr("Print"), "PRINT", this);
  connect(print, &QAction::triggered, this, &TextViewer::AskPrint);
  menu->addAction(print);
  QMenu* move = menu->addMenu(tr("Move"));
  top_ = MenuAction(tr("Top"), "MOVETOP", this);
  pageUp_ = MenuAction(tr("Page Up"), "MOVEPAGEUP", this);
  pageDown_ = MenuAction(tr("Page Down"), "MOVEPAGEDOWN", this);
  bottom_ = MenuAction(tr("Bottom"), "MOVEBOTTOM", this);
  for (QAction* action : {top_, pageUp_, pageDown_, bottom_}) {
    move->addAction(action);
    connect(action, &QAction::triggered, this, [this, action] { Move(action); });
  }
  QAction* go = MenuAction(tr("Goto"), "GOTO", this);
  connect(go, &QAction::triggered, this, &TextViewer::AskGoto);
  menu->addAction(go);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(list_, &QWidget::customContextMenuRequested, this,
          [this, menu](const QPoint& at) { menu->popup(list_->viewport()->mapToGlobal(at)); });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(close);
  layout->addLayout(buttons);

  const QFontMetrics metrics(font);
  resize(metrics.averageCharWidth() * 100, metrics.height() * 30);
  (void)WindowPlacement(IniFile(context_.dataFolder / kWindowPositionsFile))
      .Restore(*this, spec.procedure);
}

int TextViewer::PageLines() const {
  const int lineHeight = std::max(1, list_->sizeHintForRow(0));
  return std::max(1, list_->viewport()->height() / lineHeight);
}

bool TextViewer::FindText(const QString& text) {
  const auto from = static_cast<size_t>(std::max(0, CurrentLine() + 1));
  const auto found = text_.Find(text.toStdString(), from);
  if (!found) return false;
  list_->setCurrentRow(static_cast<int>(*found));
  return true;
}

void TextViewer::GotoLine(int line) {
  if (list_->count() == 0) return;
  list_->setCurrentRow(std::clamp(line, 1, list_->count()) - 1);
  list_->scrollToItem(list_->currentItem(), QAbstractItemView::PositionAtTop);
}

void TextViewer::Move(QAction* action) {
  const int last = list_->count();
  if (last == 0) return;
  const int line = CurrentLine() + 1;
  if (action == top_) GotoLine(1);
  if (action == pageUp_) GotoLine(line - PageLines());
  if (action == pageDown_) GotoLine(line + PageLines());
  if (action == bottom_) GotoLine(last);
}

void TextViewer::AskFind() {
  bool ok = false;
  const QString text =
      QInputDialog::getText(this, tr("Find"), tr("Find text:"), QLineEdit::Normal, lastFind_, &ok);
  if (!ok || text.isEmpty()) return;
  lastFind_ = text;
  if (!FindText(text)) QApplication::beep();
}

void TextViewer::AskGoto() {
  bool ok = false;
  const int line = QInputDialog::getInt(this, tr("Goto"), tr("Line number:"), CurrentLine() + 1, 1,
                                        std::max(1, list_->count()), 1, &ok);
  if (ok) GotoLine(line);
}

// The lines to print (all, or a range), then the preview, from which the
// operator prints.
void TextViewer::AskPrint() {
  const int count = list_->count();
  QDialog ask(this);
  ask.setWindowTitle(tr("Print"));
  auto* all = new QRadioButton(tr("&All lines"));
  all->setObjectName("PRINTALL");
  all->setChecked(true);
  auto* range = new QRadioButton(tr("&Lines from"));
  range->setObjectName("PRINTRANGE");
  auto* from = new QSpinBox;
  from->setObjectName("PRINTFROM");
  auto* to = new QSpinBox;
  to->setObjectName("PRINTTO");
  from->setRange(1, std::max(1, count));
  to->setRange(1, std::max(1, count));
  from->setValue(CurrentLine() + 1);
  to->setValue(std::max(1, count));
  SetTip(*from, tr("First line to print"));
  SetTip(*to, tr("Last line to print"));
  auto* rangeRow = new QHBoxLayout;
  rangeRow->addWidget(range);
  rangeRow->addWidget(from);
  rangeRow->addWidget(new QLabel(tr("to")));
  rangeRow->addWidget(to);
  SetTip(*all, tr("Print every line of the text"));
  SetTip(*range, tr("Print only the lines from the first to the last given"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  SetTip(*buttons->button(QDialogButtonBox::Ok), tr("Show the print preview"));
  SetTip(*buttons->button(QDialogButtonBox::Cancel), tr("Print nothing"));
  connect(buttons, &QDialogButtonBox::accepted, &ask, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &ask, &QDialog::reject);
  auto* layout = new QVBoxLayout(&ask);
  layout->addWidget(all);
  layout->addLayout(rangeRow);
  layout->addWidget(buttons);
  if (ask.exec() != QDialog::Accepted) return;
  const int first = all->isChecked() ? 1 : from->value();
  const int last = all->isChecked() ? count : to->value();

  QPrinter printer;
  QPrintPreviewDialog preview(&printer, this);
  connect(&preview, &QPrintPreviewDialog::paintRequested, this,
          [this, first, last](QPrinter* p) { PrintLines(*p, first, last); });
  preview.exec();
}

void TextViewer::PrintLines(QPrinter& printer, int first, int last) const {
  QPainter painter(&printer);
  painter.setFont(list_->font());
  const QFontMetrics metrics(painter.font(), painter.device());
  const QRect page = painter.viewport();
  const int lineHeight = metrics.lineSpacing();
  int y = metrics.ascent();
  const auto& lines = text_.Lines();
  for (int n = std::max(1, first); n <= std::min(last, static_cast<int>(lines.size())); ++n) {
    if (y > page.height() - metrics.descent()) {
      printer.newPage();
      y = metrics.ascent();
    }
    painter.drawText(0, y, QString::fromStdString(lines[static_cast<size_t>(n - 1)]));
    y += lineHeight;
  }
}

bool TextViewer::event(QEvent* event) {
  return TakeHelpShortcutOverride(*event) || QWidget::event(event);
}

void TextViewer::keyPressEvent(QKeyEvent* event) {
  if (!TakeToolWindowKey(*event, spec_.helpKeyword, context_.windows))
    QWidget::keyPressEvent(event);
}

void TextViewer::closeEvent(QCloseEvent* event) {
  SavePlacement(context_, *this, spec_.procedure);
  QWidget::closeEvent(event);
}

}  // namespace sonarch
