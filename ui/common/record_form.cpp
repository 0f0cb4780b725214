/*
 * Builds a data-entry dialog from a FormSpec for one Record: each FormField gets an editor chosen
 * by its editor kind and column type, placed on a tab page or the plain form, and kept in editors_
 * in field order. On OK, Submit first hands typed combo values missing from the list to the
 * choices source, then FromFields reads every editor back into a copy of the record, and save_
 * must succeed before the dialog closes. View mode disables every editor and hides OK.
 */
#include "ui/common/record_form.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <cmath>

#include "data/logbook/log_dates.h"
#include "ui/common/control_tip.h"
#include "ui/common/help_window.h"

namespace sonarch {
namespace {

// Day 0 of the tables' day counts; the date editor shows it blank.
const QDate kDayZero(1800, 12, 28);

// Zero and negative day counts mean no date and map to kDayZero, which the editor shows blank.
QDate DateOf(int64_t days) {
  if (days <= 0) return kDayZero;
  const CivilDate date = CivilOf(days);
  return {date.year, date.month, date.day};
}

int64_t DaysOf(const QDate& date) {
  // A date LogDate gives no day count for is stored as 0, no date.
  return LogDate({date.year(), date.month(), date.day()}).value_or(0);
}

QString Tip(const FormField& field) {
  // Without an explicit tip the label serves, minus its '&' marks and trailing colon:
  // "&Frequency:" gives "Frequency".
  if (field.tip != nullptr) return QString::fromUtf8(field.tip);
  QString tip = QString::fromUtf8(field.label).remove('&').trimmed();
  if (tip.endsWith(':')) tip.chop(1);
  return tip;
}

bool IsInteger(FieldType type) {
  return type == FieldType::kByte || type == FieldType::kUShort || type == FieldType::kULong;
}

bool IsNumber(const Record& record, std::string_view field) {
  const TableDef& def = record.def();
  // The field must be a column of the record's table, as its index is used unchecked.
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
  QString title = QString::fromUtf8(spec.title);
  if (!spec.titleField.empty()) {
    // In add mode the title says New; otherwise it names the record by its titleField text.
    title += mode == Mode::kAdd
                 ? QStringLiteral("  (New)")
                 : "  (" + QString::fromStdString(record_.Text(spec.titleField)) + ")";
  }
  setWindowTitle(title);
  const bool viewing = mode == Mode::kView;

  auto* layout = new QVBoxLayout(this);
  QTabWidget* tabs = nullptr;
  std::vector<std::pair<QString, QFormLayout*>> pages;
  // Returns the form for a tab name and makes it on first use: a field without a tab takes the
  // spec's tab, fields with the same name share a page, and the tab widget appears only when a
  // field or the spec names a tab.
  const auto page = [&](const char* tab) {
    const QString name = QString::fromUtf8(tab != nullptr ? tab : spec.tab);
    for (const auto& [pageName, form] : pages) {
      if (pageName == name) return form;
    }
    auto* fields = new QWidget;
    auto* form = new QFormLayout(fields);
    // With no tab named anywhere, the fields sit directly in the dialog.
    if (tab == nullptr && spec.tab == nullptr) {
      layout->addWidget(fields);
    } else {
      if (tabs == nullptr) {
        tabs = new QTabWidget;
        tabs->setObjectName("TABS");
        tabs->setAccessibleName(tr("Pages of the form"));
        layout->addWidget(tabs);
      }
      tabs->addTab(fields, name);
    }
    pages.emplace_back(name, form);
    return form;
  };
  for (const FormField& field : spec.fields) {
    QWidget* editor = Editor(field);
    editor->setObjectName(
        QString::fromStdString(std::string(record_.def().prefix) + ":" + std::string(field.field)));
    SetTip(*editor, Tip(field));
    editor->setEnabled(!viewing);
    if (field.editor == FieldEditor::kYesNo) {
      // The Yes/No group box carries its own label, so it takes the whole row.
      page(field.tab)->addRow(editor);
    } else {
      page(field.tab)->addRow(QString::fromUtf8(field.label), editor);
    }
    // editors_ stays parallel to spec_.fields, because FromFields and ChoicesListed pair them by
    // index.
    editors_.push_back(editor);
  }

  // The status line tells whether the form is viewing, adding or changing; it sits below the
  // buttons.
  auto* status = new QLabel(QString::fromUtf8(viewing              ? spec.viewing
                                              : mode == Mode::kAdd ? spec.adding
                                                                   : spec.changing));
  status->setObjectName("STATUS");
  status->setFrameShape(QFrame::StyledPanel);

  auto* buttons = new QDialogButtonBox;
  QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
  ok->setObjectName("OK");
  SetTip(*ok,
         spec.okTip != nullptr ? QString::fromUtf8(spec.okTip) : tr("Save the entry and close"));
  QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
  cancel->setObjectName("CANCEL");
  SetTip(*cancel, viewing                     ? tr("Close")
                  : spec.cancelTip != nullptr ? QString::fromUtf8(spec.cancelTip)
                                              : tr("Close without saving"));
  // When viewing, OK is hidden and Cancel acts as the default Close button.
  if (viewing) {
    ok->hide();
    cancel->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    cancel->setDefault(true);
  }
  if (!spec.helpKeyword.empty()) {
    QPushButton* help = buttons->addButton(QDialogButtonBox::Help);
    help->setObjectName("HELP");
    SetTip(*help, tr("Help on this form"));
    // The topic set on the dialog lets F1 from any of its controls open this form's help.
    HelpWindow::SetTopic(*this, spec.helpKeyword);
    connect(help, &QPushButton::clicked, this,
            [&spec] { HelpWindow::ShowTopic(spec.helpKeyword); });
  }
  connect(ok, &QPushButton::clicked, this, &RecordForm::Submit);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  layout->addWidget(buttons);
  layout->addWidget(status);
}

QWidget* RecordForm::Editor(const FormField& field) {
  const int charWidth = fontMetrics().averageCharWidth();
  const FieldType type =
      record_.def().columns[static_cast<size_t>(record_.def().ColumnIndex(field.field))].type;
  switch (field.editor) {
    case FieldEditor::kNumber: {
      auto* spin = new QDoubleSpinBox;
      spin->setDecimals(field.decimals);
      spin->setSingleStep(field.step);
      // A range of 0 to 0 means none was given; then unsigned short columns get 0 to 65535 and all
      // others 0 to 1e9.
      if (field.lowest != 0 || field.highest != 0) {
        spin->setRange(field.lowest, field.highest);
      } else if (type == FieldType::kUShort) {
        spin->setRange(0, 65535);
      } else {
        spin->setRange(0, 1e9);
      }
      // Integer columns are read as integers and shown in the double spin box; FromFields rounds
      // them back.
      spin->setValue(IsInteger(type) ? static_cast<double>(record_.Integer(field.field))
                                     : record_.Real(field.field));
      return spin;
    }
    case FieldEditor::kDate: {
      auto* date = new QDateEdit;
      date->setMinimumDate(kDayZero);
      // The minimum date displays as this blank special value, so an unset date shows empty.
      date->setSpecialValueText(QStringLiteral(" "));  // no date
      date->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
      date->setCalendarPopup(true);
      date->setDate(DateOf(record_.Integer(field.field)));
      return date;
    }
    case FieldEditor::kTime: {
      auto* time = new QTimeEdit;
      time->setDisplayFormat(QStringLiteral("HH:mm"));
      // The stored time is hundredths of a second plus one, with 0 for unset: 540001 shows 01:30,
      // and both 0 and 1 show 00:00.
      time->setTime(QTime(0, 0).addMSecs(
          static_cast<int>(std::max<int64_t>(record_.Integer(field.field) - 1, 0) * 10)));
      time->setCurrentSection(QDateTimeEdit::MinuteSection);  // the spin steps a minute
      return time;
    }
    case FieldEditor::kYesNo: {
      auto* box = new QGroupBox(QString::fromUtf8(field.label));
      auto* row = new QHBoxLayout(box);
      const QString value = QString::fromStdString(record_.Text(field.field));
      for (const char* choice : {"Yes", "No"}) {
        auto* button = new QRadioButton(QStringLiteral(" ") + QString::fromUtf8(choice));
        button->setObjectName(QString::fromUtf8(choice).toUpper());
        SetTip(*button, Tip(field) + ": " + QString::fromUtf8(choice));
        // A stored value other than Yes or No checks neither button, and FromFields then leaves
        // the field as it was.
        button->setChecked(value == QString::fromUtf8(choice));
        row->addWidget(button);
      }
      return box;
    }
    case FieldEditor::kChoice: {
      // Without a choices source, a choice field falls back to a plain text editor.
      if (choices_ == nullptr) break;
      auto* box = new QComboBox;
      box->setEditable(true);
      // Typed text is not added to the list on Enter; ChoicesListed offers it to the choices
      // source on OK.
      box->setInsertPolicy(QComboBox::NoInsert);
      for (const std::string& entry : choices_->Choices(field.field)) {
        box->addItem(QString::fromStdString(entry));
      }
      box->setCurrentText(QString::fromStdString(record_.Text(field.field)));
      box->lineEdit()->setMaxLength(field.characters);
      // The width allows up to 60 characters plus four more for the drop-down arrow.
      box->setMinimumWidth(charWidth * (std::min(field.characters, 60) + 4));
      return box;
    }
    case FieldEditor::kText:
      break;
  }
  const QString text = IsNumber(record_, field.field)
                           ? QString::number(record_.Real(field.field), 'f', field.decimals)
                           : QString::fromStdString(record_.Text(field.field));
  if (field.multiLine) {
    auto* box = new QPlainTextEdit(text);
    box->setMinimumSize(charWidth * 50, fontMetrics().height() * 6);
    return box;
  }
  auto* line = new QLineEdit(text);
  line->setMaxLength(field.characters);
  line->setMinimumWidth(charWidth * (std::min(field.characters, 60) + 2));
  if (field.allowed != nullptr) {
    // The validator is parented to the line edit and goes with it.
    line->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QString::fromUtf8(field.allowed)), line));
  }
  return line;
}

