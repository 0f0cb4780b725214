#include "ui/bandplan/band_plan_window.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QProgressDialog>
#include <QSignalBlocker>
#include <memory>

#include "data/bandplan/band_graph.h"
#include "data/bandplan/iaru_regions.h"
#include "data/startup/command_line.h"
#include "data/startup/preserved_settings.h"
#include "ui/bandplan/band_graph_window.h"
#include "ui/common/control_tip.h"
#include "ui/common/window_placement.h"

namespace sonarch {
namespace {

constexpr uint16_t kAddNew = 5;
constexpr uint16_t kRemoveUnusedModes = 1031;
constexpr uint16_t kRemoveUnusedBands = 1032;
constexpr uint16_t kBandPlanFileError = 1033;
constexpr const char* kFrequency = "[0-9]{0,6}([.][0-9]{0,3})?";

const BrowseSpec& Spec() {
  static const BrowseSpec spec{.procedure = BandPlanWindow::kProcedure,
                               .title = "Browse Band Plan Items",
                               .table = "BANDPLAN",
                               .tabs = {{"By Band && Frequency", {"KeyBandFreq", "BAND"}}},
                               .columns = {{"Band", "BAND", 20},
                                           {"Start Freq.", "STARTFREQ", 11, nullptr, 3},
                                           {"Stop Freq.", "STOPFREQ", 11, nullptr, 3},
                                           {"Operating Mode", "OPMODE", 30}},
                               .form = {.title = "Update the BandPlan File",
                                        .fields = {{.label = "Band:",
                                                    .field = "BAND",
                                                    .characters = 20,
                                                    .editor = FieldEditor::kChoice},
                                                   {.label = "Operating Mode:",
                                                    .field = "OPMODE",
                                                    .characters = 30,
                                                    .editor = FieldEditor::kChoice},
                                                   {.label = "Start Freq.:",
                                                    .field = "STARTFREQ",
                                                    .characters = 10,
                                                    .allowed = kFrequency,
                                                    .decimals = 3},
                                                   {.label = "Stop Freq.:",
                                                    .field = "STOPFREQ",
                                                    .characters = 10,
                                                    .allowed = kFrequency,
                                                    .decimals = 3}},
                                        .viewing = "View Record",
                                        .adding = "Item Will Be Added",
                                        .changing = "Item Will Be Changed"},
                               .helpKeyword = "~Band Plan",
                               .openFailureMessage = kBandPlanFileError,
                               .changeButton = {"&Edit"}};
  return spec;
}

std::vector<std::string> WithoutAll(std::vector<std::string> list) {
  std::erase_if(list, [](const std::string& entry) { return EqualsNoCase(entry, kAllEntries); });
  return list;
}

void Fill(QComboBox& box, const std::vector<std::string>& entries, const std::string& current) {
  const QSignalBlocker quiet(box);
  box.clear();
  for (const std::string& entry : entries) box.addItem(QString::fromStdString(entry));
  box.setCurrentIndex(std::max(0, box.findText(QString::fromStdString(current))));
}

}  // namespace

BandPlanWindow::BandPlanWindow(UiContext& context, QWidget* parent)
    : BrowseWindow(context, Spec(), parent),
      context_(context),
      plan_(context.messages),
      bands_(new QComboBox),
      opModes_(new QComboBox),
      rigSegment_(new QLabel) {
  auto* select = new QPushButton(tr("Select Band Plan"));
  select->setObjectName("SELECTBANDPLAN");
  SetTip(*select, tr("Choose another band plan file"));
  connect(select, &QPushButton::clicked, this, &BandPlanWindow::SelectBandPlan);
  topArea().addWidget(select);
  topArea().addStretch(1);
  rigSegment_->setObjectName("RIGSEGMENT");
  topArea().addWidget(rigSegment_);
  rigSegment_->hide();
  if (context_.rig != nullptr)
    connect(context_.rig, &RigReadout::Changed, this, &BandPlanWindow::ShowRigSegment);

  bands_->setObjectName("ShowBand");
  SetTip(*bands_, tr("Show the segments of this band only (ALL: every band)"));
  bands_->setMinimumContentsLength(20);
  opModes_->setObjectName("ShowOpMode");
  SetTip(*opModes_, tr("Show the segments of this operating mode only (ALL: every mode)"));
  opModes_->setMinimumContentsLength(30);
  for (auto [text, box] : {std::pair{tr("&Band"), bands_}, {tr("&Operating Mode"), opModes_}}) {
    auto* label = new QLabel(text);
    label->setBuddy(box);
    filterArea().addWidget(label);
    filterArea().addWidget(box);
  }
  filterArea().addStretch(1);
  connect(bands_, &QComboBox::currentTextChanged, this, &BandPlanWindow::ShowBand);
  connect(opModes_, &QComboBox::currentTextChanged, this, &BandPlanWindow::ShowOpMode);

  auto* graph = new QPushButton(tr("&Graph"));
  graph->setObjectName("GRAPH");
  SetTip(*graph, tr("Draw the listed bands as a graphical band plan, to print or save"));
  connect(graph, &QPushButton::clicked, this, &BandPlanWindow::Graph);
  buttonRow().insertWidget(0, graph);
}

BandPlanWindow::~BandPlanWindow() = default;

std::filesystem::path BandPlanWindow::Resolve(const std::string& name) const {
  const std::filesystem::path path(name);
  return path.is_absolute() ? path : context_.dataFolder / path;
}

std::optional<std::string> BandPlanWindow::AskForFile(const std::string& start) {
  QFileDialog dialog(this, tr("Select a Band Plan File"),
                     QString::fromStdString(context_.dataFolder.string()),
                     tr("Band Plan Files (*.rab)"));
  dialog.setObjectName("SelectBandPlanFile");
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::AnyFile);  // a new name starts a new band plan
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (!start.empty()) dialog.selectFile(QString::fromStdString(Resolve(start).string()));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front().toStdString();
}

