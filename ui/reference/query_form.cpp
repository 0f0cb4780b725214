#include "ui/reference/query_form.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/common/control_tip.h"
#include "ui/common/help_window.h"
#include "ui/common/qt_text.h"

namespace sonarch {
namespace {

constexpr std::string_view kQueryHelp = "~Query Statements";

QPushButton* Button(const QString& text, const char* name, const QString& tip) {
  auto* button = new QPushButton(text);
  button->setObjectName(name);
  SetTip(*button, tip);
  return button;
}

}  // namespace

QueryForm::QueryForm(const QString& text, Apply apply, QWidget* parent)
    : QDialog(parent),
      apply_(std::move(apply)),
      join_(new QComboBox),
      field_(new QComboBox),
      comparison_(new QComboBox),
      value_(new QLineEdit),
      upTo_(new QLineEdit),
      text_(new QLineEdit(text)),
      error_(new QLabel) {
  setObjectName("QueryForm");
  setWindowTitle(tr("Query"));
  HelpWindow::SetTopic(*this, kQueryHelp);

  join_->setObjectName("JOIN");
  join_->addItems({QStringLiteral("AND"), QStringLiteral("OR")});
  SetTip(*join_, tr("How the condition joins the query: AND (both hold) or OR (either holds)"));
  field_->setObjectName("FIELD");
  for (const std::string_view field : kQueryFields) field_->addItem(Text(field));
  SetTip(*field_, tr("The field the condition looks at"));
  comparison_->setObjectName("COMPARISON");
  for (const Comparison comparison : kComparisons) {
    comparison_->addItem(Text(ComparisonText(comparison)));
  }
  SetTip(*comparison_, tr("How the field is compared with the value"));
  value_->setObjectName("VALUE");
  SetTip(*value_, tr("The value; for between, the lower end"));
  upTo_->setObjectName("UPTO");
  SetTip(*upTo_, tr("The upper end of between"));
  upTo_->setEnabled(false);
  QPushButton* add = Button(tr("&Add"), "ADD", tr("Add the condition to the query"));

  auto* builder = new QGridLayout;
  builder->addWidget(join_, 0, 0);
  builder->addWidget(field_, 0, 1);
  builder->addWidget(comparison_, 0, 2);
  builder->addWidget(value_, 0, 3);
  builder->addWidget(new QLabel(tr("and")), 0, 4);
  builder->addWidget(upTo_, 0, 5);
  builder->addWidget(add, 0, 6);

  text_->setObjectName("QUERYTEXT");
  text_->setMaxLength(static_cast<int>(kQueryTextLimit));
  SetTip(*text_, tr("The query; you may also type it"));
  error_->setObjectName("ERROR");
  error_->setStyleSheet(QStringLiteral("color: #b00000"));
  error_->setWordWrap(true);

  QPushButton* applyButton = Button(tr("A&pply"), "APPLY", tr("Filter the list with this query"));
  applyButton->setDefault(true);
  QPushButton* cancel =
      Button(tr("Cancel"), "CANCEL", tr("Close the form; the list stays as it was"));
  QPushButton* help = Button(tr("&Help"), "HELP", tr("Help on query statements"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* button : {applyButton, cancel, help}) buttons->addWidget(button);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(builder);
  layout->addWidget(new QLabel(tr("&Query statement:")));
  layout->addWidget(text_);
  layout->addWidget(error_);
  layout->addLayout(buttons);

  connect(comparison_, &QComboBox::currentIndexChanged, this,
          [this](int index) { upTo_->setEnabled(kComparisons[index] == Comparison::kBetween); });
  connect(add, &QPushButton::clicked, this, &QueryForm::AddCondition);
  connect(value_, &QLineEdit::returnPressed, this, &QueryForm::AddCondition);
  connect(applyButton, &QPushButton::clicked, this, &QueryForm::ApplyText);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, [] { HelpWindow::ShowTopic(kQueryHelp); });
  resize(fontMetrics().averageCharWidth() * 110, sizeHint().height());
}

void QueryForm::AddCondition() {
  const QueryCondition condition{field_->currentText().toStdString(),
                                 kComparisons[comparison_->currentIndex()],
                                 value_->text().toStdString(), upTo_->text().toStdString()};
  const QString added = QString::fromStdString(ConditionText(condition));
  const QString current = text_->text().trimmed();
  text_->setText(current.isEmpty() ? added : current + ' ' + join_->currentText() + ' ' + added);
  value_->clear();
  upTo_->clear();
  value_->setFocus();
}

void QueryForm::ApplyText() {
  const std::optional<QueryError> error = apply_(text_->text());
  if (!error) {
    accept();
    return;
  }
  error_->setText(
      tr("Position %1: %2").arg(error->position).arg(QString::fromStdString(error->reason)));
  text_->setFocus();
  text_->setCursorPosition(static_cast<int>(error->position) - 1);
}

void QueryForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    HelpWindow::ShowTopic(kQueryHelp);
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace sonarch
