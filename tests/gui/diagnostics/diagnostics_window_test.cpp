/*
 * Drives the diagnostics window and the support-mail menu entry through a FrameRig. Two helpers
 * keep the desktop out of the tests: NoHelperPrograms points PATH nowhere while it lives, and
 * OpenedUrls collects the file URLs the program asks to open instead of launching them. The first
 * test checks the report's sections, the files written to the data folder, which buttons are
 * enabled, and that Done removes CompInfo.txt. The email tests check that only a Yes answer packs
 * files into the support package, and that No and Cancel leave neither the package nor
 * CompInfo.txt on disk.
 */
#include "ui/diagnostics/diagnostics_window.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QUrl>
#include <fstream>

#include "data/catalogue/data_table.h"
#include "data/catalogue/table_catalogue.h"
#include "frame/frame_rig.h"
#include "maintenance/support_package.h"
#include "ui/diagnostics/support_message.h"

namespace sonarch {

using test_support::FrameRig;

namespace {

// Looks a child up by object name and returns null if there is none.
template <typename T>
T* Child(QWidget* window, const char* name) {
  return window->findChild<T*>(QString::fromUtf8(name));
}

// The temporary stream is flushed and closed at the end of the statement, so the file is complete
// before the next line runs. Empty text still creates an empty file.
void Write(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file) << text;
}

// Holds the PATH empty of every helper program while it lives, so no mail
// program, file manager or system tool of the machine takes part.
class NoHelperPrograms {
 public:
  // The old PATH is saved first and put back by the destructor, so the change lasts only for the
  // object's scope.
  NoHelperPrograms() : path_(qgetenv("PATH")) { qputenv("PATH", "/nonexistent"); }
  ~NoHelperPrograms() { qputenv("PATH", path_); }

 private:
  QByteArray path_;
};

// Answers the support question as told and keeps the titles shown.
class AnsweringSink final : public MessageSink {
 public:
  explicit AnsweringSink(Answer answer) : answer_(answer) {}
  // Plain message boxes always answer Ok. Only the yes/no/cancel question returns the configured
  // answer. Both record the title, so a test can compare the whole sequence of boxes shown.
  Answer Show(Severity, std::string_view title, std::string_view) override {
    titles.emplace_back(title);
    return Answer::kOk;
  }
  Answer YesNoCancel(std::string_view title, std::string_view) override {
    titles.emplace_back(title);
    return answer_;
  }
  std::vector<std::string> titles;

 private:
  Answer answer_;
};

}  // namespace

// Receives the addresses the program asks the desktop to open.
class OpenedUrls : public QObject {
  Q_OBJECT

 public:
  // Qt calls the slot by its name, so Open must stay a slot of this Q_OBJECT class. The destructor
  // removes the handler, so opening file URLs goes back to Qt's default handling afterwards.
  OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
  ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
  QList<QUrl> urls;

 public slots:
  void Open(const QUrl& url) { urls << url; }
};

class DiagnosticsWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void ShowsTheReportWithItsFilesAndButtons() {
    FrameRig rig;
    QVERIFY(rig.Open());
    const std::filesystem::path& data = rig.folder;
    Write(data / "Upgrade.log", "2026-12-13 PRE converted\n");
    // An empty file is expected to leave the AUTOREPAIR button disabled, while the non-empty
    // Upgrade.log enables UPGRADELOG.
    Write(data / "AutoRepair.INI", "");  // empty: nothing to open
    OpenedUrls opened;

    rig.Find<QAction>("DIAGNOSTICS")->trigger();
    auto* window = rig.frame->findChild<DiagnosticsWindow*>();
    QVERIFY(window != nullptr);
    // The window is waited on until it is exposed, so the later grab captures a painted window.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->windowTitle(), QStringLiteral("Diagnostics Info"));
    const QString report = Child<QPlainTextEdit>(window, "COMPINFO")->toPlainText();
    for (const char* section : {"COMPUTER\n", "\nDrive Info\n", "\nDirectories in Use\n",
                                "\nProgram Modules\n", "Generating Program = Veltrane Sonarch"})
      QVERIFY2(report.contains(QString::fromUtf8(section)), section);
    QVERIFY(std::filesystem::exists(data / "CompInfo.txt"));
    QVERIFY(std::filesystem::exists(data / "FileTest.sh"));
    QVERIFY(Child<QPushButton>(window, "UPGRADELOG")->isEnabled());
    QVERIFY(!Child<QPushButton>(window, "AUTOREPAIR")->isEnabled());
    auto* advanced = Child<QPushButton>(window, "ADVANCED");
    // ADVANCED is enabled exactly when a system information program is found; its tooltip is
    // checked only in the disabled case.
    QCOMPARE(advanced->isEnabled(), !DiagnosticsWindow::SystemInformationProgram().isEmpty());
    if (!advanced->isEnabled())
      QVERIFY(advanced->toolTip().startsWith(QStringLiteral("No system information program")));
    for (QPushButton* button : window->findChildren<QPushButton*>())
      QVERIFY2(!button->accessibleName().isEmpty(), qPrintable(button->objectName()));

