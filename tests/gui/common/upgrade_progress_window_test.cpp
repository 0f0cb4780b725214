#include "ui/common/upgrade_progress_window.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "data/catalogue/table_catalogue.h"
#include "data/upgrade/table_file.h"
#include "data/upgrade/table_layouts.h"

namespace sonarch {

class UpgradeProgressWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // The operator sees the cut title, the step and the percentage; Cancel
  // stops the conversion it watches and the file stays as it was.
  void ShowsTheStepsAndCancelStopsTheConversion() {
    UpgradeProgressWindow window;
    window.Begin(ProgressTitle("Upgrading Default Presets.rap12"));
    window.Step("Processing data");
    window.Percent(40);
    QCOMPARE(window.windowTitle(), QString("Upgrading Default Presets.r..."));
    QCOMPARE(window.findChild<QLabel*>("Step")->text(), QString("Processing data"));
    QCOMPARE(window.findChild<QProgressBar*>("Percent")->value(), 40);
    for (auto* control : window.findChildren<QWidget*>())
      QVERIFY(!control->accessibleName().isEmpty());
    QDir().mkpath(SONARCH_SCREENSHOTS);
    QVERIFY(window.grab().save(QString(SONARCH_SCREENSHOTS) + "/upgrade_progress.png"));
    QVERIFY(!window.Cancelled());
    QTest::mouseClick(window.findChild<QPushButton*>("Cancel"), Qt::LeftButton);
    QVERIFY(window.Cancelled());
    window.End();
    QVERIFY(window.isHidden());

    // Cancel pressed while a conversion of 2500 records runs: it stops at
    // its first thousand and the file keeps its layout and rows.
    QTemporaryDir folder;
    const std::filesystem::path path = folder.path().toStdString();
    const std::string file = (path / "Default Presets.rap").string();
    KeptMessages sink;
    ErrorCatalogue catalogue(sink);
    UpgradeLog log(path);
    UpgradeMessages messages(catalogue, log);
    RecoveryRecords recovery(path);
    VersionInfoFile versions(path, "Beta v2004.7.12.836");
    UpgradeServices services{messages, recovery, versions};
    services.progress = &window;
    const TableDef& old = LayoutDef("PRE", 0);
    QVERIFY(CreateLayoutFile(file, {&old}, 0, catalogue).ok());
    {
      const Database db = OpenDatabase(file);
      QVERIFY(ExecSql(db.get(), "BEGIN"));
      RowWriter writer(db.get(), old);
      for (int n = 0; n < 2500; ++n) {
        Record preset(old);
        preset.Set("PRESET", "P" + std::to_string(n));
        QCOMPARE(writer.Insert(RowOf(preset)), SQLITE_DONE);
      }
      QVERIFY(ExecSql(db.get(), "COMMIT"));
    }
    DataTable table(CatalogueTable("PRE"), catalogue);
    table.SetFileName(file);
    TableVersionManager manager(table, services);
    QTimer::singleShot(0, window.findChild<QPushButton*>("Cancel"), &QPushButton::click);
    QCOMPARE(manager.OpenWithUpgrade(), OpenResult::kReported);
    QCOMPARE(sink.texts.size(), 1);
    QCOMPARE(sink.texts[0], QString("The " + QString::fromStdString(file) +
                                    " file could not be upgraded. Cause:canceled while processing "
                                    "record 1000."));
    QCOMPARE(manager.DetectVersion(), 0);
    const Database db = OpenDatabase(file);
    QCOMPARE(CountRows(db.get(), "Presets"), 2500);
  }

 private:
  static Row RowOf(const Record& record) {
    Row row;
    for (size_t i = 0; i < record.def().columns.size(); ++i) row.push_back(record.Value(i));
    return row;
  }

  struct KeptMessages final : MessageSink {
    Answer Show(Severity, std::string_view, std::string_view text) override {
      texts.push_back(QString::fromStdString(std::string(text)));
      return Answer::kOk;
    }
    QStringList texts;
  };
};

}  // namespace sonarch

QTEST_MAIN(sonarch::UpgradeProgressWindowTest)
#include "upgrade_progress_window_test.moc"
