#include "station/cw_station.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

#include "engine/engine_events.h"
#include "platform/midi/sidetone.h"
#include "platform/timer/manual_clock.h"
#include "platform/timer/thread_timer.h"
#include "support/engine_harness.h"
#include "support/fifo_joystick.h"

namespace sonarch {
namespace {

using std::chrono::milliseconds;

constexpr std::array<MorseEntry, 6> kCode = {
    {{"A", ".-"}, {"C", "-.-."}, {"D", "-.."}, {"E", "."}, {"Q", "--.-"}, {"T", "-"}}};

// The manual clock, noting every interval the keyer asks for.
class RecordingTimer final : public TimerService {
 public:
  Id StartPeriodic(milliseconds period, Callback callback) override {
    ++periodics;
    return refuse ? 0 : clock.StartPeriodic(period, std::move(callback));
  }
  Id StartOnce(milliseconds delay, Callback callback) override {
    intervals.push_back(delay.count());
    return clock.StartOnce(delay, std::move(callback));
  }
  void Cancel(Id id) override { clock.Cancel(id); }
  [[nodiscard]] milliseconds Now() const override { return clock.Now(); }

  ManualClock clock;
  std::vector<long long> intervals;
  int periodics = 0;
  bool refuse = false;  // no timer can be made
};

// A machine without any sound card for the sidetone.
class NoSoundCards final : public WaveDevices {
 public:
  [[nodiscard]] std::vector<std::string> DeviceNames() const override { return {}; }
  WaveStatus Open(std::string_view, WaveDirection, const WaveFormat&, BufferQueue::DoneHandler,
                  std::unique_ptr<WaveStream>&) override {
    return {WaveResult::kBadDevice, "No such sound device"};
  }
};

// Lengths in ms of the stretches of sound, less the 5 ms ramp that ends each.
std::vector<double> Marks(const std::vector<int16_t>& samples) {
  std::vector<double> marks;
  std::size_t start = 0;
  std::size_t silent = 0;
  bool sounding = false;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (samples[i] != 0) {
      if (!sounding) start = i;
      sounding = true;
      silent = 0;
    } else if (sounding && ++silent > 8) {  // a zero crossing is not a gap
      sounding = false;
      const auto length = static_cast<double>(i - silent + 1 - start);
      marks.push_back((length - Sidetone::kRampSamples) * 1000.0 / Sidetone::kSampleRate);
    }
  }
  return marks;
}

class CwStationTest : public ::testing::Test {
 protected:
  CwStationTest() {
    harness_.Register(Client::CwControl);
    sidetoneCard_.SetCollectPlayback(true);
    station_.UsePaddles({});  // whatever joystick this machine has
  }

  bool Start(const CwSpeeds& speeds = {}) { return station_.KeyerStart(kCode, speeds); }

