#include "ui/bandplan/band_plan_window.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <functional>

#include "common/unvoiced_controls.h"
#include "data/bandplan/band_graph.h"
#include "data/catalogue/table_catalogue.h"
#include "data/startup/preserved_settings.h"
#include "data/upgrade/shipped_container.h"
#include "frame/frame_rig.h"
#include "ui/bandplan/band_graph_window.h"
#include "ui/common/record_form.h"
#include "ui/transmit/frame_transmit.h"

namespace sonarch {

using test_support::FrameRig;
using test_support::OnModal;

namespace {

// A frame over a data folder holding the delivered files.
struct BandPlanRig : FrameRig {
  BandPlanRig() { installed = InstallShippedFiles(folder, messages); }
  // Opens the frame with `plan` (in the data folder) as the current band plan.
  bool OpenWith(const std::string& plan) {
    if (!installed || !Open()) return false;
    return settings.Set(kBandPlanFileSetting, plan.empty() ? plan : (folder / plan).string()).ok();
  }
  BandPlanWindow* OpenWindow() {
    return qobject_cast<BandPlanWindow*>(OpenBandPlanWindow(context, frame.get()));
  }
  bool installed = false;
};

template <typename T>
T* Control(QWidget* window, const char* name) {
  T* control = window->findChild<T*>(name);
  if (control == nullptr) qFatal("no control %s", name);
  return control;
}

bool Enabled(QWidget* window, const char* name) {
  return Control<QPushButton>(window, name)->isEnabled();
}

QString Cell(BandPlanWindow* window, int row, int column) {
  return window->model().index(row, column).data().toString();
}

// The name typed last wins: the dialog may still be selecting the file it
// was opened on while its folder loads.
void Choose(QFileDialog& dialog, const QString& file) {
  dialog.selectFile(file);
  if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
    name->setText(file);
  }
  static_cast<QDialog&>(dialog).accept();  // QFileDialog keeps its accept protected
}

void Type(RecordForm& form, const char* name, const QString& text) {
  QWidget* editor = form.findChild<QWidget*>(name);
  if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setText(text);
  if (auto* box = qobject_cast<QComboBox*>(editor)) box->setCurrentText(text);
}

void FillSegment(RecordForm& form, const char* band, const char* mode, const char* start,
                 const char* stop) {
  Type(form, "BANDPLAN:BAND", band);
  Type(form, "BANDPLAN:OPMODE", mode);
  Type(form, "BANDPLAN:STARTFREQ", start);
  Type(form, "BANDPLAN:STOPFREQ", stop);
}

void Screenshot(QWidget* window, const char* file) {
  QDir().mkpath(SONARCH_SCREENSHOTS);
  QVERIFY(window->grab().save(QStringLiteral(SONARCH_SCREENSHOTS "/") + file));
}

// The segments a band plan file holds.
size_t SegmentsIn(FrameRig& rig, const char* file) {
  DataTable plan(CatalogueTable("BANDPLAN"), rig.messages);
  plan.SetFileName((rig.folder / file).string());
  if (!plan.Open()) return 0;
  return static_cast<size_t>(plan.Count().value_or(0));
}

int Count(const std::vector<std::string>& list, const std::string& entry) {
  return static_cast<int>(std::count(list.begin(), list.end(), entry));
}

}  // namespace

class BandPlanWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void FiltersByBandAndModeAndGuardsDeliveredRows() {
    BandPlanRig rig;
    QVERIFY(rig.OpenWith("IARU Region 1.rab"));
    rig.Find<QAction>("BANDPLAN")->trigger();  // Ctrl+B: the plan named in the settings
    auto* window = rig.frame->findChild<BandPlanWindow*>("BrowseBandPlan");
    QVERIFY(window != nullptr && window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("Browse Band Plan Items - IARU Region 1"));
    QCOMPARE(Control<QTabBar>(window, "TABS")->tabText(0), QStringLiteral("By Band && Frequency"));
    QCOMPARE(Control<QPushButton>(window, "CHANGE")->text(), QStringLiteral("&Edit"));

