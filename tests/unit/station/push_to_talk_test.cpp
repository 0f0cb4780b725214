/*
 * Tests PushToTalk keying an RTS or DTR line on a simulated serial port while the engine harness
 * streams the DSP mode. The fixture starts the engine, allows transmitting and steps one block, so
 * the tests begin with audio already queued. PushToTalk reads time through a lambda over the
 * atomic now_, so only the tests move its clock forward. Its monitor thread still runs in real
 * time, which is why the tests poll with Eventually or sleep whole multiples of kMonitorSlice. The
 * tests check the port's own lines and its Held() state, not PushToTalk's view of them.
 */
#include "station/push_to_talk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/engine_events.h"
#include "platform/serial/simulated_serial.h"
#include "support/engine_harness.h"

namespace sonarch {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The only port name the simulated ports know; opening any other name fails with kCannotOpen.
constexpr const char* kPort = "/dev/ttyUSB0";

// Sets only the method and device; every other PttChoice field keeps its default, and the method
// defaults to keying RTS.
PttChoice Serial(std::string device, PttMethod method = PttMethod::kSerialRts) {
  PttChoice choice;
  choice.method = method;
  choice.device = std::move(device);
  return choice;
}
PttChoice SerialRts(std::string device) {
  return Serial(std::move(device));
}

// Waits, in real time, for what the monitor thread does by itself.
template <typename Condition>
bool Eventually(Condition condition) {
  // Gives up after 5 s of real time and returns false, so a stuck monitor fails the test instead
  // of hanging it.
  const auto until = Clock::now() + 5s;
  while (!condition()) {
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// The engine streaming the DSP mode with transmitting allowed, and the
// push-to-talk on a simulated port, on a clock the test moves.
class PushToTalkTest : public ::testing::Test {
 protected:
  // The order matters: the engine is initialised before its fields are edited, and allowTx must be
  // 1 or PttOn leaves the line low (see KeyStaysOffWithoutPermissionOrAudio).
  void SetUp() override {
    h_.Register(Client::DspControl);
    ASSERT_TRUE(h_.engine.InitEngine());
    h_.engine.Edit()->allowTx = 1;
    h_.Step(kNewSamples);
  }
  // Reads the simulated port's line itself, not what PushToTalk believes it set.
  bool Rts() const { return ports_.Lines().rts; }
  bool Transmitting() { return h_.engine.Edit()->txMode != 0; }

  test_support::EngineHarness h_;
  SimulatedSerialPorts ports_{{kPort}};
  PttLines lines_{ports_};
  // Atomic because the monitor thread calls the clock lambda while the test thread stores new
  // times; it starts at the clock's epoch.
  std::atomic<Clock::time_point> now_{Clock::time_point{}};
  // Declared last, so it is built after the members it uses and destroyed before them.
  PushToTalk ptt_{h_.engine, lines_, [this] { return now_.load(); }};
};

TEST_F(PushToTalkTest, OpensWithBothLinesLowAndReportsWhyNot) {
  std::string error;
  // An empty device is no interface at all, so it is reported before any port is tried.
  EXPECT_EQ(ptt_.Open(SerialRts(""), &error), PttOpen::kNoInterface);
  EXPECT_EQ(ptt_.Open(SerialRts("/dev/ttyS7"), &error), PttOpen::kCannotOpen);
  EXPECT_EQ(error, "/dev/ttyS7: cannot open: No such file");
  EXPECT_FALSE(ptt_.IsOpen());

  ASSERT_EQ(ptt_.Open(SerialRts(kPort)), PttOpen::kOpened);
  EXPECT_TRUE(ptt_.IsOpen());
  EXPECT_FALSE(ports_.Lines().rts);
  EXPECT_FALSE(ports_.Lines().dtr);
  // PttOn raises the line at once, without waiting for queued audio as SetTransmitMode does.
  ptt_.PttOn();
  EXPECT_TRUE(Rts());
  EXPECT_FALSE(ports_.Lines().dtr);
}

TEST_F(PushToTalkTest, RtsFollowsTransmitModeOnlyOnceTheMarkedAudioHasPlayed) {
  ASSERT_EQ(ptt_.Open(SerialRts(kPort)), PttOpen::kOpened);
  const int queued = h_.engine.PrequeueCount();
  for (const bool on : {true, false}) {
    ptt_.SetTransmitMode(on);
    EXPECT_EQ(Transmitting(), on);
    EXPECT_TRUE(h_.Log(Client::DspControl).Has(on ? kEventTxOn : kEventTxOff, 0));
    // The audio queued before the change still plays with the old key.
    int blocks = 0;
    // The cap of three times the queue ends the loop even if the line never changes.
    while (Rts() != on && blocks < 3 * queued) {
      EXPECT_EQ(Rts(), !on) << blocks;
      h_.Step(kNewSamples);
      ++blocks;
    }
    EXPECT_EQ(Rts(), on);
    RecordProperty(on ? "blocks_until_keyed" : "blocks_until_released", blocks);
    // With 4 blocks prequeued, for example, the switch must come after 3 to 6 steps.
    EXPECT_GE(blocks, queued - 1) << "keyed before the queued audio had played";
    EXPECT_LE(blocks, queued + 2);
  }
}

TEST_F(PushToTalkTest, KeyStaysOffWithoutPermissionOrAudio) {
  ASSERT_EQ(ptt_.Open(SerialRts(kPort)), PttOpen::kOpened);
  h_.engine.Edit()->allowTx = 0;
  ptt_.PttOn();
  EXPECT_FALSE(Rts());

  h_.engine.Edit()->allowTx = 1;
  ptt_.PttOn();
  // Suspending the engine drops a key that PttOn had already raised.
  h_.engine.SetSuspend(SuspendState::kSuspended);  // bypass: no processed audio goes out
  EXPECT_FALSE(Rts());

  ptt_.PttOn();
  h_.engine.ShutdownEngine();
  EXPECT_FALSE(Rts());
}

TEST_F(PushToTalkTest, TimeOutDropsTheKeyAndEndsTransmitMode) {
  std::atomic<int> told{0};
  ptt_.OnTimeout([&told] { ++told; });
  ptt_.SetTimeout(600s);
  ASSERT_EQ(ptt_.Open(SerialRts(kPort)), PttOpen::kOpened);
  ptt_.SetTransmitMode(true);
  ptt_.PttOn();
  // Only this thread writes now_, so the separate load and store cannot lose an update; 599 s is
  // still inside the 600 s limit.
  now_ = now_.load() + 599s;
  std::this_thread::sleep_for(4 * PushToTalk::kMonitorSlice);
  EXPECT_TRUE(Rts());

  // This brings the elapsed time to exactly 600 s, and reaching the limit is enough to time out.
  now_ = now_.load() + 1s;
  ASSERT_TRUE(Eventually([this] { return !Rts(); }));
  EXPECT_TRUE(Eventually([&told] { return told == 1; }));
  EXPECT_FALSE(Transmitting());
  EXPECT_TRUE(h_.Log(Client::DspControl).Has(kEventTxOff, 0));
}

TEST_F(PushToTalkTest, NoTimeOutWhenSetToZero) {
  // A timeout of zero turns the limit off; even 24 hours later the line stays keyed.
  ptt_.SetTimeout(0s);
  ASSERT_EQ(ptt_.Open(SerialRts(kPort)), PttOpen::kOpened);
  ptt_.PttOn();
  now_ = now_.load() + 24h;
  std::this_thread::sleep_for(4 * PushToTalk::kMonitorSlice);
  EXPECT_TRUE(Rts());
}

TEST_F(PushToTalkTest, ClosingWhileKeyedDropsRtsAndEndsTheMonitorPromptly) {
  ASSERT_EQ(ptt_.Open(SerialRts(kPort)), PttOpen::kOpened);
  ptt_.PttOn();
  ASSERT_TRUE(Rts());
  const auto start = Clock::now();
  ptt_.Close();
  // Close is measured in real time and must also drop RTS and release the port.
  EXPECT_LT(Clock::now() - start, 200ms);
  EXPECT_FALSE(Rts());
  EXPECT_FALSE(ports_.Held());
  ptt_.PttOn();  // nothing to key
  EXPECT_FALSE(Rts());
}

TEST_F(PushToTalkTest, ReopeningClosesTheFirstPortFirst) {
  ASSERT_EQ(ptt_.Open(SerialRts(kPort)), PttOpen::kOpened);
  ptt_.PttOn();
  // Reopening succeeds only because the first port is closed before the second open.
  ASSERT_EQ(ptt_.Open(SerialRts(kPort)), PttOpen::kOpened);  // would be refused while still held
  EXPECT_FALSE(Rts());
}

// The radio's side moving DSR or CTS ends transmit mode, once, when the port
// was opened in transmit mode; otherwise it is only watched.
TEST_F(PushToTalkTest, ModemLineChangeEndsTransmitModeEnteredBeforeOpening) {
  // Transmit mode is entered before Open; only then does a DSR change end it, and only once: the
  // later CTS change leaves it on.
  ptt_.SetTransmitMode(true);
  ASSERT_EQ(ptt_.Open(SerialRts(kPort)), PttOpen::kOpened);
  ports_.SetDsr(true);
  EXPECT_TRUE(Eventually([this] { return !Transmitting(); }));

  ptt_.SetTransmitMode(true);
  ports_.SetCts(true);
  std::this_thread::sleep_for(4 * PushToTalk::kMonitorSlice);
  EXPECT_TRUE(Transmitting());
}

TEST_F(PushToTalkTest, DtrMethodKeysDtrAndLeavesRtsLow) {
  ASSERT_EQ(ptt_.Open(Serial(kPort, PttMethod::kSerialDtr)), PttOpen::kOpened);
  ptt_.PttOn();
  EXPECT_TRUE(ports_.Lines().dtr);
  EXPECT_FALSE(Rts());
  ptt_.Close();
  EXPECT_FALSE(ports_.Lines().dtr);
}

// This PushToTalk is built without a clock, so it uses its default one; the destructor must lower
// RTS and release the port.
TEST(PushToTalk, DestroyingItLeavesRtsLow) {
  test_support::EngineHarness h;
  SimulatedSerialPorts ports{{kPort}};
  PttLines lines{ports};
  {
    PushToTalk ptt(h.engine, lines);
    h.engine.Edit()->allowTx = 1;
    ASSERT_EQ(ptt.Open(SerialRts(kPort)), PttOpen::kOpened);
    ptt.PttOn();
    ASSERT_TRUE(ports.Lines().rts);
  }
  EXPECT_FALSE(ports.Lines().rts);
  EXPECT_FALSE(ports.Held());
}

}  // namespace
}  // namespace sonarch
