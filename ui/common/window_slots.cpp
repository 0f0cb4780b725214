#include "ui/common/window_slots.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include "ui/common/numbered_event.h"

namespace sonarch {

void WindowEventTarget::PostEvent(int event, uint8_t parameter) {
  PostNumberedEvent(window_, event, parameter);
}

void WindowRegistry::Register(Client client, QWidget* window) {
  ClientWindow& entry = clientWindows_[static_cast<int>(client)];
  auto target = std::make_unique<WindowEventTarget>(window);
  clients_.Fill(client, target.get());
  entry.target = std::move(target);
  entry.window = window;
}

void WindowRegistry::Unregister(Client client) {
  ClientWindow& entry = clientWindows_[static_cast<int>(client)];
  clients_.Clear(client);  // after this no event can reach the target
  entry.target.reset();
  entry.window.clear();
}

QWidget* WindowRegistry::Window(Client client) const {
  return clientWindows_[static_cast<int>(client)].window.data();
}

void WindowRegistry::Fill(WindowSlot slot, QWidget* window) {
  windows_[static_cast<int>(slot)] = window;
}

void WindowRegistry::Clear(WindowSlot slot) {
  windows_[static_cast<int>(slot)].clear();
}

QWidget* WindowRegistry::Window(WindowSlot slot) const {
  return windows_[static_cast<int>(slot)].data();
}

bool WindowRegistry::Post(Client client, int number, uint8_t parameter) {
  return clients_.Post(client, number, parameter);
}

bool WindowRegistry::Post(WindowSlot slot, int number, uint8_t parameter) {
  QWidget* window = Window(slot);
  if (window == nullptr) return false;
  PostNumberedEvent(window, number, parameter);
  return true;
}

bool CloseAndWait(QWidget* window, const std::function<bool()>& isClear,
                  std::chrono::milliseconds timeout) {
  if (window != nullptr) window->close();
  QElapsedTimer elapsed;
  elapsed.start();
  while (!isClear()) {
    if (elapsed.elapsed() > timeout.count()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::yieldCurrentThread();
  }
  return true;
}

}  // namespace sonarch