  // The keyer's clock and the sidetone move together, a millisecond at a time.
  void Run(int ms) {
    for (int i = 0; i < ms; ++i) {
      timer_.clock.Advance(milliseconds(1));
      owed_ += Sidetone::kSampleRate / 1000.0;
      const auto frames = static_cast<std::size_t>(owed_);
      owed_ -= static_cast<double>(frames);
      sidetoneCard_.Step(frames);
    }
  }
  template <typename Done>
  void RunUntil(Done done) {
    for (int ms = 0; ms < 600'000 && !done(); ++ms) Run(1);
    ASSERT_TRUE(done());
  }
  std::vector<int> SendStates() {
    std::vector<int> states;
    for (const auto& [event, parameter] : harness_.Log(Client::CwControl).Events())
      if (event == kEventSendState) states.push_back(parameter);
    return states;
  }

  test_support::EngineHarness harness_;
  VirtualSoundCard sidetoneCard_{VirtualSoundCard::Pacing::kStepped};
  RecordingTimer timer_;
  double owed_ = 0.0;
  CwStation station_{harness_.engine, harness_.clients, timer_, sidetoneCard_, false};
};

TEST_F(CwStationTest, StartRunsThePeriodicStepAndATimerThatCannotRunIsReported) {
  ASSERT_TRUE(Start());
  EXPECT_EQ(timer_.periodics, 1);
  station_.KeyerStop();

  harness_.Register(Client::MainFrame);
  timer_.refuse = true;
  ASSERT_TRUE(Start());
  EXPECT_EQ(harness_.engine.Error().Get().kind, ErrorKind::kTimer);
  EXPECT_TRUE(harness_.Log(Client::MainFrame).Has(kEventEngineError, 0));
  station_.KeyerStop();
  ASSERT_EQ(harness_.host.errorBoxes.size(), 1u);
  EXPECT_NE(harness_.host.errorBoxes[0].find(CwStation::kNoTimerText), std::string::npos);
}

// Without a synthesizer or a sound card for the sidetone the start fails;
// undoing it, as the frame does, shows the operator why.
TEST(CwStationStart, NoNoteOutputIsShownWhenTheFailedStartIsUndone) {
  test_support::EngineHarness harness;
  harness.Register(Client::CwControl);
  NoSoundCards none;
  ManualClock clock;
  CwStation station(harness.engine, harness.clients, clock, none, false);
  station.UsePaddles({});
  EXPECT_FALSE(station.KeyerStart(kCode, {}));
  EXPECT_TRUE(harness.host.errorBoxes.empty());
  station.KeyerStop();
  ASSERT_EQ(harness.host.errorBoxes.size(), 1u);
  EXPECT_NE(harness.host.errorBoxes[0].find(CwStation::kNoMidiText), std::string::npos);
}

TEST_F(CwStationTest, KeysAt18And13WordsPerMinute) {
  ASSERT_TRUE(Start({18, 13, true}));
  ASSERT_TRUE(station_.QueueCharacter('A'));
  Run(1500);

  // Dot, element space, dash, letter space.
  EXPECT_EQ(timer_.intervals, (std::vector<long long>{66, 66, 198, 368}));
  // The sidetone keys on a grain of 64 samples (1.5 ms).
  const std::vector<double> marks = Marks(sidetoneCard_.TakePlayback());
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_NEAR(marks[0], 66, 1.5);
  EXPECT_NEAR(marks[1], 198, 1.5);
  EXPECT_FALSE(station_.Busy());
}

TEST_F(CwStationTest, SendStateGoesToTheWindowAndBack) {
  ASSERT_TRUE(Start());
  const std::size_t before = SendStates().size();
  ASSERT_TRUE(station_.QueueCharacter('e'));
  EXPECT_EQ(station_.SendText().text, "E");
  RunUntil([&] { return !station_.Busy(); });
  const std::vector<int> states = SendStates();
  ASSERT_GE(states.size(), before + 2);
  EXPECT_EQ(states[before], MorseDecoder::kPausedOrSending);
  EXPECT_NE(states.back(), MorseDecoder::kPausedOrSending);
}

TEST_F(CwStationTest, MacroSpacesCollapseAcrossCalls) {
  ASSERT_TRUE(Start());
  station_.QueueString("CQ  CQ");
  station_.QueueString(" DE");
  EXPECT_EQ(station_.SendText().text, "CQ CQ DE ");
}

TEST_F(CwStationTest, FullBufferWaitsForSentCharactersThenDropsThem) {
  ASSERT_TRUE(Start({50, 50, true}));
  for (int i = 0; i < 247; ++i) ASSERT_TRUE(station_.QueueCharacter('E')) << i;
  EXPECT_FALSE(station_.QueueCharacter('T'));

  RunUntil([&] { return station_.SendText().position > 62; });
  const CwStation::SendView before = station_.SendText();
  ASSERT_TRUE(station_.QueueCharacter('T'));
  const CwStation::SendView after = station_.SendText();
  EXPECT_EQ(after.text.size(), 247u - 62u + 1u);
  EXPECT_EQ(after.text.back(), 'T');
  EXPECT_EQ(after.position, before.position - 62);
}

TEST_F(CwStationTest, BackspaceLeavesTheCharacterBeingSent) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(station_.QueueCharacter('E'));
  ASSERT_TRUE(station_.QueueCharacter('T'));
  RunUntil([&] { return station_.SendText().position == 1; });
  station_.RemoveLastCharacter();
  EXPECT_EQ(station_.SendText().text, "ET");
  ASSERT_TRUE(station_.QueueCharacter('A'));
  station_.RemoveLastCharacter();
  EXPECT_EQ(station_.SendText().text, "ET");
}

TEST_F(CwStationTest, StopSilencesTheKeyerAndAStartSendsAgain) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(station_.QueueCharacter('T'));
  Run(120);  // inside the dash
  station_.KeyerStop();
  EXPECT_FALSE(harness_.engine.Running());
  static_cast<void>(sidetoneCard_.TakePlayback());
  Run(1000);
  EXPECT_TRUE(Marks(sidetoneCard_.TakePlayback()).empty());

