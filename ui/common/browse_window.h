#pragma once

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/common/browse_model.h"
#include "ui/common/record_form.h"
#include "ui/common/table_browser.h"
#include "ui/common/ui_context.h"

namespace sonarch {

// A tab of a browse window: its text, its order, and the width of its
// locator entry in characters.
struct BrowseTab {
  const char* text;
  BrowseOrder order;
  int locatorCharacters = 0;
};

// A button's text, and its tip where the window gives its own.
struct ButtonText {
  const char* text;
  const char* tip = nullptr;
};

// Everything that makes one browse window what it is.
struct BrowseSpec {
  std::string_view procedure;  // the window's name, also its section in "RADIO.INI"
  const char* title;
  std::string_view table;  // the catalogue prefix
  std::vector<BrowseTab> tabs;
  std::vector<BrowseColumn> columns;
  const char* locateButton = nullptr;  // none: typing in the list moves it instead
  bool viewButton = false;
  const char* closeButton = "&Close";
  FormSpec form;
  std::string_view helpKeyword;
  // Shown with the file name when the table cannot be opened.
  uint16_t openFailureMessage = 1058;
  ButtonText insertButton{"&Insert"};
  ButtonText changeButton{"&Change"};
  ButtonText deleteButton{"&Delete"};
  bool helpButton = false;
};

// A window listing the rows of one keyed table in the key order of its
// tab, with a locator, the buttons Insert, Change, Delete and Close, and the
// edit form. Only the operator's rows can be changed or deleted. The
// function-key programs (Ctrl+F2 ... Ctrl+F10) stay at hand: those keys go
// to the frame.
class BrowseWindow : public QWidget {
  Q_OBJECT

 public:
  BrowseWindow(UiContext& context, const BrowseSpec& spec, QWidget* parent);
  ~BrowseWindow() override;

  // Opens the table in its file of the data folder and restores the
  // window's placement; false (after telling the operator) when the table
  // cannot be opened.
  [[nodiscard]] virtual bool Open();
  // The same with another file of the table.
  [[nodiscard]] bool OpenFile(const std::string& file);

  [[nodiscard]] TableBrowser& browser() { return browser_; }
  [[nodiscard]] BrowseModel& model() { return model_; }
  [[nodiscard]] std::optional<size_t> CurrentRow() const;
  void SelectRow(std::optional<size_t> row);

  // The buttons' actions; Change and Delete act on the highlighted row.
  void Locate();
  void InsertRow();
  void ChangeRow();
  void DeleteRow();
  void ViewRow();

 protected:
  // Called after the rows were read again.
  virtual void RowsChanged() {}
  // Gives a new record the values it starts with in this window.
  virtual void PrimeNewRecord(Record& /*record*/) {}
  // The locator's text as the order's locate field compares it.
  [[nodiscard]] virtual std::string LocatorValue(const QString& typed) const {
    return typed.toStdString();
  }
  // Called when the window closes, while the table is still open.
  virtual void Closing() {}
  // The lists of the edit form's drop-list fields, if it has any.
  [[nodiscard]] virtual FormChoices* Choices() { return nullptr; }
  // Opens (or opens again) the table file and lists its rows.
  TableStatus OpenTable(const std::string& fileName);
  // Runs `change` (a new filter, another file) and shows the rows anew,
  // the highlighted one still highlighted where it is still listed.
  TableStatus ReadRows(const std::function<TableStatus()>& change);
  void RestorePlacement();
  [[nodiscard]] UiContext& context() { return context_; }
  [[nodiscard]] const UiContext& context() const { return context_; }
  // Where a window adds controls of its own: above the tabs, between the
  // tabs and the list, between the list and the buttons, and in the row of
  // buttons.
  [[nodiscard]] QHBoxLayout& topArea() { return *top_; }
  [[nodiscard]] QHBoxLayout& filterArea() { return *filter_; }
  [[nodiscard]] QVBoxLayout& extraArea() { return *extra_; }
  [[nodiscard]] QHBoxLayout& buttonRow() { return *buttons_; }
  [[nodiscard]] QTableView& list() { return *list_; }
  [[nodiscard]] QTabBar& tabs() { return *tabs_; }
  [[nodiscard]] QLineEdit* locator() { return locator_; }

  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SelectTab(int tab);
  void ChooseColumns(const QPoint& at);
  void UpdateButtons();
  void OpenForm(RecordForm::Mode mode);
  TableStatus Save(RecordForm::Mode mode, const Record& record);
  void ShowFailure(const TableStatus& status);

  UiContext& context_;
  const BrowseSpec& spec_;
  TableBrowser browser_;
  BrowseModel model_;
  QTabBar* tabs_;
  QLineEdit* locator_ = nullptr;
  QTableView* list_;
  QHBoxLayout* top_;
  QHBoxLayout* filter_;
  QVBoxLayout* extra_;
  QHBoxLayout* buttons_;
  QPushButton* insert_;
  QPushButton* change_;
  QPushButton* delete_;
  bool open_ = false;
};

}  // namespace sonarch
