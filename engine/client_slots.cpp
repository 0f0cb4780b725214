/*
 * Holds one event target per client in atomics. IsFilled reads without the mutex, while Post keeps
 * the mutex during PostEvent, so a concurrent Fill waits for it to finish.
 */
#include "engine/client_slots.h"

namespace sonarch {

void ClientSlots::Fill(Client client, EventTarget* target) {
  std::lock_guard lock(mutex_);
  targets_[static_cast<int>(client)] = target;
}

bool ClientSlots::IsFilled(Client client) const {
  return targets_[static_cast<int>(client)].load() != nullptr;
}

bool ClientSlots::Post(Client client, int event, uint8_t parameter) {
  std::lock_guard lock(mutex_);
  EventTarget* target = targets_[static_cast<int>(client)].load();
  if (target == nullptr) return false;
  target->PostEvent(event, parameter);
  return true;
}

}  // namespace sonarch
