/*
 * Tests the standard-kind DTMF detector on synthetic audio. DtmfStream builds keyed digit pairs,
 * pauses and other tones, then adds seeded Gaussian noise. The samples go either straight to
 * DtmfStandardDetector in kNewSamples pieces (Detect) or through DtmfDetector's overlapping
 * kBlockSize blocks. Parameterized suites cover all sixteen digits at three rates and the
 * frequency and twist limits. Other tests cover repeated digits, short bursts, non-digit tones,
 * and the absence of heap allocation per block.
 */
#include "tones/dtmf_standard_detector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "support/allocation_counter.h"
#include "tones/ctcss_detector.h"
#include "tones/dtmf_detector.h"
#include "tones/dtmf_tones.h"

namespace sonarch {
namespace {

// A stream of keyed DTMF digits with white noise, on the 16-bit scale.
class DtmfStream {
 public:
  explicit DtmfStream(uint32_t rate, uint32_t seed = 1) : rate_(rate), random_(seed) {}

  // Each tone of the pair at `amplitude`; the high one `twistDb` louder;
  // both `offset` (a fraction) and `offsetHz` off their frequency.
  DtmfStream& Digit(char digit, double ms, double amplitude = 4000, double twistDb = 0,
                    double offset = 0, double offsetHz = 0) {
    // The digit's position in kDtmfDigits is read as four rows of four: index / 4 picks the
    // low-group tone and index % 4 the high-group tone.
    const std::size_t index = kDtmfDigits.find(digit);
    // The fractional offset is applied before the absolute one: a 1000 Hz tone with offset 0.015
    // and offsetHz 2 becomes 1000 * 1.015 + 2 = 1017 Hz.
    const double low = kDtmfLowGroup[index / 4] * (1 + offset) + offsetHz;
    const double high = kDtmfHighGroup[index % 4] * (1 + offset) + offsetHz;
    // Decibels become an amplitude ratio via 10^(dB/20). At +6 dB the 4000 becomes about 7981; at
    // -10 dB it becomes about 1265.
    const double highAmplitude = amplitude * std::pow(10.0, twistDb / 20);
    return Tones({{low, amplitude}, {high, highAmplitude}}, ms);
  }
  DtmfStream& Pause(double ms) { return Tones({}, ms); }
  DtmfStream& Tones(std::initializer_list<std::pair<double, double>> tones, double ms) {
    // The sample count is truncated: 40 ms at 11024 Hz is 440.96, so 440 samples.
    const auto n = static_cast<std::size_t>(ms * rate_ / 1000.0);
    for (std::size_t i = 0; i < n; ++i) {
      double x = 0;
      // Time comes from the samples already stored, so each segment continues the stream's clock
      // rather than restarting at zero.
      const double t = static_cast<double>(samples_.size()) / rate_;
      for (const auto& [hz, amplitude] : tones)
        x += amplitude * std::sin(2 * std::numbers::pi * hz * t);
      samples_.push_back(static_cast<float>(x));
    }
    return *this;
  }
  // White noise over the whole band, `snrDb` below a digit of `amplitude`.
  DtmfStream& Noise(double snrDb, double amplitude = 4000) {
    // The standard deviation is the amplitude lowered by snrDb: at 10 dB below 4000 it is about
    // 1265. Only samples already present get noise, so this call must come after all segments.
    std::normal_distribution<double> noise(0.0, amplitude * std::pow(10.0, -snrDb / 20));
    for (float& x : samples_) x += static_cast<float>(noise(random_));
    return *this;
  }
  [[nodiscard]] const std::vector<float>& Samples() const { return samples_; }

