#include "ui/transmit/rig_opening.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <clocale>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/rig/hamlib_rig.h"
#include "ui/common/control_tip.h"

namespace sonarch {
namespace {

// A rig that answers at once opens without a window flashing up.
constexpr int kShowAfterMs = 300;
constexpr int kLookEveryMs = 20;

// Shared by the window and the worker, so that a cancelled wait leaves the
// worker something to finish into.
struct Opening {
  std::mutex mutex;
  std::optional<OpenedPtt> result;
};

}  // namespace

OpenedPtt OpenUnderProgress(PttLines& lines, const PttChoice& choice, QWidget* parent) {
  if (choice.method == PttMethod::kSerialRts || choice.method == PttMethod::kSerialDtr)
    return lines.Open(choice);  // a serial port answers at once
  // Hamlib keeps the numeric locale's name, sets "C" and then restores the
  // name it kept, which setting "C" has freed unless it was "C" already (a
  // use-after-free under AddressSanitizer). Its rig numbers are C-locale
  // anyway and ours never depend on the locale; set here, on the GUI
  // thread, so that no other thread changes the locale under it.
  std::setlocale(LC_NUMERIC, "C");
  auto opening = std::make_shared<Opening>();
  // Detached, and needing nothing but its own copies: a rig server that drops
  // packets holds the connection attempt for minutes, and nobody waits for it
  // once the operator has given up.
  std::thread([opening, choice] {
    OpenedPtt opened = HamlibLine::Open(choice);
    std::lock_guard lock(opening->mutex);
    opening->result = std::move(opened);
  }).detach();

  QProgressDialog progress(QObject::tr("Opening the rig..."), QString(), 0, 0, parent);
  progress.setObjectName("RigOpenProgress");
  progress.setWindowTitle(QObject::tr("Rig"));
  NameProgressBar(progress, progress.labelText());
  auto* cancelButton = new QPushButton(QObject::tr("Cancel"));
  cancelButton->setObjectName("CANCEL");
  SetTip(*cancelButton, QObject::tr("Stop waiting for the rig"));
  progress.setCancelButton(cancelButton);
  progress.setWindowModality(Qt::ApplicationModal);
  QTimer::singleShot(kShowAfterMs, &progress, &QWidget::show);
  QEventLoop loop;
  bool cancelled = false;
  // Cancel, the window's close box and Esc all give up.
  const auto giveUp = [&] {
    cancelled = true;
    loop.quit();
  };
  QObject::connect(&progress, &QProgressDialog::canceled, &loop, giveUp);
  QObject::connect(&progress, &QDialog::rejected, &loop, giveUp);
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, &loop, [&] {
    std::lock_guard lock(opening->mutex);
    if (opening->result) loop.quit();
  });
  look.start(kLookEveryMs);
  loop.exec();
  if (cancelled) return {nullptr, QObject::tr("Cancelled before the rig answered.").toStdString()};
  std::lock_guard lock(opening->mutex);
  return std::move(*opening->result);
}

}  // namespace sonarch