    QDir().mkpath(SONARCH_SCREENSHOTS);
    QVERIFY(window->grab().save(QStringLiteral(SONARCH_SCREENSHOTS "/diagnostics_window.png")));

    // Clicking the button opens the log through QDesktopServices, and OpenedUrls catches it as one
    // local file path.
    QTest::mouseClick(Child<QPushButton>(window, "UPGRADELOG"), Qt::LeftButton);
    QCOMPARE(opened.urls.size(), 1);
    QCOMPARE(opened.urls[0].toLocalFile(), QString::fromStdString((data / "Upgrade.log").string()));

    // The window's update button is the frame's update command.
    QSignalSpy checked(rig.Find<QAction>("WEBUPDATES"), &QAction::triggered);
    QTest::mouseClick(Child<QPushButton>(window, "WEBUPDATES"), Qt::LeftButton);
    QCOMPARE(checked.count(), 1);

    // A second Diagnostics brings the same window forward.
    rig.Find<QAction>("DIAGNOSTICS")->trigger();
    // Exactly one DiagnosticsWindow may exist after the second trigger.
    QCOMPARE(rig.frame->findChildren<DiagnosticsWindow*>().size(), 1);

    QTest::mouseClick(Child<QPushButton>(window, "DONE"), Qt::LeftButton);
    QVERIFY(!std::filesystem::exists(data / "CompInfo.txt"));
  }

  // The menu entry asks first; without a mail program the package is offered
  // in the file manager instead.
  void EmailEntryPacksTheInformationWhenNoMailProgramIsThere() {
    FrameRig rig;
    QVERIFY(rig.Open());
    const std::filesystem::path& data = rig.folder;
    Write(data / "Upgrade.log", "2026-12-13 PRE converted\n");
    OpenedUrls opened;
    {
      NoHelperPrograms none;
      // PATH is emptied only for the trigger, so no mail program can be found; the rig's own sink
      // answers the question.
      rig.Find<QAction>("EMAILPROGRAMAUTHOR")->trigger();  // questions are answered Yes
    }
    QVERIFY(rig.sink.Saw("Email Software Author"));
    QVERIFY(rig.sink.Saw("No E-mail Program"));
    // The last box shown must contain the support address, so the operator can still send the
    // package by hand.
    QVERIFY(rig.sink.texts.back().find("support@veltrane.example") != std::string::npos);
    QCOMPARE(opened.urls.size(), 1);
    // With no mail program, the data folder itself is opened for the operator.
    QCOMPARE(opened.urls[0].toLocalFile(), QString::fromStdString(data.string()));
    QVERIFY(!std::filesystem::exists(data / "CompInfo.txt"));

    // The package is read back as a BLOB catalogue table, calling Next until it fails. The first
    // two entries are expected in a fixed order, and Upgrade.log is expected somewhere among the
    // rest.
    DataTable package(CatalogueTable("BLOB"), rig.messages);
    package.SetFileName((data / SupportPackage::kFileName).string());
    QVERIFY(package.Open().ok());
    std::vector<std::string> names;
    while (package.Next().ok()) names.push_back(package.Buffer().Text("FILENAME"));
    QVERIFY(names.size() >= 3);
    QCOMPARE(names[0], std::string("User Info.txt"));
    QCOMPARE(names[1], std::string("CompInfo.txt"));
    QVERIFY(std::ranges::find(names, "Upgrade.log") != names.end());
  }

  // No sends the message alone, so nothing is packed; Cancel sends nothing.
  void EmailEntryNoAndCancel() {
    FrameRig rig;
    QVERIFY(rig.Open());
    const std::filesystem::path package = rig.folder / SupportPackage::kFileName;
    // Each pair holds an answer and the titles expected in order. No still reaches the "No E-mail
    // Program" notice because the message goes out without attachments; Cancel stops after the
    // question.
    for (const auto& [answer, shown] :
         {std::pair{Answer::kNo,
                    std::vector<std::string>{"Email Software Author", "No E-mail Program"}},
          {Answer::kCancel, std::vector<std::string>{"Email Software Author"}}}) {
      AnsweringSink sink(answer);
      ErrorCatalogue messages(sink);
      // A fresh sink and catalogue per answer, so only the boxes shown during this Ask call are
      // recorded; the engine, registry, settings and folder are the rig's.
      UiContext context{rig.engine, rig.windows, messages, rig.settings, rig.folder};
      NoHelperPrograms none;
      SupportMessage::Ask(context, QStringLiteral("Veltrane Sonarch"), rig.frame.get());
      QCOMPARE(sink.titles, shown);
      QVERIFY(!std::filesystem::exists(package));
      QVERIFY(!std::filesystem::exists(rig.folder / "CompInfo.txt"));
    }
  }
};

}  // namespace sonarch

QTEST_MAIN(sonarch::DiagnosticsWindowTest)
#include "diagnostics_window_test.moc"