Record RecordForm::FromFields() const {
  // Starts from a copy of the loaded record, so columns without an editor keep their values.
  Record record = record_;
  for (size_t i = 0; i < spec_.fields.size(); ++i) {
    const FormField& field = spec_.fields[i];
    QWidget* editor = editors_[i];
    if (auto* spin = qobject_cast<QDoubleSpinBox*>(editor)) {
      if (IsReal(record.def()
                     .columns[static_cast<size_t>(record.def().ColumnIndex(field.field))]
                     .type)) {
        record.Set(field.field, spin->value());
      } else {
        // Integer columns take the spin value rounded half away from zero.
        record.Set(field.field, static_cast<int64_t>(std::llround(spin->value())));
      }
      continue;
    }
    if (auto* date = qobject_cast<QDateEdit*>(editor)) {
      record.Set(field.field, DaysOf(date->date()));
      continue;
    }
    if (auto* time = qobject_cast<QTimeEdit*>(editor)) {
      // A time left at 00:00 where none was set stays unset.
      const int64_t was = record_.Integer(field.field);
      const int msecs = time->time().msecsSinceStartOfDay();
      // Otherwise hundredths of a second plus one are stored: 01:30 is 5400000 ms, stored as
      // 540001, and an explicit midnight stays 1.
      record.Set(field.field, was == 0 && msecs == 0 ? int64_t{0} : int64_t{msecs / 10 + 1});
      continue;
    }
    if (auto* box = qobject_cast<QGroupBox*>(editor)) {
      for (const char* choice : {"Yes", "No"}) {
        auto* button = box->findChild<QRadioButton*>(QString::fromUtf8(choice).toUpper());
        // With neither button checked the field keeps its value.
        if (button->isChecked()) record.Set(field.field, std::string(choice));
      }
      continue;
    }
    QString text;
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
      text = line->text();
    } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
      text = combo->currentText();
    } else if (auto* box = qobject_cast<QPlainTextEdit*>(editor)) {
      text = box->toPlainText();
    }
    // Blanks around a value are dropped, but a value of blanks alone is kept
    // (the word space of the Morse code table is a blank character).
    if (!text.trimmed().isEmpty()) text = text.trimmed();
    if (IsNumber(record, field.field)) {
      record.Set(field.field, text.toDouble());
    } else {
      record.Set(field.field, text.toStdString());
    }
  }
  return record;
}

bool RecordForm::ChoicesListed() {
  for (size_t i = 0; i < spec_.fields.size(); ++i) {
    auto* box = qobject_cast<QComboBox*>(editors_[i]);
    if (box == nullptr) continue;
    const QString text = box->currentText().trimmed();
    // MatchFixedString compares without case, so "north" counts as listed when "North" is.
    if (box->findText(text, Qt::MatchFixedString) >= 0) continue;
    // A value the choices source refuses is focused and selected, and Submit stops.
    if (!choices_->Add(spec_.fields[i].field, text.toStdString())) {
      box->setFocus();
      box->lineEdit()->selectAll();
      return false;
    }
    // Adding it to the box as well means a second submit finds it listed.
    box->addItem(text);
  }
  return true;
}

void RecordForm::Submit() {
  if (!editors_.empty() && !editors_.front()->isEnabled()) return;  // viewing saves nothing
  // New choices are added before the fields are read, and the dialog closes only when save_
  // reports success; otherwise it stays open with the entries as typed.
  if (!ChoicesListed()) return;
  if (save_(FromFields()).ok()) accept();
}

}  // namespace sonarch
