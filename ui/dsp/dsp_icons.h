#pragma once

#include <QIcon>

namespace sonarch {

// The DSP window's button faces that the desktop style does not provide.
QIcon RecordIcon();
QIcon LockIcon();
QIcon MicrophoneIcon();

}  // namespace sonarch
