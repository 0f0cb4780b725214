#pragma once

#include <QComboBox>
#include <QPushButton>
#include <QTableView>
#include <QUrl>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/catalogue/saved_queries.h"
#include "data/catalogue/schedule_file.h"
#include "ui/common/browse_model.h"
#include "ui/common/ui_context.h"
#include "ui/reference/schedule_view.h"

namespace sonarch {

// What the window asks of the desktop, replaceable so tests launch nothing.
struct ScheduleDesktop {
  // The file dialogs: the chosen file, or an empty text when cancelled.
  std::function<QString(QWidget* parent, const QString& folder)> chooseSchedule;
  std::function<QString(QWidget* parent, const QString& folder)> chooseImport;
  // A name for the query to save; empty when cancelled.
  std::function<QString(QWidget* parent)> askQueryName;
  std::function<void(const QUrl& address)> openAddress;
};

// The browse window over a shortwave schedule file: its entries ordered by
// frequency or by any column, filtered by the operator's queries, which can
// be saved in the QUERY table and applied again; another schedule file can
// be chosen or imported from a published semicolon-separated list. Entries
// are only read here.
class ScheduleWindow final : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::string_view kProcedure = "BrowseILGData";
  static constexpr std::string_view kEmptyFile = "ilgsdEmpty.dbf";

  // Opens the window on the current schedule file, asking for one when
  // there is no usable file; nullptr when the operator gave up.
  static ScheduleWindow* Open(UiContext& context, QWidget* parent, ScheduleDesktop desktop = {});

  // A file name the schedule service would give: the name begins with
  // "ILGS" and ends in ".DBF", both in any case.
  static bool IsScheduleName(const std::filesystem::path& name);

  [[nodiscard]] const std::filesystem::path& FileName() const { return fileName_; }
  [[nodiscard]] const ScheduleView& view() const { return view_; }
  [[nodiscard]] QTableView& list() { return *list_; }

  // The query facility. ApplyQuery filters the list with the text, or
  // returns why the text is no query (the list keeps its filter).
  std::optional<QueryError> ApplyQuery(const QString& text);
  void EditQuery();
  void ClearQuery();
  bool SaveQuery(const QString& name);
  void ApplySavedQuery(int index);
  void RemoveSavedQuery();

  void SelectFile();
  void ImportSchedule();
  void OpenWebPage();
  void SortByColumn(int section);

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  ScheduleWindow(UiContext& context, ScheduleDesktop desktop, QWidget* parent);
  // Reads the file into the list; false when it is missing or no schedule.
  bool Load(const std::filesystem::path& name);
  // Takes a file chosen after the window opened; the previous file stays on
  // failure.
  void Switch(const std::filesystem::path& name);
  [[nodiscard]] std::filesystem::path InFolder(const std::filesystem::path& name) const;
  void StoreFileName();
  void UpdateTitle();
  // Opens the saved queries, saying why when they cannot be read, and lists them.
  void OpenSavedQueries();
  void ShowSavedQueries();
  void Refresh(const std::function<void()>& change);

  UiContext& context_;
  ScheduleDesktop desktop_;
  ScheduleFile file_;
  ScheduleView view_{file_};
  BrowseModel model_;
  SavedQueries queries_;
  std::filesystem::path fileName_;
  QComboBox* savedQueries_;
  QTableView* list_;
  QPushButton* webPage_;
  bool open_ = false;
};

}  // namespace sonarch
