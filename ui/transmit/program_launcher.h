#pragma once

#include <QString>

namespace sonarch {

// Starts an operator's program for a function key: an executable file
// directly, a ".desktop" launcher through the desktop's own launcher. Never
// through a shell, so nothing in the path is taken as a command; the
// program runs in its file's folder and the program does not wait for it.
// Empty when it started, else why not.
QString LaunchProgram(const QString& path);

// What the file dialog offers: folders, executable files and launchers.
bool IsLaunchable(const QString& path);

}  // namespace sonarch