 private:
  uint32_t rate_;
  // A fixed seed makes the noise, and so each test's outcome, repeatable.
  std::mt19937 random_;
  std::vector<float> samples_;
};

std::string Detect(uint32_t rate, const std::vector<float>& samples) {
  DtmfStandardDetector detector;
  detector.Reset(rate);
  std::string digits;
  // In pieces of an engine block's new samples.
  for (std::size_t at = 0; at < samples.size(); at += kNewSamples) {
    // The last piece is shorter when the stream is not a whole number of pieces.
    const std::size_t n = std::min<std::size_t>(kNewSamples, samples.size() - at);
    const DtmfDigits found = detector.Feed(std::span(samples).subspan(at, n));
    // Only the first `count` entries of found.digits are valid.
    digits.append(found.digits.data(), found.count);
  }
  return digits;
}

constexpr std::string_view kAll = "123A456B789C*0#D";

class StandardAtRate : public ::testing::TestWithParam<uint32_t> {};

TEST_P(StandardAtRate, ReadsSixteenDigitsOf40MsAt10DbSnr) {
  const uint32_t rate = GetParam();
  // Three seeds ensure that a pass does not rest on one noise pattern.
  for (const uint32_t seed : {1u, 2u, 3u}) {
    DtmfStream stream(rate, seed);
    stream.Pause(50);
    for (const char digit : kAll) stream.Digit(digit, 40).Pause(40);
    // The noise goes on last so that it covers the pauses as well as the digits.
    stream.Pause(100).Noise(10);
    EXPECT_EQ(Detect(rate, stream.Samples()), kAll) << "seed " << seed;
  }
}

// Through the engine's blocks, which open with the previous block's end.
TEST_P(StandardAtRate, DetectorOfTheStandardKindFillsTheDigitLine) {
  const uint32_t rate = GetParam();
  DtmfStream stream(rate);
  stream.Pause(200);
  for (const char digit : std::string_view("0123")) stream.Digit(digit, 40).Pause(40);
  stream.Digit('3', 60).Pause(800);
  // kHistory leading zeros stand in for the earlier block's end, so the first block starts full.
  std::vector<float> samples(kHistory, 0.0f);
  samples.insert(samples.end(), stream.Samples().begin(), stream.Samples().end());

  DtmfDetector detector;
  detector.SetKind(DetectorKind::kStandard);
  detector.InitDtmf(rate);
  // Blocks advance by kNewSamples, so they overlap. Trailing samples too few for a whole block are
  // never fed.
  for (std::size_t at = 0; at + kBlockSize <= samples.size(); at += kNewSamples) {
    (void)detector.DetectDtmf(std::span<const float, kBlockSize>(samples.data() + at, kBlockSize),
                              {});
  }
  // The second '3' follows a 40 ms pause, so it counts as a new digit.
  EXPECT_EQ(detector.Line(), " 01233");
}

INSTANTIATE_TEST_SUITE_P(Rates, StandardAtRate, ::testing::Values(8000u, 11024u, 44100u));

struct Acceptance {
  const char* name;
  double offset;  // fraction of each tone's frequency
  double offsetHz;
  double twistDb;  // high group against low
  // Whether a digit '5' is expected at all.
  bool digit;
};

class StandardAcceptance : public ::testing::TestWithParam<Acceptance> {};

// Frequency: within 1.5 % + 2 Hz accepted, 3.5 % off rejected. Twist: the
// high tone up to 8 dB weaker or 4 dB louder.
TEST_P(StandardAcceptance, DigitFiveOfHalfASecond) {
  const Acceptance c = GetParam();
  for (const uint32_t rate : {8000u, 44100u}) {
    DtmfStream stream(rate);
    // The noise is 30 dB down, low enough that only the offset or twist decides the outcome.
    stream.Pause(50).Digit('5', 500, 4000, c.twistDb, c.offset, c.offsetHz).Pause(100).Noise(30);
    EXPECT_EQ(Detect(rate, stream.Samples()), c.digit ? "5" : "") << rate;
  }
}

// The lambda makes each row's name the test-name suffix.
INSTANTIATE_TEST_SUITE_P(Limits, StandardAcceptance,
                         ::testing::Values(Acceptance{"OnFrequency", 0, 0, 0, true},
                                           Acceptance{"HighBy1_5PercentAnd2Hz", 0.015, 2, 0, true},
                                           Acceptance{"LowBy1_5PercentAnd2Hz", -0.015, -2, 0, true},
                                           Acceptance{"HighBy3_5Percent", 0.035, 0, 0, false},
                                           Acceptance{"LowBy3_5Percent", -0.035, 0, 0, false},
                                           Acceptance{"HighGroup7DbWeaker", 0, 0, -7, true},
                                           Acceptance{"HighGroup10DbWeaker", 0, 0, -10, false},
                                           Acceptance{"HighGroup3DbLouder", 0, 0, 3, true},
                                           Acceptance{"HighGroup6DbLouder", 0, 0, 6, false}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(DtmfStandard, RepeatedDigitNeedsItsPauseAndShortBurstsAreNoDigits) {
  constexpr uint32_t kRate = 8000;
  DtmfStream stream(kRate);
  // Two 7s separated by a 40 ms pause read as two digits. The 15 ms bursts of 8 and 9 that follow
  // must give nothing.
  stream.Pause(50).Digit('7', 40).Pause(40).Digit('7', 40).Pause(40);
  stream.Digit('8', 15).Pause(40).Digit('9', 15).Pause(100).Noise(30);
  EXPECT_EQ(Detect(kRate, stream.Samples()), "77");
}

TEST(DtmfStandard, TwoLowTonesAreNoDigit) {
  constexpr uint32_t kRate = 8000;
  DtmfStream stream(kRate);
  // Two tones from the low group plus one from the high group, so the pairing is ambiguous.
  stream.Pause(50).Tones({{697, 4000}, {770, 4000}, {1209, 4000}}, 300).Pause(50).Noise(30);
  EXPECT_EQ(Detect(kRate, stream.Samples()), "");
}

// Ten minutes of tones at random (one to three at a time, of random pitch,
// length and level, never a low-group and a high-group tone together) in
// noise: not one digit.
TEST(DtmfStandard, NoDigitFromTenMinutesOfOtherTones) {
  constexpr uint32_t kRate = 8000;
  std::mt19937 random(11);
  std::uniform_real_distribution<double> pitch(200, 3500);
  std::uniform_real_distribution<double> length(20, 400);
  std::uniform_real_distribution<double> level(300, 8000);
  std::uniform_int_distribution<int> count(1, 3);
  // A pitch counts as near a group when it lies within 5 % of any of that group's frequencies.
  const auto near = [](double hz, const auto& group) {
    for (const float f : group) {
      if (std::fabs(hz - f) < 0.05 * f) return true;
    }
    return false;
  };
  DtmfStream stream(kRate, 5);
  // 600 seconds at 8000 Hz is 4,800,000 samples.
  while (stream.Samples().size() < 600u * kRate) {
    std::vector<std::pair<double, double>> tones;
    bool low = false;
    bool high = false;
    for (int i = count(random); i > 0; --i) {
      const double hz = pitch(random);
      const bool isLow = near(hz, kDtmfLowGroup);
      const bool isHigh = near(hz, kDtmfHighGroup);
      // A tone that would pair with one of the other group is skipped. This can leave fewer tones,
      // or none, in which case the segment is a pause.
      if ((isLow && high) || (isHigh && low)) continue;
      low |= isLow;
      high |= isHigh;
      tones.emplace_back(hz, level(random));
    }
    const double ms = length(random);
    // Tones takes an initializer_list, which cannot be built from a runtime-sized vector, hence
    // one case per size.
    switch (tones.size()) {
      case 0:
        stream.Pause(ms);
        break;
      case 1:
        stream.Tones({tones[0]}, ms);
        break;
      case 2:
        stream.Tones({tones[0], tones[1]}, ms);
        break;
      default:
        stream.Tones({tones[0], tones[1], tones[2]}, ms);
        break;
    }
  }
  stream.Noise(10);
  EXPECT_EQ(Detect(kRate, stream.Samples()), "");
}

// Both standard detectors run inside the processing step.
TEST(ToneDetectors, StandardKindsAllocateNothingPerBlock) {
  constexpr uint32_t kRate = 11024;
  DtmfStream stream(kRate);
  stream.Pause(50).Digit('5', 300).Pause(100).Noise(20);
  std::vector<float> samples = stream.Samples();
  // The stream is cut or zero-padded to exactly four blocks.
  samples.resize(kBlockSize * 4);
  DtmfDetector dtmf;
  dtmf.SetKind(DetectorKind::kStandard);
  dtmf.InitDtmf(kRate);
  CtcssDetector ctcss;
  ctcss.SetKind(DetectorKind::kStandard);
  ctcss.InitCtcss(kRate);
  // All-zero levels, since only the allocation behaviour matters here.
  const std::array<uint32_t, kBins> levels{};
  // The count is taken after construction and the Init calls, so only allocations made while
  // processing blocks are counted.
  const long before = test_support::AllocationCount();
  for (std::size_t at = 0; at + kBlockSize <= samples.size(); at += kNewSamples) {
    const std::span<const float, kBlockSize> block(samples.data() + at, kBlockSize);
    (void)dtmf.DetectDtmf(block, {});
    (void)ctcss.DetectCtcss(levels, block, false, 0.0f);
  }
  EXPECT_EQ(test_support::AllocationCount(), before);
  // This confirms the digit was still detected while allocations were being counted.
  EXPECT_EQ(dtmf.Line(), " 5");
}

}  // namespace
}  // namespace sonarch
