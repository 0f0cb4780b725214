#include "ui/update/update_check.h"

#include <QDesktopServices>
#include <QEventLoop>
#include <QNetworkInformation>
#include <QProgressDialog>
#include <QPushButton>
#include <QUrl>
#include <atomic>
#include <optional>
#include <thread>

#include "data/startup/startup_sequence.h"
#include "platform/web/https_fetch.h"
#include "ui/common/control_tip.h"

namespace sonarch {
namespace {

// A page is shown only from an https address, so a setting cannot hand the
// desktop a local file or program to open.
bool ShowPage(const std::string& address) {
  const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
  return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty() &&
         QDesktopServices::openUrl(url);
}

// Nothing when the operator cancelled.
std::optional<HttpsReply> FetchUnderProgress(HttpsRequest request, QWidget* parent) {
  std::atomic<bool> cancel{false};
  request.cancel = &cancel;
  QProgressDialog progress(QObject::tr("Checking for update"), QString(), 0, 0, parent);
  progress.setObjectName("UpdateProgress");
  progress.setWindowTitle(QObject::tr("Web Updates"));
  NameProgressBar(progress, progress.labelText());
  auto* cancelButton = new QPushButton(QObject::tr("Cancel"));
  cancelButton->setObjectName("CANCEL");
  SetTip(*cancelButton, QObject::tr("Stop checking for an update"));
  progress.setCancelButton(cancelButton);
  progress.setWindowModality(Qt::ApplicationModal);
  progress.setMinimumDuration(0);
  QEventLoop loop;
  // Cancel, the window's close box and Esc all give up.
  QObject::connect(&progress, &QProgressDialog::canceled, &loop, [&cancel] { cancel = true; });
  QObject::connect(&progress, &QDialog::rejected, &loop, [&cancel] { cancel = true; });
  progress.show();
  HttpsReply reply;
  std::thread fetch([&] {
    reply = HttpsFetch(request);
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec();
  fetch.join();
  if (cancel) return std::nullopt;
  return reply;
}

}  // namespace

Status RegisterUpdateSettings(SettingsStore& settings) {
  for (const SettingSpec& spec : {kWebUpdateCheckedSetting.Spec(), kUpdateDescriptionSetting.Spec(),
                                  kUpdateChangesSetting.Spec(), kUpdateDownloadSetting.Spec()}) {
    if (Status status = settings.Register(spec); !status) return status;
  }
  return Status::Ok();
}

UpdateSource UpdateSourceFrom(const SettingsStore& settings) {
  const auto today = std::chrono::year_month_day(
      std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
  return {.description = settings.Get(kUpdateDescriptionSetting),
          .changes = settings.Get(kUpdateChangesSetting),
          .download = settings.Get(kUpdateDownloadSetting),
          .caFile = {},
          .product = {.name = std::string(StartupSequence::kProductName),
                      .version = std::string(StartupSequence::kProductVersion),
                      .year = static_cast<int>(today.year())}};
}

uint16_t RunUpdateCheck(ErrorCatalogue& messages, const UpdateSource& source, UpdateMode mode,
                        QWidget* parent) {
  HttpsRequest request;
  request.url = source.description;
  request.caFile = source.caFile;
  const std::optional<HttpsReply> fetched = FetchUnderProgress(std::move(request), parent);
  if (!fetched) return 0;
  const HttpsReply& reply = *fetched;
  if (!reply.ok) {
    messages.Log("Update description " + source.description + ": " + reply.error);
    (void)messages.Show(kUpdateUndetermined);
    return kUpdateUndetermined;
  }
  const uint16_t verdict = JudgeUpdate(ParseUpdateDescription(reply.body), source.product);
  if (verdict == kUpdateAvailable) {
    (void)ShowPage(source.changes);
    if (messages.Show(kUpdateAvailable) == Answer::kYes && !ShowPage(source.download)) {
      (void)messages.Show(kDownloadFailure);
      return kDownloadFailure;
    }
    return kUpdateAvailable;
  }
  if (mode == UpdateMode::kAutomatic) return 0;
  (void)messages.Show(verdict);
  return verdict;
}

bool InternetConnected() {
  if (!QNetworkInformation::loadDefaultBackend()) return true;
  switch (QNetworkInformation::instance()->reachability()) {
    case QNetworkInformation::Reachability::Disconnected:
    case QNetworkInformation::Reachability::Local:
      return false;
    default:
      return true;
  }
}

}  // namespace sonarch