    // ALL and ALL: every row of the file.
    auto* bands = Control<QComboBox>(window, "ShowBand");
    QCOMPARE(bands->currentText(), QStringLiteral("ALL"));
    QVERIFY(SegmentsIn(rig, "IARU Region 1.rab") > 80);
    QCOMPARE(window->browser().RowCount(), SegmentsIn(rig, "IARU Region 1.rab"));

    bands->setCurrentText("20 m");
    QCOMPARE(window->browser().RowCount(), size_t{7});
    QCOMPARE(Cell(window, 0, 0), QStringLiteral("20 m"));
    QCOMPARE(Cell(window, 0, 1), QStringLiteral("14.000"));
    QCOMPARE(Cell(window, 0, 2), QStringLiteral("14.070"));
    QCOMPARE(Cell(window, 0, 3), QStringLiteral("CW"));
    QCOMPARE(Cell(window, 6, 2), QStringLiteral("14.350"));
    QVERIFY(!Enabled(window, "CHANGE"));
    QVERIFY(!Enabled(window, "DELETE"));
    window->resize(720, 420);
    Screenshot(window, "band_plan_browser.png");

    Control<QComboBox>(window, "ShowOpMode")->setCurrentText("CW");
    QCOMPARE(window->browser().RowCount(), size_t{1});
    window->ShowBand("ALL");
    // A segment of its own for CW in every band but 60 m.
    QCOMPARE(window->browser().RowCount(), size_t{12});
    window->ShowOpMode("ALL");

