#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "data/catalogue/data_table.h"

namespace sonarch {

// How a field is edited: a line of text (a number as text with its
// decimals), a number in a spin box, a date (a day count), a time of day in
// hours and minutes (hundredths after midnight plus one), the choice between
// " Yes" and " No", or a drop list over FormChoices, also open to typing.
enum class FieldEditor : uint8_t { kText, kNumber, kDate, kTime, kYesNo, kChoice };

// A field of an edit form: its label, the record field, the width in
// characters, and what may be typed into it.
struct FormField {
  const char* label;
  std::string_view field;
  int characters;
  bool multiLine = false;
  const char* allowed = nullptr;  // a regular expression the whole text must match
  FieldEditor editor = FieldEditor::kText;
  int decimals = 0;   // of a number
  double step = 1;    // of a number's spin box
  double lowest = 0;  // a number's range; both 0: what the field can hold
  double highest = 0;
  const char* tip = nullptr;  // none: the label without its colon
  const char* tab = nullptr;  // none: the form's tab
};

// The lists the drop-list fields of a form offer, and what becomes of a
// value typed that is not listed: Add asks the operator and adds it to its
// list, or returns false, and the field is left for correction.
class FormChoices {
 public:
  virtual ~FormChoices() = default;
  [[nodiscard]] virtual std::vector<std::string> Choices(std::string_view field) = 0;
  [[nodiscard]] virtual bool Add(std::string_view field, const std::string& value) = 0;
};

// The texts and fields of a browse window's edit form. The status line
// names the request in one of three ways.
struct FormSpec {
  const char* title;
  const char* tab = nullptr;  // the tab holding the fields that name none, if any
  std::vector<FormField> fields;
  const char* viewing;
  const char* adding;
  const char* changing;
  // When given, the title ends in "  (New)" for a new record and in this
  // field's value in brackets otherwise.
  std::string_view titleField{};
  const char* okTip = nullptr;
  const char* cancelTip = nullptr;
  std::string_view helpKeyword{};  // when given, the form has a help button
};

// The edit form of a browse window, working on a copy of one record. OK
// hands the record to `save` and closes when it succeeds; when it fails
// (a duplicate key has been reported) the form stays open for correction.
// In view mode the fields are disabled and only a close button remains.
class RecordForm final : public QDialog {
  Q_OBJECT

 public:
  enum class Mode { kView, kAdd, kChange };
  using Save = std::function<TableStatus(const Record&)>;

  RecordForm(const FormSpec& spec, Mode mode, Record record, Save save, QWidget* parent,
             FormChoices* choices = nullptr);

  // OK: the record from the fields, saved.
  void Submit();

 private:
  [[nodiscard]] QWidget* Editor(const FormField& field);
  [[nodiscard]] Record FromFields() const;
  // Every drop-list value is listed, or has just been added to its list.
  [[nodiscard]] bool ChoicesListed();

  const FormSpec& spec_;
  Record record_;
  Save save_;
  FormChoices* choices_;
  std::vector<QWidget*> editors_;
};

}  // namespace sonarch
