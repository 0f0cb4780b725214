/*
 * Tests PushToTalk keying a radio through Hamlib instead of a serial line: the dummy rig model, a
 * rig server reached at its address, and choices that fail to open, plus the sorted list of Hamlib
 * rig models. The fixture starts the engine with transmitting allowed and records every rig
 * reading and every loss reported by the callbacks. Those callbacks run on the monitor thread, so
 * all recorded values sit behind mutex_. RigKeyed waits for fresh readings before answering, and
 * PlayQueuedAudio steps enough blocks for audio marked at a transmit change to play out.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <tuple>

#include "platform/rig/hamlib_rig.h"
#include "platform/serial/simulated_serial.h"
#include "station/push_to_talk.h"
#include "support/engine_harness.h"
#include "support/rig_server.h"

// Hamlib 4.5 keeps a block allocated by each network rig's open in a pointer
// of its own and replaces it at the next open; LeakSanitizer reports the
// replaced block although every rig opened here is closed and cleaned up.
extern "C" const char* __lsan_default_suppressions() {
  // LeakSanitizer reads this newline-separated list; the one rule hides leaks whose stack passes
  // through the Hamlib shared library.
  return "leak:libhamlib.so\n";
}

namespace sonarch {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Longer than the serial tests' wait (10 s, polled every 10 ms) because rig readings arrive
// through the monitor.
template <typename Condition>
bool Eventually(Condition condition) {
  const auto until = Clock::now() + 10s;
  while (!condition()) {
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// Model 0 with empty device and server is the default; each test sets only what its method needs.
PttChoice Choice(PttMethod method, int model = 0, std::string device = {},
                 std::string server = {}) {
  PttChoice choice;
  choice.method = method;
  choice.rigModel = model;
  choice.device = std::move(device);
  choice.server = std::move(server);
  return choice;
}
// A rig server needs only its address; the model stays 0.
PttChoice Server(std::string address) {
  return Choice(PttMethod::kRigServer, 0, {}, std::move(address));
}

// Push-to-talk through Hamlib on the engine streaming with transmitting
// allowed; the rig's readings and losses are kept as the monitor tells them.
class RigPushToTalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h_.Register(Client::DspControl);
    ASSERT_TRUE(h_.engine.InitEngine());
    h_.engine.Edit()->allowTx = 1;
    h_.Step(kNewSamples);
    // Both callbacks are set before any Open, so the first reading and any loss are recorded.
    ptt_.OnReading([this](const RigReading& reading) {
      std::lock_guard lock(mutex_);
      reading_ = reading;
      ++readings_;
    });
    ptt_.OnLost([this](const std::string& why) {
      std::lock_guard lock(mutex_);
      lost_ = why;
    });
  }
  RigReading Reading() {
    std::lock_guard lock(mutex_);
    return reading_;
  }
  // The rig's key as a reading taken after now reports it.
  bool RigKeyed() {
    // Waits for two readings past the snapshot, since one may have been taken before the change;
    // with 5 seen it waits for 7. On timeout it still returns the last reading.
    int seen = 0;
    {
      std::lock_guard lock(mutex_);
      seen = readings_;
    }
    EXPECT_TRUE(Eventually([&] {
      std::lock_guard lock(mutex_);
      return readings_ > seen + 1;
    }));
    return Reading().ptt;
  }
  std::string Lost() {
    std::lock_guard lock(mutex_);
    return lost_;
  }
  bool Transmitting() { return h_.engine.Edit()->txMode != 0; }
  void PlayQueuedAudio() {
    // With 4 blocks prequeued this steps 6, past the queued audio with the same margin the serial
    // test allows.
    for (int block = 0; block < h_.engine.PrequeueCount() + 2; ++block) h_.Step(kNewSamples);
  }

  test_support::EngineHarness h_;
  // No serial port exists here, so only the rig paths can open.
  SimulatedSerialPorts ports_{std::set<std::string>{}};
  PttLines lines_{ports_};
  std::atomic<Clock::time_point> now_{Clock::time_point{}};
  PushToTalk ptt_{h_.engine, lines_, [this] { return now_.load(); }};
  std::mutex mutex_;
  RigReading reading_;
  int readings_ = 0;
  std::string lost_;
};

TEST_F(RigPushToTalkTest, DummyRigIsKeyedAfterTheMarkedAudioAndReleasedByModeAndTimeOut) {
  ASSERT_EQ(ptt_.Open(Choice(PttMethod::kCat, kHamlibDummy)), PttOpen::kOpened);
  ptt_.SetTransmitMode(true);
  // Entering transmit mode alone does not key the rig until the queued audio has played.
  EXPECT_FALSE(RigKeyed()) << "keyed before the queued audio had played";
  PlayQueuedAudio();
  EXPECT_TRUE(RigKeyed());

  ptt_.SetTransmitMode(false);
  PlayQueuedAudio();
  EXPECT_FALSE(RigKeyed());

  std::atomic<int> timedOut{0};
  ptt_.OnTimeout([&timedOut] { ++timedOut; });
  ptt_.SetTimeout(60s);
  ptt_.SetTransmitMode(true);
  PlayQueuedAudio();
  ASSERT_TRUE(RigKeyed());
  // Exactly 60 s elapsed is enough to time out.
  now_ = now_.load() + 60s;
  EXPECT_TRUE(Eventually([&timedOut] { return timedOut == 1; }));
  EXPECT_FALSE(RigKeyed());
  EXPECT_FALSE(Transmitting());
  // A timeout is not a loss of the rig, so OnLost stays silent.
  EXPECT_TRUE(Lost().empty());
}

TEST_F(RigPushToTalkTest, RigServerIsReadAndLeftUnkeyedByClosingAndDestroying) {
  test_support::RigServer server;
  ASSERT_TRUE(server.Running());
  const PttChoice choice = Server(server.Address());
  ASSERT_EQ(ptt_.Open(choice), PttOpen::kOpened);
  // The server answers set commands with an empty reply; the "t" query below answers "1" or "0"
  // for the key.
  ASSERT_EQ(server.Ask("F 14074000"), "");
  ASSERT_EQ(server.Ask("M PKTUSB 3000"), "");
  EXPECT_TRUE(Eventually([this] { return Reading().hz == 14074000.0; }));
  EXPECT_EQ(Reading().mode, "PKTUSB");

  ptt_.PttOn();
  EXPECT_TRUE(Eventually([&server] { return server.Ask("t") == "1"; }));
  ptt_.Close();
  EXPECT_EQ(server.Ask("t"), "0");

  {
    // A second PushToTalk with the default clock; only its destructor unkeys the rig.
    PushToTalk other(h_.engine, lines_);
    ASSERT_EQ(other.Open(choice), PttOpen::kOpened);
    other.PttOn();
    ASSERT_TRUE(Eventually([&server] { return server.Ask("t") == "1"; }));
  }
  EXPECT_EQ(server.Ask("t"), "0");
}

TEST_F(RigPushToTalkTest, LosingTheRigServerWhileKeyedLetsTheLineGoAndEndsTransmitMode) {
  test_support::RigServer server;
  ASSERT_TRUE(server.Running());
  ASSERT_EQ(ptt_.Open(Server(server.Address())), PttOpen::kOpened);
  ptt_.SetTransmitMode(true);
  PlayQueuedAudio();
  ASSERT_TRUE(Eventually([&server] { return server.Ask("t") == "1"; }));

  // Killing the server must be reported through OnLost, close the rig and end transmit mode.
  server.Kill();
  ASSERT_TRUE(Eventually([this] { return !Lost().empty(); }));
  EXPECT_FALSE(ptt_.IsOpen());
  EXPECT_FALSE(Transmitting());
  // PttOn and further audio must do nothing once the rig is gone.
  ptt_.PttOn();  // nothing left to key
  PlayQueuedAudio();
}

TEST_F(RigPushToTalkTest, ChoicesThatCannotOpenSayWhy) {
  std::string error;
  // CAT with model 0 and a server choice with no address are both no interface; an unknown model
  // number fails to open and the error names it.
  EXPECT_EQ(ptt_.Open(Choice(PttMethod::kCat), &error), PttOpen::kNoInterface);
  EXPECT_EQ(ptt_.Open(Server(""), &error), PttOpen::kNoInterface);
  EXPECT_EQ(ptt_.Open(Choice(PttMethod::kCat, 999999), &error), PttOpen::kCannotOpen);
  EXPECT_NE(error.find("999999"), std::string::npos) << error;
  test_support::RigServer gone;
  gone.Kill();
  EXPECT_EQ(ptt_.Open(Server(gone.Address()), &error), PttOpen::kCannotOpen);
  EXPECT_FALSE(error.empty());
  // A CM108 path that does not exist fails to open rather than counting as no interface.
  EXPECT_EQ(ptt_.Open(Choice(PttMethod::kCm108, 0, "/nonexistent/hidraw9"), &error),
            PttOpen::kCannotOpen);
  EXPECT_FALSE(ptt_.IsOpen());
}

TEST(HamlibRigModels, ListsTheRigsByMakerThenModel) {
  const std::vector<RigModel> models = HamlibRigModels();
  ASSERT_GT(models.size(), 100U);
  // Ordered by maker, then by model.
  EXPECT_TRUE(std::ranges::is_sorted(models, [](const RigModel& a, const RigModel& b) {
    return std::tie(a.maker, a.model) < std::tie(b.maker, b.model);
  }));
  EXPECT_TRUE(std::ranges::any_of(models, [](const RigModel& m) {
    return m.number == kHamlibDummy && m.maker == "Hamlib" && m.model == "Dummy";
  }));
}

}  // namespace
}  // namespace sonarch
