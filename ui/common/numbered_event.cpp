#include "ui/common/numbered_event.h"

#include <QCoreApplication>

namespace sonarch {

QEvent::Type NumberedEvent::Type() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

void PostNumberedEvent(QObject* receiver, int number, uint8_t parameter) {
  QCoreApplication::postEvent(receiver, new NumberedEvent(number, parameter));
}

}  // namespace sonarch
