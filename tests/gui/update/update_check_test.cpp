/*
 * Tests the update check against a local HTTPS server: each case points the update source at one
 * of the server's paths and compares the message number `RunUpdateCheck` returns, the message
 * titles the sink recorded, the pages handed to the browser and the paths the server logged.
 * `UpdateServer` makes a fresh certificate with openssl before it starts the Python server, and
 * `Start` must succeed in `initTestCase` before any test runs. `PageRecorder` takes over the https
 * scheme of `QDesktopServices`, so offers are observed without opening a browser. Later tests run
 * the weekly check, the offer window and the frame's own check inside a `FrameRig`, checking what
 * lands in its settings.
 */
#include "ui/update/update_check.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <fstream>

#include "data/startup/preserved_settings.h"
#include "frame/frame_rig.h"
#include "ui/update/update_offer_window.h"

namespace sonarch {

// Records the pages the program hands to the desktop's browser instead of
// opening them.
class PageRecorder : public QObject {
  Q_OBJECT

 public:
  // Each URL in the order it was opened, as text; `init` empties it before each case.
  std::vector<QString> opened;

 public slots:
  // Slot that `QDesktopServices::setUrlHandler` calls by the name "Open", so its signature must
  // stay `(const QUrl&)`.
  void Open(const QUrl& url) { opened.push_back(url.toString()); }
};

// The maker's web server, played on 127.0.0.1 by a small Python server with
// a certificate made for this run; the test trusts it through its own
// certificate file only, never by switching the checks off.
class UpdateServer {
 public:
  // `folder` must already exist, because openssl and the server write their key, certificate and
  // request log into it.
  explicit UpdateServer(const QString& folder) : folder_(folder) {}
  // Stops the server even when the test fails, so no Python process outlives the run; both calls
  // do nothing if it never started.
  ~UpdateServer() {
    server_.kill();
    server_.waitForFinished();
  }

  // False (with the reason in `failure`) when the server could not start.
  bool Start() {
    const QStringList certificate{"req",
                                  "-x509",
                                  "-newkey",
                                  "rsa:2048",
                                  "-nodes",
                                  "-days",
                                  "2",
                                  "-subj",
                                  "/CN=127.0.0.1",
                                  "-addext",
                                  "subjectAltName=IP:127.0.0.1",
                                  "-keyout",
                                  Path("key.pem"),
                                  "-out",
                                  Path("cert.pem")};
    QProcess openssl;
    // openssl's progress output is thrown away; only its exit code decides success, with a 30 s
    // limit.
    openssl.setStandardErrorFile(QProcess::nullDevice());
    openssl.start("openssl", certificate);
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) return Fail("openssl failed");
    server_.setProgram("python3");
    // The server gets the certificate, the key and the log file, in that order.
    server_.setArguments({QStringLiteral(SONARCH_FIXTURES "/update_server.py"), Path("cert.pem"),
                          Path("key.pem"), Path("requests.log")});
    // The server's errors go to the test's own stderr, while its stdout stays readable for the
    // ports line.
    server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server_.start();
    // The server's first line of output means it is ready; nothing within 10 s counts as a failed
    // start.
    if (!server_.waitForReadyRead(10000)) return Fail("the server did not start");
    // The line must be three words starting with "PORTS"; only the second word is used, so "PORTS
    // 8443 8080\n" gives port 8443. `trimmed` drops any newline.
    const QStringList ports = QString::fromUtf8(server_.readLine()).split(' ');
    if (ports.size() != 3 || ports[0] != "PORTS") return Fail("the server said no ports");
    port_ = ports[1].trimmed().toInt();
    return true;
  }

  [[nodiscard]] std::string Address(const char* path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
  }
  [[nodiscard]] std::string CaFile() const { return Path("cert.pem").toStdString(); }
  // One logged path per line, blank lines skipped; an empty list if the server has not yet written
  // the log.
  [[nodiscard]] QStringList Requests() const {
    QFile log(Path("requests.log"));
    if (!log.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
  }
  // Reason for the last failed `Start`, shown by `initTestCase`.
  QString failure;

 private:
  [[nodiscard]] QString Path(const char* name) const { return folder_ + '/' + name; }
  // Lets `Start` set the reason and return false in one statement.
  bool Fail(const char* why) {
    failure = why;
    return false;
  }

  QString folder_;
  QProcess server_;
  int port_ = 0;
};

class UpdateCheckTest : public QObject {
  Q_OBJECT

 private slots:
  // The whole class is skipped without openssl, since there is no way to make the certificate.
  void initTestCase() {
    if (QStandardPaths::findExecutable("openssl").isEmpty()) {
      QSKIP("openssl is not installed: no certificate for the test server");
    }
    QVERIFY2(server_.Start(), qPrintable(server_.failure));
    // From here on, every https URL the program opens goes to `pages_` instead of the desktop.
    QDesktopServices::setUrlHandler("https", &pages_, "Open");
  }

