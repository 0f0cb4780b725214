#include "ui/displays/display_snapshot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "support/engine_harness.h"

namespace sonarch {
namespace {

// Noise that differs in every block, so a copy that mixed two blocks would
// not agree with itself.
std::vector<int16_t> Noise(std::size_t count) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> level(-6000, 6000);
  std::vector<int16_t> samples(count);
  for (int16_t& s : samples) s = static_cast<int16_t>(level(random));
  return samples;
}

// With every receive stage off the step plays its input unchanged and
// analyses it, so in a whole snapshot the output equals the input and the
// bins are the input's spectrum. The card runs on another thread while the
// displays' copies are taken, as the frame's idle callback takes them.
TEST(DisplaySnapshot, TakenWhileTheStepRunsIsOneBlock) {
  test_support::EngineHarness h;
  h.card.SetCollectPlayback(false);
  h.card.SetSource(std::make_unique<RecordingSource>(Noise(400 * kNewSamples), true));
  h.Register(Client::DspControl);
  h.engine.Edit().Settings().sampleRate = 11025;
  ASSERT_TRUE(h.engine.InitEngine());

  // The block limiter may scale a block by a hair; another block's noise
  // would differ by thousands.
  constexpr float kLimiterTolerance = 1e-3f;
  std::atomic<bool> done{false};
  std::jthread card([&] {
    for (int block = 0; block < 300 && !done; ++block) h.Step(kNewSamples);
    done = true;
  });
  // An assertion that returns early still stops the card before the harness goes.
  struct StopCard {
    std::atomic<bool>& done;
    ~StopCard() { done = true; }
  } stop{done};
  DisplaySnapshot snapshot(false);
  Transforms transforms;
  std::array<float, kBlockSize> re{};
  std::array<float, kBlockSize> im{};
  std::array<uint32_t, kBins> bins{};
  int checked = 0;
  while (!done) {
    snapshot.Take(h.engine);
    re = snapshot.Input();
    im.fill(0.0f);
    transforms.AnalyzeNormalized(re.data(), im.data(), kBlockSize);
    Transforms::MeasureBins(re.data(), im.data(), kBlockSize, bins.data());
    for (int i = 0; i < kBlockSize; ++i) {
      const float in = snapshot.Input()[i];
      ASSERT_NEAR(snapshot.Output()[i], in, kLimiterTolerance * std::fabs(in) + 0.5f)
          << "snapshot " << checked << ", sample " << i;
    }
    ASSERT_EQ(snapshot.BinLevel(), bins) << "snapshot " << checked;
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace sonarch