TableStatus BandPlanWindow::OpenTables(const std::string& path) {
  if (TableStatus opened = plan_.Open(path); !opened) return opened;
  QApplication::setOverrideCursor(Qt::BusyCursor);
  TableStatus completed = plan_.CompleteLists();
  QApplication::restoreOverrideCursor();
  if (!completed) plan_.Close();
  return completed;
}

bool BandPlanWindow::OpenPlan() {
  std::string name = context_.settings.Get(kBandPlanFileSetting);
  std::error_code error;
  bool ask = !HasBandPlanExtension(name) || !std::filesystem::exists(Resolve(name), error);
  // At first use the plan of the operator's own region is offered.
  if (name.empty()) {
    name = std::string(
        RegionPlanFile(QLocale::territoryToCode(QLocale::system().territory()).toStdString()));
  }
  for (;;) {
    if (ask) {
      const std::optional<std::string> chosen = AskForFile(name);
      if (!chosen) return false;  // the setting still names the previous file
      name = WithBandPlanExtension(*chosen);
    }
    if (OpenTables(Resolve(name).string())) break;
    if (context_.messages.AbortRetry(kBandPlanFileError, Resolve(name).string()) !=
        Answer::kRetry) {
      return false;
    }
    ask = true;
  }
  context_.Store(kBandPlanFileSetting, plan_.Path());
  if (!OpenFile(plan_.Path())) {
    plan_.Close();
    return false;
  }
  ShowPlan();
  return true;
}

void BandPlanWindow::SelectBandPlan() {
  const std::string previous = plan_.Path();
  const std::optional<std::string> chosen = AskForFile(previous);
  if (!chosen) return;
  browser().Close();
  const std::string path = Resolve(WithBandPlanExtension(*chosen)).string();
  if (!OpenTables(path)) {
    (void)context_.messages.Show(kBandPlanFileError, path);
    if (TableStatus reopened = OpenTables(previous); !reopened) {
      (void)context_.messages.Show(kProgramErrorMessage, {}, reopened.message);
      close();  // neither file can be shown
      return;
    }
  }
  context_.Store(kBandPlanFileSetting, plan_.Path());
  const TableStatus read = ReadRows([this] { return browser().Open(plan_.Path()); });
  if (!read) (void)context_.messages.Show(kProgramErrorMessage, {}, read.message);
  ShowPlan();
}

// The list shows every band and mode, under the current file's name.
void BandPlanWindow::ShowPlan() {
  filter_ = {};
  FillDropLists();
  ApplyFilter();
  const std::filesystem::path path(plan_.Path());
  setWindowTitle(plan_.Path().empty()
                     ? QString::fromUtf8(Spec().title)
                     : QStringLiteral("%1 - %2").arg(QString::fromUtf8(Spec().title),
                                                     QString::fromStdString(path.stem().string())));
}

void BandPlanWindow::FillDropLists() {
  Fill(*bands_, plan_.Bands(), filter_.band);
  Fill(*opModes_, plan_.OpModes(), filter_.opMode);
}

void BandPlanWindow::ShowBand(const QString& band) {
  if (bands_->currentText() != band) bands_->setCurrentText(band);
  filter_.band = band.toStdString();
  ApplyFilter();
}

void BandPlanWindow::ShowOpMode(const QString& opMode) {
  if (opModes_->currentText() != opMode) opModes_->setCurrentText(opMode);
  filter_.opMode = opMode.toStdString();
  ApplyFilter();
}

void BandPlanWindow::ApplyFilter() {
  const TableStatus filtered = ReadRows([this] {
    return browser().SetFilter(
        [this](const Record& row) { return filter_.Passes(row.Text("BAND"), row.Text("OPMODE")); });
  });
  if (!filtered) (void)context_.messages.Show(kProgramErrorMessage, {}, filtered.message);
}

