#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace sonarch {

// Whatever can receive numbered events: a window, or a recorder in tests.
class EventTarget {
 public:
  virtual ~EventTarget() = default;
  // Called with the registry's lock held; must only queue the event.
  virtual void PostEvent(int event, uint8_t parameter) = 0;
};

// The windows that use the engine. Which slots are filled chooses the
// processing mode and the mixer routing.
enum class Client : uint8_t {
  DspControl,
  SpeechControl,
  WizardLevel,
  WizardCheck,
  Recorder,
  CwControl,
  DtmfSend,
  DvkSend,
  DvkAudition,
  CdPlayer,
  MainFrame,
};
inline constexpr int kClientCount = static_cast<int>(Client::MainFrame) + 1;

// Thread-safe registry of the engine's clients. Posting holds the registry
// lock, so a window that clears its slot never receives an event afterwards.
// Asking whether a slot is filled takes no lock: the processing step asks on
// every block.
class ClientSlots {
 public:
  void Fill(Client client, EventTarget* target);
  void Clear(Client client) { Fill(client, nullptr); }
  [[nodiscard]] bool IsFilled(Client client) const;

  // Returns false when the slot is empty (the event is dropped).
  bool Post(Client client, int event, uint8_t parameter = 0);

 private:
  mutable std::mutex mutex_;
  std::array<std::atomic<EventTarget*>, kClientCount> targets_{};
};

}  // namespace sonarch
