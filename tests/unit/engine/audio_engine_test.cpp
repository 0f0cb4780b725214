#include "engine/audio_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/engine_events.h"
#include "support/allocation_counter.h"
#include "support/engine_harness.h"

namespace sonarch {
namespace {

using test_support::EngineHarness;

template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& param) {
  return param.param.name;
}

std::vector<int16_t> RandomSamples(std::size_t count) {
  std::minstd_rand random(7);
  std::vector<int16_t> samples(count);
  for (int16_t& s : samples) s = static_cast<int16_t>(static_cast<int>(random() % 60001) - 30000);
  return samples;
}

// What a sample becomes on the unfiltered receive path: the block limiter
// scales every block inside the 16-bit range by 32766/32768.
int16_t Limited(int16_t sample) {
  return static_cast<int16_t>(static_cast<float>(sample) * (32766.0f / 32768.0f));
}

std::vector<int16_t> Limited(const std::vector<int16_t>& samples) {
  std::vector<int16_t> out(samples.size());
  std::ranges::transform(samples, out.begin(), [](int16_t s) { return Limited(s); });
  return out;
}

// Skips the silence queued ahead of the first block.
std::vector<int16_t> AfterLeadingSilence(const std::vector<int16_t>& played, std::size_t silence) {
  EXPECT_GE(played.size(), silence);
  for (std::size_t i = 0; i < silence && i < played.size(); ++i) EXPECT_EQ(played[i], 0) << i;
  return {played.begin() + static_cast<std::ptrdiff_t>(std::min(silence, played.size())),
          played.end()};
}

TEST(AudioEngine, DspModePassesAudioThroughInBlocksOf1759) {
  EngineHarness h;
  const auto input = RandomSamples(10 * kNewSamples);
  h.card.SetSource(std::make_unique<RecordingSource>(input, false));
  h.Register(Client::DspControl);
  ASSERT_TRUE(h.engine.InitEngine());
  EXPECT_EQ(h.engine.CaptureBufferBytes(), 3518u);
  EXPECT_EQ(h.engine.PrequeueCount(), 9);
  EXPECT_EQ(h.engine.OverrunThreshold(), 11);

  for (int block = 0; block < 20; ++block) h.Step(kNewSamples);
  const auto played = AfterLeadingSilence(h.card.TakePlayback(), 9 * kNewSamples);
  ASSERT_GE(played.size(), input.size());
  const auto expected = Limited(input);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), played.begin()));
}

TEST(AudioEngine, EightBitCaptureIsScaledToTheSixteenBitRange) {
  EngineHarness h;
  h.engine.Edit().Settings().record16 = 0;
  // The card hands 8-bit samples over as (s >> 8) + 128: 128, 0 and 255.
  std::vector<int16_t> input(kNewSamples, 0);
  input[1] = -32768;
  input[2] = 32512;
  h.card.SetSource(std::make_unique<RecordingSource>(input, false));
  h.Register(Client::DspControl);
  ASSERT_TRUE(h.engine.InitEngine());
  EXPECT_EQ(h.engine.CaptureBufferBytes(), 1759u);
  for (int block = 0; block < 10; ++block) h.Step(kNewSamples);
  const auto played = AfterLeadingSilence(h.card.TakePlayback(), 9 * kNewSamples);
  ASSERT_GE(played.size(), 3u);
  EXPECT_EQ(played[0], 0);
  EXPECT_EQ(played[1], Limited(-32768));
  EXPECT_EQ(played[2], Limited(32512));
}

struct ModeCase {
  const char* name;
  std::vector<Client> clients;
  std::size_t captureBytes;
  bool plays;
};

class ProcessingMode : public ::testing::TestWithParam<ModeCase> {};

// The registered clients choose the mode: the wizard's level search before
// the CW window, before the DSP window, before the recorder.
TEST_P(ProcessingMode, FollowsClientPrecedence) {
  const ModeCase& c = GetParam();
  EngineHarness h;
  h.card.SetSource(std::make_unique<ToneSource>(500, 8000, 11024));
  for (Client client : c.clients) h.Register(client);
  ASSERT_TRUE(h.engine.InitEngine());
  EXPECT_EQ(h.engine.CaptureBufferBytes(), c.captureBytes);
  const std::size_t blockFrames = c.captureBytes / 2;
  for (int block = 0; block < 40; ++block) h.Step(blockFrames);
  const auto played = h.card.TakePlayback();
  std::size_t audible = 0;
  for (int16_t s : played) audible += s != 0;
  EXPECT_EQ(audible > 0, c.plays);
  const bool levelling = std::ranges::find(c.clients, Client::WizardLevel) != c.clients.end();
  EXPECT_EQ(h.Log(Client::WizardLevel).Has(kEventLevel, 0), levelling);
}

