#include "ui/transmit/program_launcher.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace sonarch {
namespace {

bool IsDesktopLauncher(const QFileInfo& file) {
  return file.suffix().compare(QStringLiteral("desktop"), Qt::CaseInsensitive) == 0;
}

// gio launches a launcher file from any folder; gtk-launch only the
// launchers installed in an applications folder, by their name.
QString LaunchDesktopFile(const QFileInfo& file) {
  const QString folder = file.absolutePath();
  const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
  if (!gio.isEmpty()) {
    return QProcess::startDetached(gio, {QStringLiteral("launch"), file.absoluteFilePath()}, folder)
               ? QString()
               : QStringLiteral("gio could not be started");
  }
  const QString gtkLaunch = QStandardPaths::findExecutable(QStringLiteral("gtk-launch"));
  const QStringList installed =
      QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
  if (!gtkLaunch.isEmpty() && installed.contains(folder)) {
    return QProcess::startDetached(gtkLaunch, {file.fileName()}, folder)
               ? QString()
               : QStringLiteral("gtk-launch could not be started");
  }
  return QStringLiteral("no desktop launcher (gio, from libglib2.0-bin) is installed");
}

}  // namespace

QString LaunchProgram(const QString& path) {
  const QFileInfo file(path);
  if (!file.exists()) return QStringLiteral("not found");
  if (!file.isFile()) return QStringLiteral("not a file");
  if (IsDesktopLauncher(file)) return LaunchDesktopFile(file);
  if (!file.isExecutable()) return QStringLiteral("not an executable program");
  return QProcess::startDetached(file.absoluteFilePath(), {}, file.absolutePath())
             ? QString()
             : QStringLiteral("could not be started");
}

bool IsLaunchable(const QString& path) {
  const QFileInfo file(path);
  return file.isDir() || IsDesktopLauncher(file) || (file.isFile() && file.isExecutable());
}

}  // namespace sonarch
