#pragma once

#include <QString>
#include <QWidget>
#include <cstddef>
#include <functional>
#include <string>

namespace sonarch {

enum class WriteOutcome { kWritten, kCancelled, kFailed };

// Writes `head` and then `count` parts, each appended by `part`, to `file`
// while a progress window "Exporting..." with Cancel is shown. The file is
// written beside its place and put there only when whole, so a cancelled or
// failed write leaves whatever was there before. `error` says why a write
// failed.
WriteOutcome WriteExport(const QString& file, const std::string& head, size_t count,
                         const std::function<void(size_t index, std::string& out)>& part,
                         QWidget* parent, QString& error);

}  // namespace sonarch
