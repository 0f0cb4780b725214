/*
 * Gives numbered events their own allocator: operator new takes one of 256 event-sized slots from
 * a static pool without a lock, and falls back to the global heap when every slot is busy.
 * Operator delete returns a slot or frees heap memory, telling the two apart by address. Type
 * registers the Qt event type once.
 */
#include "ui/common/numbered_event.h"

#include <QCoreApplication>
#include <array>
#include <atomic>
#include <bit>
#include <new>

namespace sonarch {

namespace {

// Events posted and not yet delivered, for all windows together.
constexpr int kPoolWords = 4;
constexpr int kPoolSlots = 64 * kPoolWords;

struct alignas(NumberedEvent) Slot {
  std::byte bytes[sizeof(NumberedEvent)];
};

// One bit per slot, set while an event lives there; any thread takes and
// frees slots without a lock.
struct EventPool {
  std::array<Slot, kPoolSlots> storage;
  std::array<std::atomic<uint64_t>, kPoolWords> used{};

  void* Take() {
    for (int w = 0; w < kPoolWords; ++w) {
      uint64_t bits = used[w].load(std::memory_order_relaxed);
      while (bits != ~uint64_t{0}) {
        // The count of trailing ones is the lowest free slot in this word; a failed exchange
        // reloads bits and the search retries.
        const int bit = std::countr_one(bits);
        if (used[w].compare_exchange_weak(bits, bits | (uint64_t{1} << bit),
                                          std::memory_order_acquire))
          return &storage[64 * w + bit];
      }
    }
    return nullptr;
  }

  bool Give(void* p) {
    const auto* slot = static_cast<const Slot*>(p);
    // An address outside the storage came from the heap, so the caller frees it instead.
    if (slot < storage.data() || slot >= storage.data() + kPoolSlots) return false;
    const auto index = static_cast<int>(slot - storage.data());
    used[index / 64].fetch_and(~(uint64_t{1} << (index % 64)), std::memory_order_release);
    return true;
  }
};

EventPool pool;

}  // namespace

void* NumberedEvent::operator new(std::size_t size) {
  if (void* slot = pool.Take()) return slot;
  return ::operator new(size);
}

void NumberedEvent::operator delete(void* event) noexcept {
  if (!pool.Give(event)) ::operator delete(event);
}

QEvent::Type NumberedEvent::Type() {
  // The event type is registered on first use only; later calls return the same number.
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

void PostNumberedEvent(QObject* receiver, int number, uint8_t parameter) {
  QCoreApplication::postEvent(receiver, new NumberedEvent(number, parameter));
}

}  // namespace sonarch
