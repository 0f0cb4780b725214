#pragma once

#include <QEvent>
#include <QObject>
#include <cstdint>

namespace sonarch {

// The program's windows tell each other things only by numbered events with
// a one-byte parameter (1127 "DSP window opened", 1135 "new results", ...).
// They travel as one Qt event type carrying the number.
class NumberedEvent final : public QEvent {
 public:
  NumberedEvent(int number, uint8_t parameter)
      : QEvent(Type()), number_(number), parameter_(parameter) {}

  static QEvent::Type Type();

  [[nodiscard]] int number() const { return number_; }
  [[nodiscard]] uint8_t parameter() const { return parameter_; }

 private:
  int number_;
  uint8_t parameter_;
};

// Posts a numbered event to `receiver`'s thread; safe from any thread.
void PostNumberedEvent(QObject* receiver, int number, uint8_t parameter = 0);

}  // namespace sonarch
