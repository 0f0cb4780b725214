// The live path's delay from capture to playback, measured with a click on
// the virtual sound card.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio_engine.h"
#include "support/engine_harness.h"

namespace sonarch {
namespace {

struct LatencyCase {
  uint32_t rate;
  float bufferTime;
  bool filtering;  // reject below 300 Hz and above 3000 Hz
  int expectedMs;  // the queue's delay, plus the filters' own
};

std::string Name(const testing::TestParamInfo<LatencyCase>& row) {
  return std::to_string(row.param.rate) + "Hz" +
         std::to_string(static_cast<int>(row.param.bufferTime * 100)) + "cs" +
         (row.param.filtering ? "Filtered" : "Plain");
}

class LiveLatency : public testing::TestWithParam<LatencyCase> {};

TEST_P(LiveLatency, ClickIsHeardAfterTheQueuedBuffers) {
  const LatencyCase& c = GetParam();
  constexpr std::size_t kClickAt = 3 * kNewSamples + 500;
  std::vector<int16_t> input(40 * kNewSamples, 0);
  input[kClickAt] = 20000;
  test_support::EngineHarness h;
  h.card.SetSource(std::make_unique<RecordingSource>(input, false));
  h.Register(Client::DspControl);
  {
    auto locked = h.engine.Edit();
    locked.Settings().sampleRate = c.rate;
    locked.Settings().bufferTime = c.bufferTime;
  }
  if (c.filtering) {
    auto locked = h.engine.Edit();
    EngineParameters& p = locked.Parameters();
    p.rejectBelowOn = p.rejectAboveOn = 1;
    p.rejectBelowBin = static_cast<uint16_t>(FrequencyToBin(300, c.rate));
    p.rejectAboveBin = static_cast<uint16_t>(FrequencyToBin(3000, c.rate));
  }
  ASSERT_TRUE(h.engine.InitEngine());
  for (std::size_t done = 0; done < input.size(); done += kNewSamples) h.Step(kNewSamples);

  const std::vector<int16_t> played = h.card.TakePlayback();
  const auto loudest = std::ranges::max_element(
      played, [](int16_t a, int16_t b) { return std::abs(a) < std::abs(b); });
  ASSERT_GT(std::abs(*loudest), 1000);
  const auto delay = static_cast<double>(loudest - played.begin()) - kClickAt;
  EXPECT_NEAR(delay * 1000.0 / c.rate, c.expectedMs, 1.0);
  // What the operator is told is the queue's part.
  if (!c.filtering) {
    EXPECT_EQ(PlaybackLatencyMs(c.rate, c.bufferTime), c.expectedMs);
  }
}

// 1759 samples a buffer; at 11024 Hz that is 159.6 ms, at 48000 Hz 36.6 ms.
INSTANTIATE_TEST_SUITE_P(
    BufferTimes, LiveLatency,
    testing::Values(LatencyCase{11024, 1.5f, false, 1436},  // 9 buffers
                    LatencyCase{11024, 0.25f, false, 479},  // 3 buffers
                    LatencyCase{11024, 0.0f, false, 319},   // 2 buffers
                    LatencyCase{11024, 2.5f, false, 2234},  // 14 buffers
                    LatencyCase{48000, 1.5f, false, 1026},  // 28 buffers, the most there are
                    LatencyCase{48000, 0.25f, false, 257},  // 7 buffers
                    LatencyCase{48000, 0.0f, false, 73},    // 2 buffers
                    LatencyCase{11024, 1.5f, true, 1449},   // the fixed response's own 144 samples
                    LatencyCase{11024, 0.0f, true, 332}),
    Name);

}  // namespace
}  // namespace sonarch
