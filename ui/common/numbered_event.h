#pragma once

#include <QEvent>
#include <QObject>
#include <cstddef>
#include <cstdint>

namespace sonarch {

// The program's windows tell each other things only by numbered events with
// a one-byte parameter (kEventDspOpened "DSP window opened", kEventLevel "new results", ...).
// They travel as one Qt event type carrying the number. The engine posts
// them from its processing step, which must not touch the heap, so they come
// from a fixed pool; only when a window leaves hundreds of them unread does
// one come from the heap.
class NumberedEvent final : public QEvent {
 public:
  NumberedEvent(int number, uint8_t parameter)
      : QEvent(Type()), number_(number), parameter_(parameter) {}

  static void* operator new(std::size_t size);
  static void operator delete(void* event) noexcept;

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