INSTANTIATE_TEST_SUITE_P(
    Clients, ProcessingMode,
    ::testing::Values(
        ModeCase{"Dsp", {Client::DspControl}, 3518, true},
        ModeCase{"Recorder", {Client::Recorder}, 4096, true},
        ModeCase{"DspOverRecorder", {Client::Recorder, Client::DspControl}, 4096, true},
        ModeCase{"CwOverDsp", {Client::DspControl, Client::CwControl}, 4096, false},
        // The CW window keeps the playback device closed; the level search still runs.
        ModeCase{"WizardOverCw", {Client::CwControl, Client::WizardLevel}, 4096, false},
        ModeCase{"Wizard", {Client::WizardLevel}, 4096, true}),
    CaseName<ModeCase>);

struct OverrunCase {
  const char* name;
  std::vector<Client> clients;
  bool txMode;
  Client notified;
  int event;
};

class Overrun : public ::testing::TestWithParam<OverrunCase> {};

TEST_P(Overrun, SuspendsAndTellsOneClient) {
  const OverrunCase& c = GetParam();
  EngineHarness h;
  for (Client client : c.clients) h.Register(client);
  h.engine.Edit()->txMode = c.txMode;
  ASSERT_TRUE(h.engine.InitEngine());
  const std::size_t blockFrames = h.engine.CaptureBufferBytes() / 2;
  {
    // Hold the engine so the buffers pile up: one more than the threshold.
    auto locked = h.engine.Edit();
    for (int i = 0; i <= h.engine.OverrunThreshold(); ++i) h.card.Step(blockFrames);
  }
  h.Drain();
  EXPECT_NE(h.engine.Edit()->suspendState, SuspendState::kRunning);
  EXPECT_TRUE(h.Log(c.notified).Has(c.event, 1));
  for (Client other : c.clients) {
    if (other != c.notified) {
      EXPECT_TRUE(h.Log(other).Events().empty());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Clients, Overrun,
    ::testing::Values(
        OverrunCase{"Dsp", {Client::DspControl}, false, Client::DspControl, kEventLevel},
        OverrunCase{"Transmit",
                    {Client::DspControl, Client::SpeechControl},
                    true,
                    Client::SpeechControl,
                    kEventLevel},
        OverrunCase{"WizardCheck",
                    {Client::DspControl, Client::WizardCheck},
                    false,
                    Client::WizardCheck,
                    kEventCheckOverrun},
        OverrunCase{"Cw", {Client::CwControl}, false, Client::CwControl, kEventLevel},
        OverrunCase{"Recorder", {Client::Recorder}, false, Client::Recorder, kEventRecordStopped}),
    CaseName<OverrunCase>);

TEST(Overrun, HaltsARecording) {
  EngineHarness h;
  h.Register(Client::Recorder);
  h.engine.Edit()->recordOn = 1;
  ASSERT_TRUE(h.engine.InitEngine());
  {
    auto locked = h.engine.Edit();
    for (int i = 0; i <= h.engine.OverrunThreshold(); ++i) h.card.Step(kBlockSize);
  }
  h.Drain();
  EXPECT_EQ(h.engine.Edit()->suspendState, SuspendState::kHalted);
  EXPECT_EQ(h.engine.Edit()->recordOn, 0);
}

TEST(AudioEngine, ProcessStepWithNothingCompletedChangesNothing) {
  EngineHarness h;
  h.Register(Client::DspControl);
  ASSERT_TRUE(h.engine.InitEngine());
  auto locked = h.engine.Edit();
  EXPECT_FALSE(locked.ProcessStep());
}

TEST(AudioEngine, SuspendWithoutClientOnlyStoresTheState) {
  EngineHarness h;
  h.engine.SetSuspend(SuspendState::kSuspended);
  EXPECT_EQ(h.engine.Edit()->suspendState, SuspendState::kSuspended);
  EXPECT_EQ(h.card.OpenStreamCount(), 0);
}

TEST(AudioEngine, SuspendAndResumeRestartsTheStream) {
  EngineHarness h;
  const auto input = RandomSamples(30 * kNewSamples);
  h.card.SetSource(std::make_unique<RecordingSource>(input, false));
  h.Register(Client::DspControl);
  ASSERT_TRUE(h.engine.InitEngine());
  h.engine.SetSuspend(SuspendState::kSuspended);
  h.Step(kNewSamples);  // suspended: nothing captured, nothing played
  EXPECT_EQ(h.engine.Edit()->suspendState, SuspendState::kSuspended);
  h.card.TakePlayback();
  h.engine.SetSuspend(SuspendState::kRunning);
  EXPECT_EQ(h.engine.Edit()->suspendState, SuspendState::kRunning);
  EXPECT_EQ(h.engine.Edit()->lmsReset, 1);
  EXPECT_EQ(h.engine.Edit()->adaptiveReset, 1);
  for (int block = 0; block < 12; ++block) h.Step(kNewSamples);
  const auto played = AfterLeadingSilence(h.card.TakePlayback(), 9 * kNewSamples);
  ASSERT_FALSE(played.empty());
  // The card kept hearing its input while suspended; capture resumes after that block.
  EXPECT_EQ(played[0], Limited(input[kNewSamples]));
}

// A card that goes away while the engine runs: what fails is recorded and
// shown once the engine is shut down.
struct UnpluggedCase {
  const char* name;
  WaveDirection direction;
  const char* code;
};

class Unplugged : public ::testing::TestWithParam<UnpluggedCase> {};

TEST_P(Unplugged, ClosingReportsTheFailedDirection) {
  EngineHarness h;
  h.Register(Client::DspControl);
  ASSERT_TRUE(h.engine.InitEngine());
  h.card.SetUnplugged(GetParam().direction, true);
  h.engine.ShutdownEngine();
  ASSERT_EQ(h.host.errorBoxes.size(), 1u);
  EXPECT_NE(h.host.errorBoxes[0].find(GetParam().code), std::string::npos) << h.host.errorBoxes[0];
}

INSTANTIATE_TEST_SUITE_P(
    AudioEngine, Unplugged,
    ::testing::Values(UnpluggedCase{"Capture", WaveDirection::kCapture, "Error code # 04"},
                      UnpluggedCase{"Playback", WaveDirection::kPlayback, "Error code # 05"}),
    CaseName<UnpluggedCase>);

TEST(AudioEngine, AFailedResumeAfterBypassIsReported) {
  EngineHarness h;
  h.Register(Client::DspControl);
  ASSERT_TRUE(h.engine.InitEngine());
  h.engine.SetSuspend(SuspendState::kSuspended);
  h.card.SetUnplugged(WaveDirection::kCapture, true);
  h.engine.SetSuspend(SuspendState::kRunning);
  EXPECT_EQ(h.engine.Error().Get().kind, ErrorKind::kStreamStart);
  EXPECT_EQ(h.host.errorNotices, 1);
}

TEST(AudioEngine, StartingAgainSizesTheBuffersForTheClientsNowPresent) {
  EngineHarness h;
  h.Register(Client::DspControl);
  ASSERT_TRUE(h.engine.InitEngine());
  EXPECT_EQ(h.engine.CaptureBufferBytes(), 2 * kNewSamples);
  h.Register(Client::Recorder);  // recording takes whole blocks
  ASSERT_TRUE(h.engine.InitEngine());
  EXPECT_EQ(h.engine.CaptureBufferBytes(), 2 * kBlockSize);
  EXPECT_EQ(h.engine.PlaybackBufferBytes(), 2 * kBlockSize);
}

TEST(AudioEngine, RestartOnlyAfterAStop) {
  EngineHarness h;
  h.Register(Client::DspControl);
  ASSERT_TRUE(h.engine.InitEngine());
  EXPECT_FALSE(h.engine.StartStreams(StreamStart::kResume));  // nothing was stopped
  EXPECT_EQ(h.card.OpenStreamCount(), 2);
  EXPECT_TRUE(h.engine.StartStreams(StreamStart::kStop));
  EXPECT_EQ(h.card.OpenStreamCount(), 0);
  EXPECT_EQ(h.engine.Edit()->restarting, 1);
  EXPECT_TRUE(h.engine.StartStreams(StreamStart::kResume));
  EXPECT_EQ(h.card.OpenStreamCount(), 2);
  EXPECT_EQ(h.engine.Edit()->restarting, 0);
}

TEST(AudioEngine, StartStreamsWithoutStreamClientDoesNothing) {
  EngineHarness h;
  h.Register(Client::DtmfSend);
  EXPECT_FALSE(h.engine.InitEngine());
  EXPECT_EQ(h.card.OpenStreamCount(), 0);
}

// The strongest profile column of every sub-block the CW mode analyses.
class PeakColumns final : public CwReceiver {
 public:
  void Tick(std::span<const float, kCwProfileColumns> profile, uint16_t) override {
    columns.push_back(static_cast<int>(std::ranges::min_element(profile) - profile.begin()));
  }
  std::vector<int> columns;
};

// The CW mode opens the card at the operator's rate and hears a tone at its
// true pitch whatever that rate: the analysis runs at 44100 Hz, where a
// column is 44100 / 512 Hz wide. It plays nothing.
TEST(AudioEngine, CwModeHearsTheTruePitchAtEveryCardRate) {
  constexpr double kToneHz = 1000;
  const int column = static_cast<int>(std::lround(kToneHz * kCwBlockSize / kCwSampleRate));
  for (const uint32_t rate : {8000u, 11025u, 22050u, 44100u, 48000u}) {
    EngineHarness h;
    h.engine.Edit().Settings().sampleRate = rate;
    uint32_t openedRate = 0;
    h.card.SetFormatFilter([&](WaveDirection, const WaveFormat& f) {
      openedRate = f.sampleRate;
      return true;
    });
    h.card.SetSource(std::make_unique<ToneSource>(kToneHz, 8000, rate));
    PeakColumns peaks;
    h.engine.SetCwReceiver(&peaks);
    h.Register(Client::CwControl);
    ASSERT_TRUE(h.engine.InitEngine());
    EXPECT_EQ(openedRate, rate);
    EXPECT_EQ(h.card.OpenStreamCount(), 1);
    // A second of the card's time becomes a second of analysis, four ticks a
    // block of new samples, less what is still on its way: up to a capture
    // buffer and a block.
    uint32_t captured = 0;
    for (; captured < rate; captured += kBlockSize) h.Step(kBlockSize);
    const double analysed = static_cast<double>(peaks.columns.size()) / 4 * kNewSamples;
    const double expected = static_cast<double>(captured) * kCwSampleRate / rate;
    EXPECT_LE(analysed, expected) << rate;
    EXPECT_GE(analysed, expected - kBlockSize * kCwSampleRate / rate - kNewSamples) << rate;
    ASSERT_GT(peaks.columns.size(), 8u) << rate;
    // Past the converter's filter delay and the pre-filter's first block.
    EXPECT_EQ(peaks.columns.back(), column) << rate;
    h.engine.SetCwReceiver(nullptr);
  }
}

TEST(AudioEngine, FailedOpenShowsTheErrorBoxAtShutdown) {
  EngineHarness h;
  h.card.SetFormatFilter(
      [](WaveDirection d, const WaveFormat&) { return d == WaveDirection::kCapture; });
  h.Register(Client::DspControl);
  EXPECT_FALSE(h.engine.InitEngine());
  EXPECT_EQ(h.host.errorNotices, 1);
  h.engine.ShutdownEngine();
  ASSERT_EQ(h.host.errorBoxes.size(), 1u);
  EXPECT_EQ(h.host.errorBoxes[0],
            "Veltrane Sonarch Error code # 01\nMulti-Media API Error code # 32\n\n"
            "Internal (Software Developer) Error Description - "
            "'The device does not support the requested format'\n\n");
  EXPECT_FALSE(h.engine.Error().IsSet());
}

TEST(RateProbe, SearchesDownToARateBothDevicesAccept) {
  EngineHarness h;
  // The card plays anything up to 8000 Hz but records only 8-bit in callback mode.
  h.card.SetFormatFilter([](WaveDirection d, const WaveFormat& f) {
    if (f.sampleRate > 8000) return false;
    return d == WaveDirection::kPlayback ||
           (f.bitsPerSample == 8 && f.notify == CaptureNotify::kCallback);
  });
  EXPECT_EQ(h.engine.SearchSampleRate(8005, RateDirection::kDown), 8000u);
  EXPECT_EQ(h.engine.Edit().Settings().sampleRate, 8000u);
  EXPECT_EQ(h.engine.Edit().Settings().record16, 0);
  EXPECT_EQ(h.engine.Edit().Settings().recordEvent, 0);
  EXPECT_EQ(h.card.OpenStreamCount(), 0);
}

TEST(RateProbe, TestOnlyReportsWhetherTheRateWorks) {
  EngineHarness h;
  h.card.SetFormatFilter([](WaveDirection, const WaveFormat& f) { return f.sampleRate == 11024; });
  EXPECT_TRUE(h.engine.TestSampleRate(11024));
  EXPECT_EQ(h.engine.Edit().Settings().record16, 1);
  EXPECT_EQ(h.engine.Edit().Settings().recordEvent, 1);
  EXPECT_FALSE(h.engine.TestSampleRate(11025));
  EXPECT_EQ(h.engine.Error().Get().kind, ErrorKind::kNone);  // a test alone reports nothing
}

TEST(RateProbe, WithADeviceOpenOpensNothing) {
  EngineHarness h;
  h.Register(Client::DspControl);
  ASSERT_TRUE(h.engine.InitEngine());
  EXPECT_TRUE(h.engine.TestSampleRate(8000));
  EXPECT_EQ(h.engine.SearchSampleRate(8000, RateDirection::kUp), 11024u);
  EXPECT_EQ(h.card.OpenStreamCount(), 2);
}

TEST(RateProbe, NoRateAtAllIsAnError) {
  EngineHarness h;
  h.card.SetFormatFilter([](WaveDirection, const WaveFormat&) { return false; });
  EXPECT_EQ(h.engine.SearchSampleRate(47990, RateDirection::kUp), 0u);
  EXPECT_EQ(h.engine.Error().Get().kind, ErrorKind::kDeviceOpen);
  EXPECT_EQ(h.engine.Error().Get().text, "Sound card drivers cannot support selected sample rate");
}

}  // namespace
}  // namespace sonarch

