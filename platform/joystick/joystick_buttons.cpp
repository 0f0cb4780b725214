#include "platform/joystick/joystick_buttons.h"

#include <fcntl.h>
#include <linux/joystick.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace sonarch {

bool JoystickButtons::Open(const std::filesystem::path& device, Callback changed) {
  Close();
  device_ = ::open(device.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (device_ < 0) return false;
  wake_ = ::eventfd(0, EFD_CLOEXEC);
  if (wake_ < 0) {
    ::close(device_);
    device_ = -1;
    return false;
  }
  changed_ = std::move(changed);
  reader_ = std::thread([this] { Run(); });
  return true;
}

void JoystickButtons::Close() {
  if (device_ < 0) return;
  const uint64_t one = 1;
  static_cast<void>(::write(wake_, &one, sizeof one));
  reader_.join();
  ::close(wake_);
  ::close(device_);
  wake_ = -1;
  device_ = -1;
  changed_ = nullptr;
}

void JoystickButtons::Run() {
  uint32_t held = 0;
  std::array<pollfd, 2> watched = {{{device_, POLLIN, 0}, {wake_, POLLIN, 0}}};
  for (;;) {
    if (::poll(watched.data(), watched.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (watched[1].revents != 0) return;
    js_event event{};
    const ssize_t got = ::read(device_, &event, sizeof event);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    // Unplugged (or a writer gone): the paddles are let go.
    if (got != static_cast<ssize_t>(sizeof event)) break;
    // The driver first reports every button's state as JS_EVENT_INIT; those
    // count like changes. Axes are not paddles.
    if ((event.type & ~JS_EVENT_INIT) != JS_EVENT_BUTTON || event.number >= 32) continue;
    const uint32_t bit = 1u << event.number;
    const uint32_t now = event.value != 0 ? held | bit : held & ~bit;
    if (now == held) continue;
    held = now;
    changed_(held);
  }
  if (held != 0) changed_(0);
  // Sleep until Close, so that it finds the thread where it left it.
  pollfd wake{wake_, POLLIN, 0};
  while (::poll(&wake, 1, -1) < 0 && errno == EINTR) {
  }
}

}  // namespace sonarch