// Read against the listed segments, so the band and mode filters narrow the
// answer as they narrow the list; the first in list order wins.
void BandPlanWindow::ShowRigSegment() {
  const std::optional<RigReading> rig =
      context_.rig != nullptr ? context_.rig->Current() : std::nullopt;
  rigSegment_->setVisible(rig.has_value());
  if (!rig) return;
  const double mhz = rig->hz / 1e6;
  const QString where = tr("Rig on %1 MHz").arg(mhz, 0, 'f', 6);
  for (size_t row = 0; row < browser().RowCount(); ++row) {
    const Record& segment = browser().Row(row);
    if (mhz < segment.Real("STARTFREQ") || mhz > segment.Real("STOPFREQ")) continue;
    rigSegment_->setText(tr("%1: %2, %3 - %4, %5")
                             .arg(where, QString::fromStdString(segment.Text("BAND")))
                             .arg(segment.Real("STARTFREQ"), 0, 'f', 3)
                             .arg(segment.Real("STOPFREQ"), 0, 'f', 3)
                             .arg(QString::fromStdString(segment.Text("OPMODE"))));
    return;
  }
  rigSegment_->setText(tr("%1: outside the listed segments").arg(where));
}

std::vector<std::string> BandPlanWindow::Choices(std::string_view field) {
  return WithoutAll(field == "BAND" ? plan_.Bands() : plan_.OpModes());
}

bool BandPlanWindow::Add(std::string_view field, const std::string& value) {
  if (value.empty() || EqualsNoCase(value, kAllEntries)) return false;
  if (context_.messages.Show(kAddNew) != Answer::kYes) return false;
  const TableStatus added = field == "BAND" ? plan_.AddBand(value) : plan_.AddOpMode(value);
  if (!added) {
    (void)context_.messages.Show(kProgramErrorMessage, {}, added.message);
    return false;
  }
  FillDropLists();
  return true;
}

BandGraphWindow* BandPlanWindow::Graph() {
  if (graph_) graph_->close();  // one graph file at a time
  const std::filesystem::path file = context_.dataFolder / kGraphFile;
  QProgressDialog progress(tr("0 %"), tr("Cancel"), 0, 100, this);
  progress.setObjectName("Progress");
  progress.setWindowTitle(tr("Progress..."));
  NameProgressBar(progress, tr("Computing the graph"));
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(0);
  auto* cancel = new QPushButton(tr("Cancel"));
  cancel->setObjectName("CANCEL");
  SetTip(*cancel, tr("Stop computing the graph"));
  progress.setCancelButton(cancel);
  const GraphRun run = WriteBandGraph(
      plan_.Path(), file, filter_, context_.messages, [&progress](size_t done, size_t total) {
        const int percent = total == 0 ? 100 : static_cast<int>(done * 100 / total);
        progress.setLabelText(QStringLiteral("%1 %").arg(percent));
        progress.setValue(percent);
        return !progress.wasCanceled();
      });
  progress.reset();
  if (run.cancelled) {
    (void)DataTable::RemoveFile(file.string());
    return nullptr;
  }
  if (!run.status) {
    (void)context_.messages.Show(kProgramErrorMessage, {}, run.status.message);
    (void)DataTable::RemoveFile(file.string());
    return nullptr;
  }
  graph_ = new BandGraphWindow(context_, file, filter_,
                               std::filesystem::path(plan_.Path()).stem().string(), this);
  graph_->show();
  return graph_;
}

void BandPlanWindow::Closing() {
  if (graph_) graph_->close();
  if (!plan_.IsOpen()) return;
  const auto ask = [this](uint16_t number) {
    return [this, number] { return context_.messages.Show(number) == Answer::kYes; };
  };
  for (const TableStatus& removed : {plan_.RemoveUnusedOpModes(ask(kRemoveUnusedModes)),
                                     plan_.RemoveUnusedBands(ask(kRemoveUnusedBands))}) {
    if (!removed) (void)context_.messages.Show(kProgramErrorMessage, {}, removed.message);
  }
  plan_.Close();
}

QWidget* OpenBandPlanWindow(UiContext& context, QWidget* parent) {
  const QString name =
      QString::fromUtf8(BandPlanWindow::kProcedure.data(), BandPlanWindow::kProcedure.size());
  if (QWidget* shown = parent->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly)) {
    return BringToFront(shown);
  }
  auto window = std::make_unique<BandPlanWindow>(context, parent);
  if (!window->OpenPlan()) return nullptr;
  return BringToFront(window.release());
}

void CloseBandPlanWindow(QWidget& parent) {
  const QString name =
      QString::fromUtf8(BandPlanWindow::kProcedure.data(), BandPlanWindow::kProcedure.size());
  if (QWidget* open = parent.findChild<QWidget*>(name, Qt::FindDirectChildrenOnly)) open->close();
}

}  // namespace sonarch
