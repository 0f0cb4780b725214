#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <functional>
#include <optional>

#include "data/catalogue/schedule_query.h"

namespace sonarch {

// The form where the operator builds a query condition by condition, or
// types it: each added condition joins the query line with AND or OR. Apply
// hands the line to `apply`; a line that is no query stays in the form with
// the place and reason shown.
class QueryForm final : public QDialog {
  Q_OBJECT

 public:
  using Apply = std::function<std::optional<QueryError>(const QString& text)>;

  QueryForm(const QString& text, Apply apply, QWidget* parent);

  // The condition of the builder's controls joins the query line.
  void AddCondition();
  void ApplyText();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Apply apply_;
  QComboBox* join_;
  QComboBox* field_;
  QComboBox* comparison_;
  QLineEdit* value_;
  QLineEdit* upTo_;
  QLineEdit* text_;
  QLabel* error_;
};

}  // namespace sonarch
