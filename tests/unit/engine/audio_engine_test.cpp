#include "engine/audio_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "engine/engine_events.h"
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
  EXPECT_TRUE(std::equal(input.begin(), input.end(), played.begin()));
}

TEST(AudioEngine, EightBitCaptureIsScaledToTheSixteenBitRange) {
  EngineHarness h;
  h.engine.Settings().record16 = 0;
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
  EXPECT_EQ(played[1], -32768);
  EXPECT_EQ(played[2], 32512);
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
  h.engine.Parameters().txMode = c.txMode;
  ASSERT_TRUE(h.engine.InitEngine());
  const std::size_t blockFrames = h.engine.CaptureBufferBytes() / 2;
  {
    // Hold the engine so the buffers pile up: one more than the threshold.
    auto lock = h.engine.Lock();
    for (int i = 0; i <= h.engine.OverrunThreshold(); ++i) h.card.Step(blockFrames);
  }
  h.Drain();
  EXPECT_NE(h.engine.Parameters().suspendState, 0);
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
  h.engine.Parameters().recordOn = 1;
  ASSERT_TRUE(h.engine.InitEngine());
  {
    auto lock = h.engine.Lock();
    for (int i = 0; i <= h.engine.OverrunThreshold(); ++i) h.card.Step(kBlockSize);
  }
  h.Drain();
  EXPECT_EQ(h.engine.Parameters().suspendState, 2);
  EXPECT_EQ(h.engine.Parameters().recordOn, 0);
}

TEST(AudioEngine, ProcessStepWithNothingCompletedChangesNothing) {
  EngineHarness h;
  h.Register(Client::DspControl);
  ASSERT_TRUE(h.engine.InitEngine());
  auto lock = h.engine.Lock();
  EXPECT_FALSE(h.engine.ProcessStep());
}

TEST(AudioEngine, SuspendWithoutClientOnlyStoresTheState) {
  EngineHarness h;
  h.engine.SetSuspend(1);
  EXPECT_EQ(h.engine.Parameters().suspendState, 1);
  EXPECT_EQ(h.card.OpenStreamCount(), 0);
}

TEST(AudioEngine, SuspendAndResumeRestartsTheStream) {
  EngineHarness h;
  const auto input = RandomSamples(30 * kNewSamples);
  h.card.SetSource(std::make_unique<RecordingSource>(input, false));
  h.Register(Client::DspControl);
  ASSERT_TRUE(h.engine.InitEngine());
  h.engine.SetSuspend(1);
  h.Step(kNewSamples);  // suspended: nothing captured, nothing played
  EXPECT_EQ(h.engine.Parameters().suspendState, 1);
  h.card.TakePlayback();
  h.engine.SetSuspend(0);
  EXPECT_EQ(h.engine.Parameters().suspendState, 0);
  EXPECT_EQ(h.engine.Parameters().lmsReset, 1);
  EXPECT_EQ(h.engine.Parameters().adaptiveReset, 1);
  for (int block = 0; block < 12; ++block) h.Step(kNewSamples);
  const auto played = AfterLeadingSilence(h.card.TakePlayback(), 9 * kNewSamples);
  ASSERT_FALSE(played.empty());
  // The card kept hearing its input while suspended; capture resumes after that block.
  EXPECT_EQ(played[0], input[kNewSamples]);
}

TEST(AudioEngine, RestartOnlyAfterAStop) {
  EngineHarness h;
  h.Register(Client::DspControl);
  ASSERT_TRUE(h.engine.InitEngine());
  EXPECT_FALSE(h.engine.StartStreams(0));  // nothing was stopped
  EXPECT_EQ(h.card.OpenStreamCount(), 2);
  EXPECT_TRUE(h.engine.StartStreams(1));
  EXPECT_EQ(h.card.OpenStreamCount(), 0);
  EXPECT_EQ(h.engine.Parameters().restarting, 1);
  EXPECT_TRUE(h.engine.StartStreams(0));
  EXPECT_EQ(h.card.OpenStreamCount(), 2);
  EXPECT_EQ(h.engine.Parameters().restarting, 0);
}

TEST(AudioEngine, StartStreamsWithoutStreamClientDoesNothing) {
  EngineHarness h;
  h.Register(Client::DtmfSend);
  EXPECT_FALSE(h.engine.InitEngine());
  EXPECT_EQ(h.card.OpenStreamCount(), 0);
}

TEST(AudioEngine, CwModeOpensTheCaptureAt44100AndPlaysNothing) {
  EngineHarness h;
  uint32_t openedRate = 0;
  h.card.SetFormatFilter([&](WaveDirection, const WaveFormat& f) {
    openedRate = f.sampleRate;
    return true;
  });
  h.Register(Client::CwControl);
  ASSERT_TRUE(h.engine.InitEngine());
  EXPECT_EQ(openedRate, 44100u);
  EXPECT_EQ(h.card.OpenStreamCount(), 1);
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
  h.engine.Settings().sampleRate = 8005;
  EXPECT_EQ(h.engine.ProbeSampleRate(-1), 8000u);
  EXPECT_EQ(h.engine.Settings().sampleRate, 8000u);
  EXPECT_EQ(h.engine.Settings().record16, 0);
  EXPECT_EQ(h.engine.Settings().recordEvent, 0);
  EXPECT_EQ(h.card.OpenStreamCount(), 0);
}

TEST(RateProbe, TestOnlyReportsWhetherTheRateWorks) {
  EngineHarness h;
  h.card.SetFormatFilter([](WaveDirection, const WaveFormat& f) { return f.sampleRate == 11024; });
  h.engine.Settings().sampleRate = 11024;
  EXPECT_EQ(h.engine.ProbeSampleRate(2), 1u);
  EXPECT_EQ(h.engine.Settings().record16, 1);
  EXPECT_EQ(h.engine.Settings().recordEvent, 1);
  h.engine.Settings().sampleRate = 11025;
  EXPECT_EQ(h.engine.ProbeSampleRate(2), 0u);
}

TEST(RateProbe, WithADeviceOpenOpensNothing) {
  EngineHarness h;
  h.Register(Client::DspControl);
  ASSERT_TRUE(h.engine.InitEngine());
  EXPECT_EQ(h.engine.ProbeSampleRate(2), 1u);
  EXPECT_EQ(h.engine.ProbeSampleRate(1), 11024u);
  EXPECT_EQ(h.card.OpenStreamCount(), 2);
}

TEST(RateProbe, NoRateAtAllIsAnError) {
  EngineHarness h;
  h.card.SetFormatFilter([](WaveDirection, const WaveFormat&) { return false; });
  h.engine.Settings().sampleRate = 47990;
  EXPECT_EQ(h.engine.ProbeSampleRate(1), 0u);
  EXPECT_EQ(h.engine.Error().Get().kind, ErrorKind::kDeviceOpen);
  EXPECT_EQ(h.engine.Error().Get().text, "Sound card drivers cannot support selected sample rate");
}

}  // namespace
}  // namespace sonarch
