// The processing step in every mode, with the events it posts, allocates
// nothing once the first block has sized what is sized lazily.

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "engine/audio_engine.h"
#include "engine/cw_receiver.h"
#include "support/allocation_counter.h"
#include "support/engine_harness.h"
#include "tones/morse_decoder.h"

namespace sonarch {
namespace {

using test_support::EngineHarness;

// Counts what is posted to it and keeps nothing, as a window's queue would.
class CountingTarget final : public EventTarget {
 public:
  void PostEvent(int, uint8_t) override { posted.fetch_add(1); }
  std::atomic<int> posted{0};
};

// The CW window's decoder behind the engine's CW feed.
class DecoderFeed final : public CwReceiver, private CwSideEffects {
 public:
  DecoderFeed() { decoder_.FullReset(); }
  void Tick(std::span<const float, kCwProfileColumns> profile, uint16_t height) override {
    decoder_.Tick(profile, height, false);
  }

 private:
  void NoteOn() override {}
  void NoteOff() override {}
  void SendStateChanged() override {}

  static constexpr std::array<MorseEntry, 4> kCode = {
      {{" ", ""}, {"E", "."}, {"T", "-"}, {"A", ".-"}}};
  MorseTables tables_{kCode};
  SendBuffer sendBuffer_;
  MorseDecoder decoder_{tables_, sendBuffer_, *this};
};

// `seconds` of a tone at `hz`, keyed on and off by `keyed(t)`.
std::vector<int16_t> Keyed(double hz, double rate, double seconds,
                           const std::function<bool(double)>& keyed) {
  std::vector<int16_t> samples(static_cast<std::size_t>(seconds * rate));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    samples[i] =
        keyed(t) ? static_cast<int16_t>(8000 * std::sin(2 * std::numbers::pi * hz * t)) : 0;
  }
  return samples;
}

// The DTMF digit 1 for half a second, then silence for half a second.
std::vector<int16_t> DtmfBursts(double rate) {
  std::vector<int16_t> samples(static_cast<std::size_t>(rate));
  for (std::size_t i = 0; i < samples.size() / 2; ++i) {
    const double t = static_cast<double>(i) / rate;
    samples[i] = static_cast<int16_t>(6000 * (std::sin(2 * std::numbers::pi * 697 * t) +
                                              std::sin(2 * std::numbers::pi * 1209 * t)));
  }
  return samples;
}

struct ModeCase {
  std::string name;
  std::function<void(EngineHarness&, CountingTarget&, DecoderFeed&)> setUp;
  std::size_t frames;  // per step
};

class StepAllocation : public testing::TestWithParam<ModeCase> {};

TEST_P(StepAllocation, AllocatesNothingAndPostsItsEvents) {
  const ModeCase& c = GetParam();
  const auto folder = std::filesystem::temp_directory_path() /
                      ("step-allocation-" + std::to_string(::getpid()) + "-" + c.name);
  std::filesystem::create_directories(folder);
  {
    EngineHarness h;
    h.card.SetCollectPlayback(false);
    h.engine.Edit().Settings().recordWaveOutputFile = (folder / "recording.wav").string();
    CountingTarget target;
    DecoderFeed feed;
    c.setUp(h, target, feed);
    h.Step(c.frames);  // first block: lazily sized buffers in the card

    const long before = test_support::AllocationCount();
    const int postedBefore = target.posted.load();
    for (int block = 0; block < 100; ++block) h.Step(c.frames);
    {
      // Then the thread stalls and the ring fills: the step declares an
      // overrun, suspends the streams and tells the window.
      auto locked = h.engine.Edit();
      for (int i = 0; i <= h.engine.OverrunThreshold(); ++i) h.card.Step(c.frames);
    }
    h.Drain();
    EXPECT_EQ(test_support::AllocationCount(), before);
    EXPECT_GT(target.posted.load(), postedBefore) << "the step posted nothing";
    h.engine.SetCwReceiver(nullptr);
  }
  std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, StepAllocation,
    testing::Values(
        // W: the wizard's automatic level search, far from its target so it
        // keeps moving the mixer's input volume.
        ModeCase{"WizardLevel",
                 [](EngineHarness& h, CountingTarget& target, DecoderFeed&) {
                   h.card.SetSource(std::make_unique<ToneSource>(538.28125, 200, 11024));
                   h.clients.Fill(Client::WizardLevel, &target);
                   h.engine.SetAutoLevel(true);
                   h.engine.Edit()->inputVolume = 1000;
                   ASSERT_TRUE(h.engine.InitEngine());
                 },
                 kBlockSize},
        // C: keyed Morse from the card's rate to the analysis rate, through
        // the pre-filter, the profiles and the decoder; this mode posts only
        // the overrun.
        ModeCase{"Cw",
                 [](EngineHarness& h, CountingTarget& target, DecoderFeed& feed) {
                   h.card.SetSource(std::make_unique<RecordingSource>(
                       Keyed(800, 11024, 3.0, [](double at) { return std::fmod(at, 0.24) < 0.06; }),
                       true));
                   h.clients.Fill(Client::CwControl, &target);
                   h.engine.SetCwReceiver(&feed);
                   ASSERT_TRUE(h.engine.InitEngine());
                 },
                 kBlockSize},
        // D: the whole receive chain with both decoders reporting to the frame.
        ModeCase{"Dsp",
                 [](EngineHarness& h, CountingTarget& target, DecoderFeed&) {
                   h.card.SetSource(std::make_unique<RecordingSource>(DtmfBursts(11024), true));
                   h.clients.Fill(Client::DspControl, &target);
                   h.clients.Fill(Client::MainFrame, &target);
                   {
                     auto locked = h.engine.Edit();
                     EngineParameters& p = locked.Parameters();
                     p.rxAgcOn = p.rxEqOn = p.autoNotchOn = p.lmsOn = p.squelchOn = 1;
                     p.rejectAboveOn = p.rejectBelowOn = 1;
                     p.rejectAboveBin = 600;
                     p.rejectBelowBin = 20;
                     p.lmsTaps = 75;
                     p.dtmfDecodeOn = p.ctcssDecodeOn = 1;
                   }
                   ASSERT_TRUE(h.engine.InitEngine());
                 },
                 kNewSamples},
        // R: a timed, squelched recording written to its file, with the level
        // sent to the recording window.
        ModeCase{"Recorder",
                 [](EngineHarness& h, CountingTarget& target, DecoderFeed&) {
                   h.card.SetSource(std::make_unique<ToneSource>(700, 9000, 11024));
                   h.clients.Fill(Client::Recorder, &target);
                   {
                     auto locked = h.engine.Edit();
                     EngineParameters& p = locked.Parameters();
                     p.squelchOn = 1;
                     p.squelchCut = 1;
                     p.dtmfDecodeOn = p.ctcssDecodeOn = 0;
                     locked.Settings().recordStartTime = 1;
                   }
                   h.engine.SetTimedRecording(true);
                   h.engine.SetTimeOfDay(100);
                   ASSERT_TRUE(h.engine.InitEngine());
                   h.engine.StartRecording();
                 },
                 kBlockSize}),
    [](const auto& row) { return row.param.name; });

}  // namespace
}  // namespace sonarch