  ASSERT_TRUE(Start());
  EXPECT_EQ(station_.SendText().text, "");
  ASSERT_TRUE(station_.QueueCharacter('E'));
  Run(1000);
  EXPECT_EQ(Marks(sidetoneCard_.TakePlayback()).size(), 1u);
}

TEST_F(CwStationTest, NoNoteOutputIsEngineError10) {
  sidetoneCard_.SetFormatFilter([](WaveDirection, const WaveFormat&) { return false; });
  EXPECT_FALSE(Start());
  const EngineErrorState error = harness_.engine.Error().Get();
  EXPECT_EQ(error.kind, ErrorKind::kMidi);
  EXPECT_EQ(error.text, "No capable midi device found!");
  EXPECT_FALSE(harness_.engine.Running());
  station_.KeyerStop();
}

// The paddles are buttons 3 and 4 of a joystick; a FIFO stands in for the
// joystick device, and the key-down readout shows when the reader's thread
// has keyed the element.
TEST_F(CwStationTest, JoystickButtonsArePaddlesOnTheOperatorsSide) {
  test_support::FifoJoystick joystick("sonarch-paddles");
  const auto keyDown = [&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      {
        auto locked = harness_.engine.Edit();
        if (!station_.Decoder().SendChar().empty()) return true;
      }
      std::this_thread::sleep_for(milliseconds(1));
    }
    return false;
  };

  for (const bool rightHanded : {true, false}) {
    station_.UsePaddles(joystick.Path());
    ASSERT_TRUE(Start({18, 13, rightHanded}));
    static_cast<void>(sidetoneCard_.TakePlayback());
    joystick.Button(2, true);  // button 3
    ASSERT_TRUE(keyDown());
    joystick.Button(2, false);
    // The release reaches the keyer on the reader's thread while the clock
    // runs on this one: give it the time to, and should it come late the
    // element repeats, the same element.
    joystick.WaitTaken();
    std::this_thread::sleep_for(milliseconds(20));
    Run(1000);
    const std::vector<double> marks = Marks(sidetoneCard_.TakePlayback());
    ASSERT_FALSE(marks.empty());
    for (const double mark : marks) {
      // The note starts between two steps of the stepped sidetone: a grain more.
      EXPECT_NEAR(mark, rightHanded ? 66 : 198, 3.0);
    }
    station_.KeyerStop();
  }
}

// On the real timer thread the callbacks take EngineLock; sending to the end
// and stopping in the middle of a character must both come back.
TEST(CwStationOnTheTimerThread, SendsAndStops) {
  test_support::EngineHarness harness;
  harness.Register(Client::CwControl);
  VirtualSoundCard sidetoneCard(VirtualSoundCard::Pacing::kStepped);
  ThreadTimer timer;
  CwStation station(harness.engine, harness.clients, timer, sidetoneCard, false);
  station.UsePaddles({});
  ASSERT_TRUE(station.KeyerStart(kCode, {50, 50, true}));

  ASSERT_TRUE(station.QueueCharacter('E'));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (station.Busy() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(milliseconds(5));
  EXPECT_FALSE(station.Busy());

  station.QueueString("CQ CQ");
  std::this_thread::sleep_for(milliseconds(100));
  station.KeyerStop();
  EXPECT_FALSE(harness.engine.Running());
}

}  // namespace
}  // namespace sonarch
