#pragma once

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <filesystem>
#include <optional>
#include <string>

#include "data/bandplan/band_plan_file.h"
#include "ui/common/browse_window.h"

namespace sonarch {

class BandGraphWindow;

// The band plan browser: the segments of the current band plan file,
// filtered by band and by operating mode, the edit form with its band and
// mode lists, the choice of another band plan file, and the graph.
class BandPlanWindow final : public BrowseWindow, private FormChoices {
  Q_OBJECT

 public:
  static constexpr std::string_view kProcedure = "BrowseBandPlan";

  BandPlanWindow(UiContext& context, QWidget* parent);
  ~BandPlanWindow() override;

  // Opens the band plan file named in the settings, or asks for one;
  // false when none was chosen or the operator gave up on one that cannot
  // be opened.
  [[nodiscard]] bool OpenPlan();

  // "Select Band Plan": another file, or the previous one back when the
  // chosen one cannot be opened.
  void SelectBandPlan();
  void ShowBand(const QString& band);
  void ShowOpMode(const QString& opMode);
  // Computes the graph of the listed bands and modes and shows it.
  BandGraphWindow* Graph();

  [[nodiscard]] const BandPlanFilter& filter() const { return filter_; }
  [[nodiscard]] const std::string& planPath() const { return plan_.Path(); }

 protected:
  void Closing() override;
  FormChoices* Choices() override { return this; }

 private:
  std::vector<std::string> Choices(std::string_view field) override;
  bool Add(std::string_view field, const std::string& value) override;

  // The open-file dialog, starting at `start`; nullopt when cancelled.
  std::optional<std::string> AskForFile(const std::string& start);
  [[nodiscard]] std::filesystem::path Resolve(const std::string& name) const;
  // Opens `path`'s tables and completes their lists.
  TableStatus OpenTables(const std::string& path);
  void ShowPlan();
  // Lists the rows of the chosen band and mode.
  void ApplyFilter();
  void FillDropLists();
  // Names the listed segment the rig's frequency falls in.
  void ShowRigSegment();
  void RowsChanged() override { ShowRigSegment(); }

  UiContext& context_;
  BandPlanFile plan_;
  BandPlanFilter filter_;
  QComboBox* bands_;
  QComboBox* opModes_;
  QLabel* rigSegment_;
  QPointer<BandGraphWindow> graph_;
};

// Opens the band plan browser as a child window of `parent`, or brings it
// forward when it is open already; nullptr when no band plan was opened.
QWidget* OpenBandPlanWindow(UiContext& context, QWidget* parent);
void CloseBandPlanWindow(QWidget& parent);

}  // namespace sonarch