namespace sonarch {
namespace {

using test_support::EngineHarness;

// A sine on bin 100 repeats exactly every 2048 samples, so every block of the
// level search measures the same: amplitude 490 gives bin level 245, level 30.
TEST(AutomaticLevel, RaisesAQuietInputOnTheSeventhBlock) {
  EngineHarness h;
  constexpr double kBin100 = 100.0 * 11024 / 2048;
  h.card.SetSource(std::make_unique<ToneSource>(kBin100, 490, 11024));
  h.Register(Client::WizardLevel);
  h.engine.SetAutoLevel(true);
  h.engine.Edit()->inputVolume = 1000;
  ASSERT_TRUE(h.engine.InitEngine());
  for (int block = 1; block <= 6; ++block) {
    h.Step(kBlockSize);
    EXPECT_EQ(h.engine.Edit().Results().audioLevel, 30u);
    EXPECT_EQ(h.engine.Edit()->inputVolume, 1000) << "block " << block;
  }
  h.Step(kBlockSize);
  EXPECT_EQ(h.engine.Edit()->inputVolume, 1070);
  for (int block = 1; block <= 6; ++block) h.Step(kBlockSize);
  EXPECT_EQ(h.engine.Edit()->inputVolume, 1070);  // counting started again
  h.Step(kBlockSize);
  EXPECT_EQ(h.engine.Edit()->inputVolume, 1140);
}

TEST(AutomaticLevel, OffLeavesTheVolumeAlone) {
  EngineHarness h;
  h.card.SetSource(std::make_unique<ToneSource>(538.28125, 490, 11024));
  h.Register(Client::WizardLevel);
  h.engine.Edit()->inputVolume = 1000;
  ASSERT_TRUE(h.engine.InitEngine());
  for (int block = 0; block < 20; ++block) h.Step(kBlockSize);
  EXPECT_EQ(h.engine.Edit()->inputVolume, 1000);
  EXPECT_TRUE(h.Log(Client::WizardLevel).Has(kEventLevel, 0));
}

// Receive and transmit keep one AGC average between them, as one AGC would:
// a loud first block after the switch to transmit is brought down to the
// level the receive blocks set, not passed as the start of a new average.
TEST(AudioEngine, AgcAverageCarriesOverWhenTheDirectionChanges) {
  constexpr int kQuietBlocks = 20;
  std::vector<int16_t> input((kQuietBlocks + 5) * kNewSamples);
  for (std::size_t i = 0; i < input.size(); ++i) {
    const double amplitude = i < kQuietBlocks * kNewSamples ? 1000 : 8000;
    input[i] = static_cast<int16_t>(amplitude * std::sin(0.37 * static_cast<double>(i)));
  }
  EngineHarness h;
  h.card.SetSource(std::make_unique<RecordingSource>(input, false));
  h.Register(Client::DspControl);
  h.engine.Edit()->rxAgcOn = 1;
  h.engine.Edit()->txAgcOn = 1;
  ASSERT_TRUE(h.engine.InitEngine());
  for (int block = 0; block < kQuietBlocks; ++block) h.Step(kNewSamples);
  h.engine.Edit()->txMode = 1;
  for (int block = 0; block < 15; ++block) h.Step(kNewSamples);

  const auto played =
      AfterLeadingSilence(h.card.TakePlayback(), h.engine.PrequeueCount() * kNewSamples);
  ASSERT_GE(played.size(), (kQuietBlocks + 1) * kNewSamples);
  const auto loud = played.begin() + kQuietBlocks * kNewSamples;
  const int peak = std::abs(*std::ranges::max_element(
      loud, loud + kNewSamples, [](int16_t a, int16_t b) { return std::abs(a) < std::abs(b); }));
  EXPECT_LT(peak, 3000);  // a fresh average would pass it at about 8000
}

// Every block of the receive and transmit paths switched on, for a few
// hundred blocks: the step works on what the engine allocated at start.
TEST(ProcessStep, AllocatesNothingWithEveryBlockOn) {
  EngineHarness h;
  h.card.SetCollectPlayback(false);
  h.card.SetSource(std::make_unique<ToneSource>(700, 9000, 11024));
  h.Register(Client::DspControl);
  {
    auto locked = h.engine.Edit();
    EngineParameters& p = locked.Parameters();
    p.rxAgcOn = p.rxEqOn = p.autoNotchOn = p.lmsOn = p.squelchOn = 1;
    p.rejectAboveOn = p.rejectBelowOn = p.bandPass1On = p.bandPass2On = p.rejectBandOn = 1;
    p.rejectAboveBin = 600;
    p.rejectBelowBin = 20;
    p.bandPass1Lo = p.bandPass2Lo = 50;
    p.bandPass1Hi = p.bandPass2Hi = 500;
    p.rejectBandLo = 300;
    p.rejectBandHi = 310;
    p.lmsTaps = 75;
    p.txEqOn = p.txAgcOn = p.noiseGateOn = p.compressorOn = p.limiterOn = 1;
  }
  ASSERT_TRUE(h.engine.InitEngine());
  h.Step(kNewSamples);  // first block: lazily sized buffers in the card

  const long before = test_support::AllocationCount();
  for (int block = 0; block < 300; ++block) {
    if (block == 150) h.engine.Edit()->txMode = 1;
    h.Step(kNewSamples);
  }
  EXPECT_EQ(test_support::AllocationCount(), before);
}

}  // namespace
}  // namespace sonarch

