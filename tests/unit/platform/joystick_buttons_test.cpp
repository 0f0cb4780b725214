#include "platform/joystick/joystick_buttons.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "support/fifo_joystick.h"

namespace sonarch {
namespace {

class JoystickButtonsTest : public ::testing::Test {
 protected:
  ~JoystickButtonsTest() override { buttons_.Close(); }

  // What the callbacks reported, once `count` of them have come.
  std::vector<uint32_t> Reported(std::size_t count) {
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, std::chrono::seconds(5), [&] { return reported_.size() >= count; });
    return reported_;
  }

  bool Open() {
    return buttons_.Open(joystick_.Path(), [this](uint32_t held) {
      std::lock_guard lock(mutex_);
      reported_.push_back(held);
      arrived_.notify_all();
    });
  }

  test_support::FifoJoystick joystick_{"sonarch-js"};
  JoystickButtons buttons_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<uint32_t> reported_;
};

TEST_F(JoystickButtonsTest, ReportsTheButtonsHeldAfterEachChange) {
  ASSERT_TRUE(Open());
  // The driver's opening report of every button, then a stick movement.
  for (uint8_t n = 0; n < 4; ++n) joystick_.Send(JS_EVENT_BUTTON | JS_EVENT_INIT, n, 0);
  joystick_.Send(JS_EVENT_AXIS, 0, 12000);
  joystick_.Button(2, true);  // button 3
  joystick_.Button(3, true);  // button 4
  joystick_.Button(3, true);  // repeated: no change
  joystick_.Button(2, false);
  EXPECT_EQ(Reported(3), (std::vector<uint32_t>{0b0100, 0b1100, 0b1000}));
}

TEST_F(JoystickButtonsTest, UnpluggedLetsTheButtonsGo) {
  ASSERT_TRUE(Open());
  joystick_.Button(2, true);
  ASSERT_EQ(Reported(1).size(), 1u);
  joystick_.Unplug();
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
