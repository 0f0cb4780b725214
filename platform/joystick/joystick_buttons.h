#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>
#include <thread>

namespace sonarch {

// The buttons of a joystick, read through the Linux joystick interface on a
// thread of its own: Morse paddles on a game-port or USB adapter are two of
// its buttons.
class JoystickButtons {
 public:
  // Bit n set: button n + 1 is held.
  using Callback = std::function<void(uint32_t buttons)>;
  // The first joystick.
  static constexpr std::string_view kFirstDevice = "/dev/input/js0";

  JoystickButtons() = default;
  ~JoystickButtons() { Close(); }
  JoystickButtons(const JoystickButtons&) = delete;
  JoystickButtons& operator=(const JoystickButtons&) = delete;

  // Starts reading `device`. `changed` runs on the reader's thread with the
  // buttons held after every change, and once with 0 when the device goes
  // away. False when the device cannot be opened (no joystick: no paddles).
  [[nodiscard]] bool Open(const std::filesystem::path& device, Callback changed);
  // Waits for a callback in progress; none follows.
  void Close();
  [[nodiscard]] bool IsOpen() const { return device_ >= 0; }

 private:
  void Run();

  int device_ = -1;
  int wake_ = -1;  // an eventfd that tells the reader to stop
  Callback changed_;
  std::thread reader_;
};

}  // namespace sonarch