namespace sonarch {
namespace {

// A digit held for a few blocks reaches the frame's status bar through the
// receive path.
TEST(ToneDecoding, DtmfDigitReachesTheFrame) {
  test_support::EngineHarness h;
  std::vector<int16_t> tone(8 * kNewSamples, 0);
  for (std::size_t i = 0; i < 5 * kNewSamples; ++i) {
    const double t = static_cast<double>(i) / 11024;
    tone[i] =
        static_cast<int16_t>(1000 * (std::sin(2 * M_PI * 697 * t) + std::sin(2 * M_PI * 1209 * t)));
  }
  h.card.SetSource(std::make_unique<RecordingSource>(tone, false));
  h.Register(Client::DspControl);
  h.Register(Client::MainFrame);
  h.engine.Edit()->dtmfDecodeOn = 1;
  ASSERT_TRUE(h.engine.InitEngine());
  for (int block = 0; block < 8; ++block) h.Step(kNewSamples);
  auto locked = h.engine.Edit();
  EXPECT_EQ(locked.DtmfLine(), " 1");
  EXPECT_TRUE(h.Log(Client::MainFrame).Has(kEventDecoderChanged, 0));
}

}  // namespace
}  // namespace sonarch

namespace sonarch {
namespace {

// A window that let go of its slot while the streams still run: the buffers
// it leaves go back to the card instead of being found again and again.
TEST(ProcessStep, WithoutAProcessingClientBuffersGoBack) {
  test_support::EngineHarness h;
  h.Register(Client::DspControl);
  ASSERT_TRUE(h.engine.InitEngine());
  h.clients.Clear(Client::DspControl);
  h.Step(kNewSamples);  // would never return if the buffer stayed done
  auto locked = h.engine.Edit();
  EXPECT_FALSE(locked.ProcessStep());
}

}  // namespace
}  // namespace sonarch
