#include "ui/common/record_form.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/common/control_tip.h"

namespace sonarch {

namespace {

bool IsNumber(const Record& record, std::string_view field) {
  const TableDef& def = record.def();
  return IsReal(def.columns[static_cast<size_t>(def.ColumnIndex(field))].type);
}

}  // namespace

RecordForm::RecordForm(const FormSpec& spec, Mode mode, Record record, Save save, QWidget* parent,
                       FormChoices* choices)
    : QDialog(parent),
      spec_(spec),
      record_(std::move(record)),
      save_(std::move(save)),
      choices_(choices) {
  setObjectName("UpdateForm");
  setWindowTitle(QString::fromUtf8(spec.title));
  const bool viewing = mode == Mode::kView;
  const int charWidth = fontMetrics().averageCharWidth();

  auto* fields = new QWidget;
  auto* form = new QFormLayout(fields);
  for (const FormField& field : spec.fields) {
    const std::string name = std::string(record_.def().prefix) + ":" + std::string(field.field);
    const QString text = IsNumber(record_, field.field)
                             ? QString::number(record_.Real(field.field), 'f', field.decimals)
                             : QString::fromStdString(record_.Text(field.field));
    QWidget* editor = nullptr;
    if (field.choice && choices_ != nullptr) {
      auto* box = new QComboBox;
      box->setEditable(true);
      box->setInsertPolicy(QComboBox::NoInsert);
      for (const std::string& entry : choices_->Choices(field.field))
        box->addItem(QString::fromStdString(entry));
      box->setCurrentText(text);
      box->lineEdit()->setMaxLength(field.characters);
      box->setMinimumWidth(charWidth * (std::min(field.characters, 60) + 4));
      editor = box;
    } else if (field.multiLine) {
      auto* box = new QPlainTextEdit(text);
      box->setMinimumSize(charWidth * 50, fontMetrics().height() * 6);
      editor = box;
    } else {
      auto* line = new QLineEdit(text);
      line->setMaxLength(field.characters);
      line->setMinimumWidth(charWidth * (std::min(field.characters, 60) + 2));
      if (field.allowed != nullptr) {
        line->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QString::fromUtf8(field.allowed)), line));
      }
      editor = line;
    }
    editor->setObjectName(QString::fromStdString(name));
    QString tip = QString::fromUtf8(field.label);
    tip.chop(1);  // the colon
    SetTip(*editor, tip);
    editor->setEnabled(!viewing);
    form->addRow(QString::fromUtf8(field.label), editor);
    editors_.push_back(editor);
  }

  auto* layout = new QVBoxLayout(this);
  if (spec.tab != nullptr) {
    auto* tabs = new QTabWidget;
    tabs->addTab(fields, QString::fromUtf8(spec.tab));
    layout->addWidget(tabs);
  } else {
    layout->addWidget(fields);
  }
  auto* status = new QLabel(QString::fromUtf8(viewing              ? spec.viewing
                                              : mode == Mode::kAdd ? spec.adding
                                                                   : spec.changing));
  status->setObjectName("STATUS");
  status->setFrameShape(QFrame::StyledPanel);

  auto* buttons = new QDialogButtonBox;
  QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
  ok->setObjectName("OK");
  SetTip(*ok, tr("Save the entry and close"));
  QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
  cancel->setObjectName("CANCEL");
  SetTip(*cancel, viewing ? tr("Close") : tr("Close without saving"));
  if (viewing) {
    ok->hide();
    cancel->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    cancel->setDefault(true);
  }
  connect(ok, &QPushButton::clicked, this, &RecordForm::Submit);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  layout->addWidget(buttons);
  layout->addWidget(status);
}

Record RecordForm::FromFields() const {
  Record record = record_;
  for (size_t i = 0; i < spec_.fields.size(); ++i) {
    QString text;
    if (auto* line = qobject_cast<QLineEdit*>(editors_[i])) {
      text = line->text();
    } else if (auto* combo = qobject_cast<QComboBox*>(editors_[i])) {
      text = combo->currentText();
    } else if (auto* box = qobject_cast<QPlainTextEdit*>(editors_[i])) {
      text = box->toPlainText();
    }
    // Blanks around a value are dropped, but a value of blanks alone is kept
    // (the word space of the Morse code table is a blank character).
    if (!text.trimmed().isEmpty()) text = text.trimmed();
    if (IsNumber(record, spec_.fields[i].field))
      record.Set(spec_.fields[i].field, text.toDouble());
    else
      record.Set(spec_.fields[i].field, text.toStdString());
  }
  return record;
}

bool RecordForm::ChoicesListed() {
  for (size_t i = 0; i < spec_.fields.size(); ++i) {
    auto* box = qobject_cast<QComboBox*>(editors_[i]);
    if (box == nullptr) continue;
    const QString text = box->currentText().trimmed();
    if (box->findText(text, Qt::MatchFixedString) >= 0) continue;
    if (!choices_->Add(spec_.fields[i].field, text.toStdString())) {
      box->setFocus();
      box->lineEdit()->selectAll();
      return false;
    }
    box->addItem(text);
  }
  return true;
}

void RecordForm::Submit() {
  if (!editors_.empty() && !editors_.front()->isEnabled()) return;  // viewing saves nothing
  if (!ChoicesListed()) return;
  if (save_(FromFields()).ok()) accept();
}

}  // namespace sonarch
