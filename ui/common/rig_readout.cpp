#include "ui/common/rig_readout.h"

namespace sonarch {

void RigReadout::Set(std::optional<RigReading> reading) {
  if (reading == current_) return;
  current_ = std::move(reading);
  emit Changed();
}

QString RigReadingText(const RigReading& reading) {
  return QStringLiteral("%1 MHz %2%3")
      .arg(reading.hz / 1e6, 0, 'f', 6)
      .arg(QString::fromStdString(reading.mode), reading.ptt ? QStringLiteral(" TX") : QString());
}

}  // namespace sonarch
