#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/joystick.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace sonarch::test_support {

// A FIFO standing in for a joystick device: what the driver would report is
// written into it.
class FifoJoystick {
 public:
  explicit FifoJoystick(const std::string& name)
      : path_(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove(path_);
    EXPECT_EQ(::mkfifo(path_.c_str(), 0600), 0);
    // Read and write, so that opening never waits for a reader.
    driver_ = ::open(path_.c_str(), O_RDWR | O_NONBLOCK);
    EXPECT_GE(driver_, 0);
  }
  ~FifoJoystick() {
    Unplug();
    std::filesystem::remove(path_);
  }
  FifoJoystick(const FifoJoystick&) = delete;
  FifoJoystick& operator=(const FifoJoystick&) = delete;

  [[nodiscard]] const std::filesystem::path& Path() const { return path_; }

  void Send(uint8_t type, uint8_t number, int16_t value) {
    const js_event event{.time = 0, .value = value, .type = type, .number = number};
    ASSERT_EQ(::write(driver_, &event, sizeof event), static_cast<ssize_t>(sizeof event));
  }
  void Button(uint8_t number, bool held) { Send(JS_EVENT_BUTTON, number, held ? 1 : 0); }

  // Until the reader has taken every event written.
  void WaitTaken() const {
    for (int bytes = 1; bytes > 0 && ::ioctl(driver_, FIONREAD, &bytes) == 0;)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  // The reader sees the end of the device.
  void Unplug() {
    if (driver_ >= 0) ::close(driver_);
    driver_ = -1;
  }

 private:
  std::filesystem::path path_;
  int driver_ = -1;
};

}  // namespace sonarch::test_support