  void cleanupTestCase() { QDesktopServices::unsetUrlHandler("https"); }

  // Qt calls this before each test function; the case loop below also calls it so each case starts
  // with no pages and no titles.
  void init() {
    pages_.opened.clear();
    sink_.titles.clear();
  }

  // `message` is the number `RunUpdateCheck` should return, with 0 meaning nothing shown.
  // Automatic mode stays silent on an equal or garbled answer, while interactive mode reports it.
  void TheServersAnswerDecidesTheMessage() {
    const struct {
      const char* what;
      const char* path;
      bool trusted;
      UpdateMode mode;
      const char* version;
      uint16_t message;
    } kCases[] = {
        {"newer", "/newer.txt", true, UpdateMode::kInteractive, kThisVersion, 1050},
        {"newer, automatic", "/newer.txt", true, UpdateMode::kAutomatic, kThisVersion, 1050},
        {"moved to https", "/moved", true, UpdateMode::kInteractive, kThisVersion, 1050},
        {"equal", "/equal.txt", true, UpdateMode::kInteractive, kThisVersion, 1051},
        {"equal, automatic", "/equal.txt", true, UpdateMode::kAutomatic, kThisVersion, 0},
        {"garbled", "/garbled.txt", true, UpdateMode::kInteractive, kThisVersion, 1052},
        {"garbled, automatic", "/garbled.txt", true, UpdateMode::kAutomatic, kThisVersion, 0},
        {"missing", "/none.txt", true, UpdateMode::kInteractive, kThisVersion, 1052},
        {"untrusted certificate", "/newer.txt", false, UpdateMode::kInteractive, kThisVersion,
         1052},
        {"redirect to plain http", "/to-http", true, UpdateMode::kInteractive, kThisVersion, 1052},
        {"10 MB description", "/huge.txt", true, UpdateMode::kInteractive, kThisVersion, 1052},
        {"our version has no number of this decade", "/equal.txt", true, UpdateMode::kInteractive,
         "Beta v2004.7.12.836", 1052},
        {"the same, automatic", "/equal.txt", true, UpdateMode::kAutomatic, "Beta v2004.7.12.836",
         0},
    };
    for (const auto& c : kCases) {
      init();
      UpdateSource source = Source(c.path);
      // With no CA file the test certificate is not trusted, so a reachable server still yields
      // the same result as a missing description.
      if (!c.trusted) source.caFile.clear();
      source.product.version = c.version;
      // Taken before the check so that only this case's requests are compared below.
      const QStringList before = server_.Requests();
      const uint16_t shown = RunUpdateCheck(messages_, source, c.mode, nullptr);
      QVERIFY2(shown == c.message, c.what);
      const ErrorEntry* entry = ErrorCatalogue::Find(c.message);
      // Exactly one message is shown when the catalogue has an entry for the number; when `Find`
      // yields none, as the code allows for 0, nothing may be shown.
      QVERIFY2(sink_.titles.size() == (entry ? 1u : 0u), c.what);
      if (entry) QVERIFY2(sink_.Saw(entry->title), c.what);
      // An offer shows the changes, and OK the download page, in the browser;
      // the program itself fetched nothing but the description.
      const std::vector<QString> offered{"https://updates.test/changes.html",
                                         "https://updates.test/download.html"};
      // Only the offer (1050) opens pages: first the changes, then the download page.
      QVERIFY2(pages_.opened == (c.message == 1050 ? offered : std::vector<QString>{}), c.what);
      const QStringList asked = server_.Requests().mid(before.size());
      for (const QString& path : asked) {
        // Besides the case's own path only /newer.txt may appear, so following a redirect may
        // reach it but no other path on the server.
        QVERIFY2(path == c.path || path == "/newer.txt", qPrintable(path));
      }
    }
  }

  // The check still returns 1053, the number whose title is "Download failure"; the changes page
  // was opened before the download address failed.
  void AnUnopenableDownloadPageIsADownloadFailure() {
    UpdateSource source = Source("/newer.txt");
    source.download = "file:///usr/bin/xterm";
    QCOMPARE(RunUpdateCheck(messages_, source, UpdateMode::kInteractive, nullptr), uint16_t{1053});
    QVERIFY(sink_.Saw("Download failure"));
    QCOMPARE(pages_.opened, std::vector<QString>{"https://updates.test/changes.html"});
  }

