#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "ui/common/browse_window.h"
#include "ui/logbook/logbook_window_rules.h"

namespace sonarch {

struct AdifImport;

// What the log book asks of the desktop: a file dialog, and the program the
// desktop shows a file with. Tests put in their own, so nothing is launched.
struct LogbookDesktop {
  enum class Ask { kOpenOrNew, kOpenExisting, kSave };
  // The chosen file, empty when the operator cancelled.
  std::function<QString(Ask ask, const QString& title, const QString& filter, const QString& start)>
      chooseFile;
  std::function<void(const QString& file)> show;

  static LogbookDesktop System();
};

// The log book browser: the contacts of the current log book file in seven
// orders, the edit form, "Select Logbook", and the export to a
// comma-separated file and to and from ADIF.
class LogbookWindow final : public BrowseWindow {
  Q_OBJECT

 public:
  static constexpr std::string_view kProcedure = "BrowseLogbook";

  LogbookWindow(UiContext& context, LogbookDesktop desktop, QWidget* parent);

  // Finds the log book file ("LogbookFile", else asks for one), opens it and
  // tells the frame; false when no log book could be opened.
  [[nodiscard]] bool Open() override;

  void SelectLogbook();
  void ExportCsv();
  void ExportAdif();
  void ImportAdif();

  // The open log book file as "LogbookFile" names it.
  [[nodiscard]] const std::string& LogbookFile() const { return file_; }

 protected:
  void PrimeNewRecord(Record& record) override;
  [[nodiscard]] std::string LocatorValue(const QString& typed) const override;
  void closeEvent(QCloseEvent* event) override;

 private:
  [[nodiscard]] std::optional<std::string> AskForLogbook(LogbookDesktop::Ask ask,
                                                         const std::string& start);
  [[nodiscard]] std::string Resolved(const std::string& name) const;
  TableStatus OpenLogbook(const std::string& file);
  void Remember(const std::string& name);
  void UpdateTitle();
  void TabChanged(int tab);
  void ShowImportResult(const QString& file, const AdifImport& result);

  LogbookDesktop desktop_;
  LogbookWindowRules rules_;
  std::string file_;
  QString csvFile_;
  QString adifFile_;
  int tab_ = 0;
  bool announced_ = false;
};

// Opens the log book browser as a window of `parent`, or brings it forward
// when it is open; nullptr when no log book could be opened.
QWidget* OpenLogbookWindow(UiContext& context, QWidget* parent,
                           LogbookDesktop desktop = LogbookDesktop::System());

}  // namespace sonarch
