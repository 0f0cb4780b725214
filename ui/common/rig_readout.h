#pragma once

#include <QObject>
#include <QString>
#include <optional>

#include "platform/rig/ptt_line.h"

namespace sonarch {

// What the rig last reported, kept on the GUI thread while a CAT or
// rig-server line is open: the status bar, a new log book contact and the
// band plan read it. Nothing while no rig is read.
class RigReadout final : public QObject {
  Q_OBJECT

 public:
  void Set(std::optional<RigReading> reading);
  [[nodiscard]] const std::optional<RigReading>& Current() const { return current_; }

 signals:
  void Changed();

 private:
  std::optional<RigReading> current_;
};

// "14.074000 MHz PKTUSB", with " TX" while the rig is keyed.
QString RigReadingText(const RigReading& reading);

}  // namespace sonarch