    // Delivered rows are only viewed.
    window->ShowBand("20 m");
    bool readOnly = false;
    QString silent;
    OnModal<RecordForm>([&](RecordForm& form) {
      QCOMPARE(Control<QLabel>(&form, "STATUS")->text(), QStringLiteral("View Record"));
      silent = test_support::UnvoicedControls(form);
      readOnly = !Control<QComboBox>(&form, "BANDPLAN:BAND")->isEnabled() &&
                 !Control<QLineEdit>(&form, "BANDPLAN:STARTFREQ")->isEnabled();
      QCOMPARE(Control<QLineEdit>(&form, "BANDPLAN:STOPFREQ")->text(), QStringLiteral("14.070"));
      form.reject();
    });
    window->ViewRow();
    QVERIFY(readOnly);
    QVERIFY2(silent.isEmpty(), qPrintable(silent));
  }

  void AnAddedSegmentCanBeChangedAndItsBandLeavesWithIt() {
    BandPlanRig rig;
    QVERIFY(rig.OpenWith("IARU Region 1.rab"));
    BandPlanWindow* window = rig.OpenWindow();
    QVERIFY(window != nullptr);

    // A duplicate of a delivered segment is refused and the form stays open;
    // a new band typed is added to the list after "Add New ?".
    bool stayedOpen = false;
    bool listsWithoutAll = false;
    OnModal<RecordForm>([&](RecordForm& form) {
      QCOMPARE(form.windowTitle(), QStringLiteral("Update the BandPlan File"));
      QCOMPARE(Control<QLabel>(&form, "STATUS")->text(), QStringLiteral("Item Will Be Added"));
      auto* band = Control<QComboBox>(&form, "BANDPLAN:BAND");
      listsWithoutAll = band->findText("ALL") < 0 && band->findText("20 m") >= 0;
      FillSegment(form, "20 m", "CW", "14.000", "14.070");
      form.Submit();
      stayedOpen = form.isVisible();
      FillSegment(form, "4 m", "CW", "70", "70.1");
      Screenshot(&form, "band_plan_edit_form.png");
      form.Submit();
    });
    window->InsertRow();
    QVERIFY(listsWithoutAll);
    QVERIFY(stayedOpen);
    QVERIFY(rig.sink.Saw("Entry already exists"));
    QVERIFY(rig.sink.Saw("Add New ?"));
    const auto row = window->CurrentRow();
    QVERIFY(row.has_value());
    QCOMPARE(Cell(window, static_cast<int>(*row), 0), QStringLiteral("4 m"));
    QCOMPARE(Cell(window, static_cast<int>(*row), 1), QStringLiteral("70.000"));
    QVERIFY(Enabled(window, "CHANGE"));
    QVERIFY(Enabled(window, "DELETE"));
    QVERIFY(Control<QComboBox>(window, "ShowBand")->findText("4 m") >= 0);

    // Its only segment deleted, the band shows an empty list.
    window->DeleteRow();
    QVERIFY(rig.sink.Saw("Confirm Delete"));
    window->ShowBand("4 m");
    QCOMPARE(window->browser().RowCount(), size_t{0});
    QVERIFY(!Enabled(window, "DELETE"));

    // Closing offers to remove the unused band (the rig answers Yes).
    const std::string path = window->planPath();
    window->close();
    QVERIFY(rig.sink.Saw("Remove unused bands ?"));
    QVERIFY(!rig.sink.Saw("Remove unused operating modes ?"));
    BandPlanFile plan(rig.messages);
    QVERIFY(plan.Open(path).ok());
    QCOMPARE(Count(plan.Bands(), "4 m"), 0);
    QCOMPARE(Count(plan.Bands(), "20 m"), 1);
  }

  void ANameChosenWithoutExtensionGetsRab() {
    BandPlanRig rig;
    QVERIFY(rig.OpenWith(""));  // first use: no band plan named yet
    QString offered;
    OnModal<QFileDialog>([&](QFileDialog& dialog) {
      QCOMPARE(dialog.windowTitle(), QStringLiteral("Select a Band Plan File"));
      QCOMPARE(dialog.nameFilters(), QStringList{QStringLiteral("Band Plan Files (*.rab)")});
      offered = dialog.selectedFiles().value(0);
      Choose(dialog, QString::fromStdString((rig.folder / "My Plan").string()));
    });
    BandPlanWindow* window = rig.OpenWindow();
    QVERIFY(window != nullptr);
    QVERIFY2(QFileInfo(offered).fileName().startsWith("IARU Region "), qPrintable(offered));
    QCOMPARE(window->windowTitle(), QStringLiteral("Browse Band Plan Items - My Plan"));
    QVERIFY(std::filesystem::exists(rig.folder / "My Plan.rab"));
    QCOMPARE(rig.settings.Get(kBandPlanFileSetting), (rig.folder / "My Plan.rab").string());
    QCOMPARE(window->browser().RowCount(), size_t{0});
    QCOMPARE(Control<QComboBox>(window, "ShowBand")->count(), 1);  // "ALL"

    // "Select Band Plan" moves to another file, and keeps it in the settings.
    OnModal<QFileDialog>([&](QFileDialog& dialog) {
      Choose(dialog, QString::fromStdString((rig.folder / "IARU Region 2").string()));
    });
    window->SelectBandPlan();
    QCOMPARE(window->windowTitle(), QStringLiteral("Browse Band Plan Items - IARU Region 2"));
    QCOMPARE(window->browser().RowCount(), SegmentsIn(rig, "IARU Region 2.rab"));
    QCOMPARE(rig.settings.Get(kBandPlanFileSetting), (rig.folder / "IARU Region 2.rab").string());
  }

  void AFileThatCannotBeOpenedIsReported() {
    BandPlanRig rig;
    QFile broken(QString::fromStdString((rig.folder / "Broken.rab").string()));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray(4096, 'x'));  // no table container
    broken.close();
    QVERIFY(rig.OpenWith("Broken.rab"));

    // Retry (the rig's Yes) asks for another file; cancelling gives up.
    OnModal<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
    QVERIFY(rig.OpenWindow() == nullptr);
    QVERIFY(rig.sink.Saw("Error opening Band Plan file"));
    QCOMPARE(rig.settings.Get(kBandPlanFileSetting), (rig.folder / "Broken.rab").string());

    // From the window, the previous plan stays after a notice.
    QVERIFY(
        rig.settings.Set(kBandPlanFileSetting, (rig.folder / "IARU Region 3.rab").string()).ok());
    BandPlanWindow* window = rig.OpenWindow();
    QVERIFY(window != nullptr);
    rig.sink.titles.clear();
    OnModal<QFileDialog>([&](QFileDialog& dialog) {
      Choose(dialog, QString::fromStdString((rig.folder / "Broken.rab").string()));
    });
    window->SelectBandPlan();
    QVERIFY(rig.sink.Saw("Error opening Band Plan file"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Browse Band Plan Items - IARU Region 3"));
    QCOMPARE(window->browser().RowCount(), SegmentsIn(rig, "IARU Region 3.rab"));
  }

  void TheGraphOf20MIsDrawnPrintedAndCleanedUp() {
    BandPlanRig rig;
    QVERIFY(rig.OpenWith("IARU Region 1.rab"));
    BandPlanWindow* window = rig.OpenWindow();
    QVERIFY(window != nullptr);
    window->ShowBand("20 m");
    BandGraphWindow* graph = window->Graph();
    QVERIFY(graph != nullptr);
    const QString silent = test_support::UnvoicedControls(*graph);
    QVERIFY2(silent.isEmpty(), qPrintable(silent));
    const std::filesystem::path file = rig.folder / kGraphFile;
    QVERIFY(std::filesystem::exists(file));

    const BandPlanReport& report = graph->report();
    QCOMPARE(report.rows().size(), size_t{7});
    // CW from 14.000 to 14.070 of 14.000 to 14.350: the first 20 %. Its box
    // is the sixth in mode order, after the two of "All modes" and those of
    // "All modes - digimodes", "All modes - SSB contest" and "Beacons (IBP)":
    // blue.
    const GraphRow& cw = report.rows().front();
    QCOMPARE(cw.segment.opMode, std::string("CW"));
    QCOMPARE(cw.boxColor, 6);
    QCOMPARE(BandPlanReport::ColourOf(cw.boxColor), QColor(0, 0, 255));
    const ReportLine line = report.LineOf(0);
    QCOMPARE(line.boxLeft, 100.0);
    QVERIFY(qAbs(line.boxWidth - 1306) < 1e-6);
    // The half-band SSB segment holds its texts; the two-kilohertz beacon
    // segment is too narrow for them.
    for (size_t i = 0; i < report.rows().size(); ++i) {
      const std::string& mode = report.rows()[i].segment.opMode;
      if (mode == "All modes - SSB contest") QVERIFY(report.LineOf(i).textsInside);
      if (mode == "Beacons (IBP)") QVERIFY(!report.LineOf(i).textsInside);
    }

    graph->show();
    QVERIFY(QTest::qWaitForWindowExposed(graph));
    Screenshot(graph, "band_plan_graph.png");
    const QString pdf = QStringLiteral(SONARCH_SCREENSHOTS "/band_plan_20m.pdf");
    QFile::remove(pdf);
    QVERIFY(graph->SavePdf(pdf));
    QFile written(pdf);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.read(5) == "%PDF-");

    QPrintPreviewDialog* preview = graph->PrintPreview();
    QVERIFY(preview != nullptr && preview->isVisible());
    preview->close();

    graph->close();
    QVERIFY(!std::filesystem::exists(file));
  }

  // The segment the rig is tuned to is named over the list, as the filters
  // list them; without a rig nothing is said.
  void TheRigsSegmentIsNamed() {
    BandPlanRig rig;
    QVERIFY(rig.OpenWith("IARU Region 1.rab"));
    RigReadout& readout = rig.frame->transmit().Rig();
    BandPlanWindow* window = rig.OpenWindow();
    QVERIFY(window != nullptr);
    auto* segment = window->findChild<QLabel*>("RIGSEGMENT");
    QVERIFY(!segment->isVisibleTo(window));
    readout.Set(RigReading{14.074e6, "PKTUSB", false});
    QVERIFY(segment->isVisibleTo(window));
    QCOMPARE(segment->text(),
             QString("Rig on 14.074000 MHz: 20 m, 14.070 - 14.099, Narrow band modes - digimodes"));
    window->ShowBand("40 m");
    QCOMPARE(segment->text(), QString("Rig on 14.074000 MHz: outside the listed segments"));
    readout.Set(std::nullopt);
    QVERIFY(!segment->isVisibleTo(window));
  }
};

}  // namespace sonarch

QTEST_MAIN(sonarch::BandPlanWindowTest)
#include "band_plan_window_test.moc"
