#include "platform/joystick/joystick_buttons.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/joystick.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace sonarch {
namespace {

namespace fs = std::filesystem;

// A FIFO stands in for /dev/input/js0: the driver's events are written into it.
class JoystickButtonsTest : public ::testing::Test {
 protected:
  JoystickButtonsTest() {
    path_ = fs::temp_directory_path() / ("sonarch-js-" + std::to_string(::getpid()));
    fs::remove(path_);
    EXPECT_EQ(::mkfifo(path_.c_str(), 0600), 0);
    // Read and write, so that opening never waits for a reader.
    driver_ = ::open(path_.c_str(), O_RDWR | O_NONBLOCK);
    EXPECT_GE(driver_, 0);
  }
  ~JoystickButtonsTest() override {
    buttons_.Close();
    if (driver_ >= 0) ::close(driver_);
    fs::remove(path_);
  }

  void Send(uint8_t type, uint8_t number, int16_t value) {
    const js_event event{.time = 0, .value = value, .type = type, .number = number};
    ASSERT_EQ(::write(driver_, &event, sizeof event), static_cast<ssize_t>(sizeof event));
  }

  // What the callbacks reported, once `count` of them have come.
  std::vector<uint32_t> Reported(std::size_t count) {
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, std::chrono::seconds(5), [&] { return reported_.size() >= count; });
    return reported_;
  }

  bool Open() {
    return buttons_.Open(path_, [this](uint32_t held) {
      std::lock_guard lock(mutex_);
      reported_.push_back(held);
      arrived_.notify_all();
    });
  }

  fs::path path_;
  int driver_ = -1;
  JoystickButtons buttons_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<uint32_t> reported_;
};

TEST_F(JoystickButtonsTest, ReportsTheButtonsHeldAfterEachChange) {
  ASSERT_TRUE(Open());
  // The driver's opening report of every button, then a stick movement.
  for (uint8_t n = 0; n < 4; ++n) Send(JS_EVENT_BUTTON | JS_EVENT_INIT, n, 0);
  Send(JS_EVENT_AXIS, 0, 12000);
  Send(JS_EVENT_BUTTON, 2, 1);  // button 3
  Send(JS_EVENT_BUTTON, 3, 1);  // button 4
  Send(JS_EVENT_BUTTON, 3, 1);  // repeated: no change
  Send(JS_EVENT_BUTTON, 2, 0);
  EXPECT_EQ(Reported(3), (std::vector<uint32_t>{0b0100, 0b1100, 0b1000}));
}

TEST_F(JoystickButtonsTest, UnpluggedLetsTheButtonsGo) {
  ASSERT_TRUE(Open());
  Send(JS_EVENT_BUTTON, 2, 1);
  ASSERT_EQ(Reported(1).size(), 1u);
  ::close(std::exchange(driver_, -1));
  EXPECT_EQ(Reported(2), (std::vector<uint32_t>{0b0100, 0}));
  buttons_.Close();
  EXPECT_FALSE(buttons_.IsOpen());
}

TEST(JoystickButtons, NoDeviceNoButtons) {
  JoystickButtons buttons;
  EXPECT_FALSE(buttons.Open("/nonexistent/js0", [](uint32_t) {}));
  EXPECT_FALSE(buttons.IsOpen());
}

}  // namespace
}  // namespace sonarch