  // `RunUpdateCheck` blocks while the progress dialog is up, so the cancel click must come from a
  // timer firing 300 ms into the wait on the slow path. A `QVERIFY` failing inside the lambda only
  // leaves the lambda.
  void TheOperatorCanCancelASlowCheck() {
    QTimer::singleShot(300, [] {
      QProgressDialog* progress = nullptr;
      for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == "UpdateProgress")
          progress = qobject_cast<QProgressDialog*>(window);
      }
      QVERIFY(progress != nullptr && progress->isVisible());
      QCOMPARE(progress->labelText(), QString("Checking for update"));
      auto* cancel = progress->findChild<QPushButton*>("CANCEL");
      QCOMPARE(cancel->accessibleName(), cancel->toolTip());
      cancel->click();
    });
    // A cancelled check returns 0 and shows no message at all.
    QCOMPARE(RunUpdateCheck(messages_, Source("/slow"), UpdateMode::kInteractive, nullptr),
             uint16_t{0});
    QVERIFY(sink_.titles.empty());
  }

  // Cases: checked 3 days ago is not due; 8 days ago is due only when connected; a day 30 days
  // ahead also counts as due. The stored day moves to today only when the offer appears.
  void TheWeeklyCheckKeepsTheDayAndOffersTheCheck() {
    test_support::FrameRig rig;
    QVERIFY(rig.Open());
    const int64_t today = DayNumber(std::chrono::system_clock::now());
    const struct {
      int64_t lastChecked;
      bool connected;
      WeeklyUpdate expected;
    } kCases[] = {
        {today - 3, true, WeeklyUpdate::kNotDue},   {today - 8, false, WeeklyUpdate::kNotDue},
        {today - 8, true, WeeklyUpdate::kOffered},  {today + 30, true, WeeklyUpdate::kOffered},
        {today + 30, false, WeeklyUpdate::kNotDue},
    };
    for (const auto& c : kCases) {
      QVERIFY(rig.settings.Set(kWebUpdateCheckedSetting, c.lastChecked).ok());
      QCOMPARE(
          WeeklyUpdateCheck(rig.context, Source("/newer.txt"), c.connected, today, rig.frame.get()),
          c.expected);
      const bool offered = c.expected == WeeklyUpdate::kOffered;
      QCOMPARE(rig.settings.Get(kWebUpdateCheckedSetting), offered ? today : c.lastChecked);
      auto* offer = rig.frame->findChild<UpdateOfferWindow*>();
      QCOMPARE(offer != nullptr && offer->isVisible(), offered);
      if (offer) {
        // Declining closes the window; `QTRY_VERIFY` waits for its deferred deletion before the
        // next case looks for a new window.
        offer->findChild<QPushButton*>("NOCHECK")->click();
        QTRY_VERIFY(rig.frame->findChild<UpdateOfferWindow*>() == nullptr);
      }
    }
    QVERIFY(rig.sink.titles.empty());  // nothing was checked
    // Kept on disk at once, not only when the program ends.
    std::ifstream file(rig.folder / "SETTINGS.INI");
    // Reads the whole file into one string.
    const std::string text{std::istreambuf_iterator<char>(file), {}};
    QVERIFY(text.find("Web Update Checked=" + std::to_string(today)) != std::string::npos);
  }

  // With the setting at 1 the check runs at once with no window; a last-checked day 2 days ahead
  // is treated as due.
  void WithNoUpdateInfoMsgTheWeeklyCheckRunsWithoutTheOffer() {
    test_support::FrameRig rig;
    QVERIFY(rig.Open());
    const int64_t today = DayNumber(std::chrono::system_clock::now());
    QVERIFY(rig.settings.Set(kNoUpdateInfoMsgSetting, int64_t{1}).ok());
    QVERIFY(rig.settings.Set(kWebUpdateCheckedSetting, today + 2).ok());
    QCOMPARE(WeeklyUpdateCheck(rig.context, Source("/newer.txt"), true, today, rig.frame.get()),
             WeeklyUpdate::kChecked);
    QVERIFY(rig.frame->findChild<UpdateOfferWindow*>() == nullptr);
    QCOMPARE(rig.sink.titles, std::vector<std::string>{"Software Update Available"});
    QCOMPARE(rig.settings.Get(kWebUpdateCheckedSetting), today);
  }

  // The window belongs to the frame, so closing it through CHECK removes it from `rig.frame`'s
  // children.
  void TheOfferWindowChecksOrStepsAside() {
    test_support::FrameRig rig;
    QVERIFY(rig.Open());
    auto* offer = new UpdateOfferWindow(rig.context, Source("/newer.txt"), rig.frame.get());
    offer->show();
    QVERIFY(QTest::qWaitForWindowExposed(offer));
    QVERIFY(offer->windowTitle().isEmpty());
    for (const char* text : {"Automatic", "Online", "Updates"}) {
      bool found = false;
      // A label matches only on its exact text.
      for (const QLabel* label : offer->findChildren<QLabel*>()) found |= label->text() == text;
      QVERIFY2(found, text);
    }
    QVERIFY(offer->findChild<QLabel*>("OfferText")
                ->text()
                .startsWith("You appear to be conected to the internet at the moment."));
    // Each of the three controls must have a tooltip, and its accessible name must equal it.
    for (QWidget* control :
         {static_cast<QWidget*>(offer->findChild<QPushButton*>("CHECK")),
          static_cast<QWidget*>(offer->findChild<QPushButton*>("NOCHECK")),
          static_cast<QWidget*>(offer->findChild<QCheckBox*>("NOUPDATEINFOMSG"))}) {
      QVERIFY(!control->toolTip().isEmpty());
      QCOMPARE(control->accessibleName(), control->toolTip());
    }
    // Every line and button face shows whole.
    for (QWidget* control : offer->findChildren<QWidget*>()) {
      // Fails with the object name of any widget narrower than its size hint.
      QVERIFY2(control->sizeHint().width() <= control->width(), qPrintable(control->objectName()));
    }
    SaveScreenshot(*offer, "update_offer_window.png");

    // Each click writes the setting at once: first 1, then back to 0.
    auto* dontShow = offer->findChild<QCheckBox*>("NOUPDATEINFOMSG");
    dontShow->click();
    QCOMPARE(rig.settings.Get(kNoUpdateInfoMsgSetting), int64_t{1});
    dontShow->click();
    QCOMPARE(rig.settings.Get(kNoUpdateInfoMsgSetting), int64_t{0});

    // CHECK both closes the window and runs the check, whose newer answer shows the available
    // message.
    offer->findChild<QPushButton*>("CHECK")->click();
    QTRY_VERIFY(rig.frame->findChild<UpdateOfferWindow*>() == nullptr);
    QCOMPARE(rig.sink.titles, std::vector<std::string>{"Software Update Available"});
  }

  void TheFrameOffersAtOpeningAndChecksOnRequest() {
    test_support::FrameRig rig;
    const int64_t today = DayNumber(std::chrono::system_clock::now());
    // Written before `Open` so the frame reads a last-checked day 10 days ahead and a plain-http
    // description address.
    std::ofstream(rig.folder / "SETTINGS.INI")
        << "[Preserved]\nWeb Update Checked=" << today + 10
        << "\nUpdateDescriptionAddress=http://127.0.0.1:9/update.txt\n";
    rig.online = true;
    QVERIFY(rig.Open());
    // The offer appears at opening because the stored day is ahead and the rig is online; the day
    // is then set to today.
    QTRY_VERIFY(rig.frame->findChild<UpdateOfferWindow*>() != nullptr);
    QCOMPARE(rig.settings.Get(kWebUpdateCheckedSetting), today);
    rig.frame->findChild<UpdateOfferWindow*>()->close();

    // Web Updates ? asks at once; a plain http address is never fetched.
    rig.frame->action(Command::WebUpdates)->trigger();
    QCOMPARE(rig.sink.titles, std::vector<std::string>{"Update Available Undetermined"});
  }

 private:
  static constexpr const char* kThisVersion = "Beta v2026.1.2.3";

  // The changes and download pages sit under the reserved .test domain and are only recorded by
  // `pages_`; only the description comes from the local server.
  UpdateSource Source(const char* path) const {
    return {.description = server_.Address(path),
            .changes = "https://updates.test/changes.html",
            .download = "https://updates.test/download.html",
            .caFile = server_.CaFile(),
            .product = {"Veltrane Sonarch", kThisVersion, 2026}};
  }

  // The grab must cover the whole window at the screen's device pixel ratio before it is saved.
  static void SaveScreenshot(QWidget& window, const char* file) {
    QDir().mkpath(QStringLiteral(SONARCH_SCREENSHOTS));
    const QPixmap picture = window.grab();
    QCOMPARE(picture.size(), window.size() * picture.devicePixelRatio());
    QVERIFY(picture.save(QStringLiteral(SONARCH_SCREENSHOTS "/") + QString::fromUtf8(file)));
  }

  // Declared before `server_` so its path exists when the server is built, and destroyed after it
  // so the server stops before the folder goes.
  QTemporaryDir folder_;
  UpdateServer server_{folder_.path()};
  PageRecorder pages_;
  test_support::RecordingSink sink_;
  // Declared after `sink_`, which it keeps a reference to.
  ErrorCatalogue messages_{sink_};
};

}  // namespace sonarch

QTEST_MAIN(sonarch::UpdateCheckTest)
#include "update_check_test.moc"
