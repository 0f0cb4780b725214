#include "platform/midi/sidetone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/audio/virtual_sound_card.h"

namespace sonarch {
namespace {

constexpr double kRate = Sidetone::kSampleRate;

class SidetoneTest : public ::testing::Test {
 protected:
  SidetoneTest() { card_.SetCollectPlayback(true); }

  void Open() { ASSERT_TRUE(sidetone_.Open(card_, {}).Ok()); }
  std::vector<int16_t> Play(std::size_t frames) {
    card_.Step(frames);
    return card_.TakePlayback();
  }

  VirtualSoundCard card_{VirtualSoundCard::Pacing::kStepped};
  Sidetone sidetone_;
};

std::size_t FirstSound(const std::vector<int16_t>& samples) {
  return static_cast<std::size_t>(std::ranges::find_if(samples, [](int16_t s) { return s != 0; }) -
                                  samples.begin());
}

// Frequency from the rising zero crossings between the first and the last.
double MeasuredPitch(const std::vector<int16_t>& samples) {
  std::vector<double> crossings;
  for (std::size_t i = 1; i < samples.size(); ++i) {
    if (samples[i - 1] < 0 && samples[i] >= 0) {
      const double fraction = -samples[i - 1] / static_cast<double>(samples[i] - samples[i - 1]);
      crossings.push_back(static_cast<double>(i - 1) + fraction);
    }
  }
  if (crossings.size() < 2) return 0.0;
  return kRate * static_cast<double>(crossings.size() - 1) / (crossings.back() - crossings.front());
}

// The largest magnitude within one period around each point: the envelope.
std::vector<double> Envelope(const std::vector<int16_t>& samples, std::size_t period) {
  std::vector<double> envelope(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const std::size_t from = i >= period / 2 ? i - period / 2 : 0;
    const std::size_t to = std::min(samples.size(), i + period / 2 + 1);
    int peak = 0;
    for (std::size_t j = from; j < to; ++j) peak = std::max(peak, std::abs(int{samples[j]}));
    envelope[i] = peak;
  }
  return envelope;
}

struct PitchCase {
  uint8_t note;
  double hz;
};

class SidetonePitch : public SidetoneTest, public ::testing::WithParamInterface<PitchCase> {};

TEST_P(SidetonePitch, PlaysTheNotesFrequency) {
  Open();
  sidetone_.NoteOn(GetParam().note, 127);
  const std::vector<int16_t> played = Play(44100);
  const std::size_t steady = FirstSound(played) + Sidetone::kRampSamples;
  const std::vector<int16_t> tone(played.begin() + static_cast<std::ptrdiff_t>(steady),
                                  played.end());
  // Over most of a second of crossings the estimate is good to far below 0.1 %.
  EXPECT_NEAR(MeasuredPitch(tone), GetParam().hz, GetParam().hz * 0.001);
  EXPECT_NEAR(NoteFrequency(GetParam().note), GetParam().hz, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Notes, SidetonePitch,
                         ::testing::Values(PitchCase{66, 369.99}, PitchCase{69, 440.0},
                                           PitchCase{79, 783.99}));

TEST_F(SidetoneTest, KeyingRampsUpAndDownAsARaisedCosine) {
  Open();
  sidetone_.NoteOn(79, 127);
  std::vector<int16_t> played = Play(4410);  // 100 ms
  sidetone_.NoteOff(79, 127);
  const std::vector<int16_t> tail = Play(4410);
  played.insert(played.end(), tail.begin(), tail.end());

  const std::size_t start = FirstSound(played);
  ASSERT_LT(start, played.size());
  const std::size_t period = 57;  // samples per cycle at 784 Hz
  const std::vector<double> envelope = Envelope(played, period);
  const double full = Sidetone::kFullScale;
  // The gain follows 0.5 - 0.5 cos(pi t / 5 ms): a quarter, half and three
  // quarters of the way the gain is 0.15, 0.5 and 0.85. The envelope reads
  // the peak within one period around the point, hence the tolerance.
  const auto at = [&](double fraction) {
    return envelope[start + static_cast<std::size_t>(fraction * Sidetone::kRampSamples)] / full;
  };
  EXPECT_NEAR(at(0.5), 0.5, 0.15);
  EXPECT_LT(at(0.1), 0.2);
  EXPECT_NEAR(envelope[start + 2 * Sidetone::kRampSamples] / full, 1.0, 0.01);

  // Keying up: a ramp of the same length, then true silence.
  const auto lastSound = static_cast<std::size_t>(
      played.rend() -
      std::ranges::find_if(played.rbegin(), played.rend(), [](int16_t s) { return s != 0; }));
  const std::size_t releaseStart = lastSound - Sidetone::kRampSamples;
  EXPECT_NEAR(envelope[releaseStart - period] / full, 1.0, 0.01);
  // Half a period before the end the gain is 0.04 and falling.
  EXPECT_LT(envelope[lastSound] / full, 0.06);
  EXPECT_TRUE(std::all_of(played.begin() + static_cast<std::ptrdiff_t>(lastSound), played.end(),
                          [](int16_t s) { return s == 0; }));
}

TEST_F(SidetoneTest, NoSoundBeforeANoteAndVelocityScalesIt) {
  Open();
  EXPECT_EQ(FirstSound(Play(2048)), 2048u);
  sidetone_.NoteOn(79, 64);
  const std::vector<int16_t> played = Play(8820);
  const int peak = std::abs(
      int{*std::ranges::max_element(played, {}, [](int16_t s) { return std::abs(int{s}); })});
  EXPECT_NEAR(peak, Sidetone::kFullScale * 64 / 127, 2);
}

TEST_F(SidetoneTest, ARefusedStreamIsReported) {
  card_.SetFormatFilter([](WaveDirection direction, const WaveFormat&) {
    return direction != WaveDirection::kPlayback;
  });
  EXPECT_EQ(sidetone_.Open(card_, {}).code, WaveResult::kBadFormat);

  const OpenedNoteOutput opened = OpenNoteOutput(false, card_, {});
  EXPECT_EQ(opened.output, nullptr);
  EXPECT_EQ(opened.status.code, WaveResult::kBadFormat);
}

TEST_F(SidetoneTest, WithoutTheSequencerTheSidetoneIsChosen) {
  const OpenedNoteOutput opened = OpenNoteOutput(false, card_, {});
  ASSERT_NE(opened.output, nullptr);
  opened.output->ProgramChange(4);
  opened.output->NoteOn(69, 127);
  EXPECT_LT(FirstSound(Play(4096)), 4096u);
}

}  // namespace
}  // namespace sonarch
