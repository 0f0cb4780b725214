#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <chrono>
#include <functional>
#include <memory>

#include "engine/client_slots.h"

namespace sonarch {

// The frame's own window slots. A window fills its slot when it opens and
// clears it when it closes; the frame enables its commands from them.
enum class WindowSlot : uint8_t {
  Display,  // whichever signal display is open
  LogBook,
  BandPlan,
  Schedule,
  Reference,
  Diagnostics,
  ProgramKeys,
  HardwareInterface,
  Calculator,
  CwDisplay,  // the strip below the Morse window
};
inline constexpr int kWindowSlotCount = static_cast<int>(WindowSlot::CwDisplay) + 1;

// Delivers the engine's events to a window as numbered Qt events.
class WindowEventTarget final : public EventTarget {
 public:
  explicit WindowEventTarget(QObject* window) : window_(window) {}
  void PostEvent(int event, uint8_t parameter) override;

 private:
  QObject* window_;
};

// Every slot a window can hold: the engine's client slots and the frame's
// window slots. Only the GUI thread opens and closes windows; the engine
// posts to its clients from its own thread through ClientSlots, whose lock
// keeps a closing window from receiving an event after it is gone.
class WindowRegistry {
 public:
  explicit WindowRegistry(ClientSlots& clients) : clients_(clients) {}

  ClientSlots& clients() { return clients_; }

  // An engine client: the window receives the engine's events from now on.
  void Register(Client client, QWidget* window);
  void Unregister(Client client);
  [[nodiscard]] QWidget* Window(Client client) const;

  void Fill(WindowSlot slot, QWidget* window);
  void Clear(WindowSlot slot);
  [[nodiscard]] QWidget* Window(WindowSlot slot) const;

  // Posts `number` to the window in the slot; false when the slot is empty.
  bool Post(Client client, int number, uint8_t parameter = 0);
  bool Post(WindowSlot slot, int number, uint8_t parameter = 0);

 private:
  struct ClientWindow {
    QPointer<QWidget> window;
    std::unique_ptr<WindowEventTarget> target;
  };
  ClientSlots& clients_;
  std::array<ClientWindow, kClientCount> clientWindows_;
  std::array<QPointer<QWidget>, kWindowSlotCount> windows_;
};

// Asks `window` to close and waits, still handling events, until it has
// cleared its slot (`isClear` returns true) or `timeout` has passed. Returns
// whether the slot is clear.
bool CloseAndWait(QWidget* window, const std::function<bool()>& isClear,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace sonarch
