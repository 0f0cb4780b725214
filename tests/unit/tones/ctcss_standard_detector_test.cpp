#include "tones/ctcss_standard_detector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "tones/ctcss_detector.h"

namespace sonarch {
namespace {

constexpr double kAmplitude = 3000;  // the squelch tone's, on the 16-bit scale

// Speech-band audio above 300 Hz: a dozen partials, each swelling and fading
// a few times a second, at the rms of a sine of `amplitude`.
std::vector<float> SpeechBand(uint32_t rate, double seconds, double amplitude, uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> pitch(320, 3000);
  std::uniform_real_distribution<double> swell(2, 8);
  std::uniform_real_distribution<double> phase(0, 2 * std::numbers::pi);
  struct Partial {
    double hz, swellHz, phase;
  };
  std::vector<Partial> partials(12);
  for (Partial& p : partials) p = {pitch(random), swell(random), phase(random)};
  std::vector<float> out(static_cast<std::size_t>(seconds * rate));
  double sumSquares = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    double x = 0;
    for (const Partial& p : partials) {
      x += (1 + 0.8 * std::sin(2 * std::numbers::pi * p.swellHz * t)) *
           std::sin(2 * std::numbers::pi * p.hz * t + p.phase);
    }
    out[i] = static_cast<float>(x);
    sumSquares += x * x;
  }
  const double scale =
      amplitude / std::sqrt(2.0) / std::sqrt(sumSquares / static_cast<double>(out.size()));
  for (float& x : out) x = static_cast<float>(x * scale);
  return out;
}

// `before` s of silence (or speech), the tone for `length` s, `after` s more.
std::vector<float> Burst(uint32_t rate, double hz, bool speech, double before = 0.5,
                         double length = 1.0, double after = 0.6) {
  const double seconds = before + length + after;
  std::vector<float> out =
      speech ? SpeechBand(rate, seconds, kAmplitude, static_cast<uint32_t>(hz * 10))
             : std::vector<float>(static_cast<std::size_t>(seconds * rate));
  const auto start = static_cast<std::size_t>(before * rate);
  const auto end = static_cast<std::size_t>((before + length) * rate);
  for (std::size_t i = start; i < end; ++i) {
    out[i] += static_cast<float>(
        kAmplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate));
  }
  return out;
}

// What was reported and when, feeding 10 ms at a time.
struct Reports {
  std::vector<std::pair<double, uint8_t>> changes;  // seconds, tone (kNone = ended)
};
Reports Watch(uint32_t rate, const std::vector<float>& samples) {
  CtcssStandardDetector detector;
  detector.Reset(rate, CtcssDetector::kTones);
  Reports reports;
  uint8_t shown = CtcssStandardDetector::kNone;
  const std::size_t step = rate / 100;
  for (std::size_t at = 0; at < samples.size(); at += step) {
    const std::size_t n = std::min(step, samples.size() - at);
    const uint8_t tone = detector.Feed(std::span(samples).subspan(at, n));
    if (tone != shown) {
      reports.changes.emplace_back(static_cast<double>(at + n) / rate, tone);
      shown = tone;
    }
  }
  return reports;
}

struct Condition {
  const char* name;
  uint32_t rate;
  bool speech;
};

class CtcssStandardTones : public ::testing::TestWithParam<Condition> {};

// Every tone of the table, reported as itself (and nothing else) within a
// quarter of a second of its start, and no longer a quarter of a second
// after its end.
TEST_P(CtcssStandardTones, EachToneIsItselfWithinAQuarterSecond) {
  const Condition c = GetParam();
  for (std::size_t i = 0; i < CtcssDetector::kToneCount; ++i) {
    const double hz = CtcssDetector::kTones[i];
    SCOPED_TRACE(hz);
    const Reports r = Watch(c.rate, Burst(c.rate, hz, c.speech));
    ASSERT_EQ(r.changes.size(), 2u);
    EXPECT_EQ(r.changes[0].second, i);
    EXPECT_GT(r.changes[0].first, 0.5);
    EXPECT_LE(r.changes[0].first, 0.75);
    EXPECT_EQ(r.changes[1].second, CtcssStandardDetector::kNone);
    EXPECT_GT(r.changes[1].first, 1.5);
    EXPECT_LE(r.changes[1].first, 1.75);
  }
}

INSTANTIATE_TEST_SUITE_P(RatesAndAudio, CtcssStandardTones,
                         ::testing::Values(Condition{"Alone8000", 8000, false},
                                           Condition{"Alone11024", 11024, false},
                                           Condition{"Alone44100", 44100, false},
                                           Condition{"WithSpeech11024", 11024, true},
                                           Condition{"WithSpeech48000", 48000, true}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(CtcssStandard, SpeechAloneAndTonesBetweenTheTableGiveNoTone) {
  constexpr uint32_t kRate = 11024;
  EXPECT_TRUE(Watch(kRate, SpeechBand(kRate, 20, kAmplitude, 7)).changes.empty());
  // Halfway between neighbours, and off a lone tone by 2 %.
  for (const double hz : {161.0, 68.2, 241.8 * 1.02}) {
    SCOPED_TRACE(hz);
    EXPECT_TRUE(Watch(kRate, Burst(kRate, hz, false)).changes.empty());
  }
}

// Through the engine's blocks: the readout and the recording's tone flag.
TEST(CtcssStandard, DetectorOfTheStandardKindShowsTheTone) {
  constexpr uint32_t kRate = 11024;
  std::vector<float> samples(kHistory, 0.0f);
  const std::vector<float> burst = Burst(kRate, 162.2, true, 0.5, 2.0, 1.0);
  samples.insert(samples.end(), burst.begin(), burst.end());
  CtcssDetector detector;
  detector.SetKind(DetectorKind::kStandard);
  detector.InitCtcss(kRate);
  const std::array<uint32_t, kBins> noLevels{};
  std::vector<std::string> shown;
  for (std::size_t at = 0; at + kBlockSize <= samples.size(); at += kNewSamples) {
    if (detector.DetectCtcss(noLevels,
                             std::span<const float, kBlockSize>(samples.data() + at, kBlockSize),
                             true, 162.2f)) {
      shown.emplace_back(detector.Text());
      EXPECT_EQ(detector.SelectedTonePresent(), !detector.Text().empty());
    }
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"162.20 Hz", ""}));
}

}  // namespace
}  // namespace sonarch
