/*
 * Streams an export to a QSaveFile in batches, updating a modal progress dialog after each batch
 * and checking its Cancel button there.
 */
#include "ui/logbook/logbook_files.h"

#include <QProgressDialog>
#include <QSaveFile>

#include "ui/common/control_tip.h"

namespace sonarch {

WriteOutcome WriteExport(const QString& file, const std::string& head, size_t count,
                         const std::function<void(size_t index, std::string& out)>& part,
                         QWidget* parent, QString& error) {
  // Parts collect in one buffer that goes to disk after every 500th part and after the last one.
  // With a count of 1200, writes happen after parts 500, 1000 and 1200, so Cancel is noticed only
  // at those points.
  constexpr size_t kPartsPerWrite = 500;
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly)) {
    error = out.errorString();
    return WriteOutcome::kFailed;
  }
  QProgressDialog progress(QObject::tr("Exporting..."), QObject::tr("Cancel"), 0,
                           static_cast<int>(count), parent);
  progress.setObjectName("EXPORTPROGRESS");
  progress.setWindowTitle(QObject::tr("Exporting..."));
  NameProgressBar(progress, progress.labelText());
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(0);
  std::string buffer = head;
  for (size_t i = 0; i < count; ++i) {
    part(i, buffer);
    if ((i + 1) % kPartsPerWrite != 0 && i + 1 != count) continue;
    if (out.write(buffer.data(), static_cast<qint64>(buffer.size())) !=
        static_cast<qint64>(buffer.size())) {
      error = out.errorString();
      out.cancelWriting();
      return WriteOutcome::kFailed;
    }
    buffer.clear();
    progress.setValue(static_cast<int>(i + 1));
    if (progress.wasCanceled()) {
      out.cancelWriting();
      return WriteOutcome::kCancelled;
    }
  }
  // This is reached with a non-empty buffer only when count is zero: the loop never ran, so the
  // head alone is still waiting.
  if (!buffer.empty() && out.write(buffer.data(), static_cast<qint64>(buffer.size())) < 0) {
    error = out.errorString();
    out.cancelWriting();
    return WriteOutcome::kFailed;
  }
  if (!out.commit()) {
    error = out.errorString();
    return WriteOutcome::kFailed;
  }
  return WriteOutcome::kWritten;
}

}  // namespace sonarch
