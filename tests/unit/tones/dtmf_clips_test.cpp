#include "tones/dtmf_clips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "tones/dtmf_standard_detector.h"
#include "tones/dtmf_tones.h"

namespace sonarch {
namespace {

// The rate the engine samples at unless the operator changed it.
constexpr uint32_t kEngineRate = 11024;

// The header every clip starts with: RIFF of 2651 bytes, a 16-byte PCM
// format record (mono, 11025 Hz, 11025 bytes/s, 1-byte frames, 8 bits) and
// 2615 bytes of data.
constexpr std::array<uint8_t, kDtmfClipHeaderBytes> kHeader = {
    'R', 'I', 'F', 'F', 0x5B, 0x0A, 0x00, 0x00, 'W', 'A',  'V',  'E',  'f',  'm',  't',
    ' ', 16,  0,   0,   0,    1,    0,    1,    0,   0x11, 0x2B, 0x00, 0x00, 0x11, 0x2B,
    0,   0,   1,   0,   8,    0,    'd',  'a',  't', 'a',  0x37, 0x0A, 0x00, 0x00};

std::vector<float> PlayedSamples(std::span<const uint8_t> clip) {
  std::vector<float> samples;
  for (std::size_t i = kDtmfClipHeaderBytes; i < clip.size(); ++i)
    samples.push_back(static_cast<float>((clip[i] - 128) * 256));
  return samples;
}

// A plain Goertzel over the tone part: the strongest frequency of each group
// names the digit, when both stand 20 dB above the rest of their group.
char GoertzelDigit(const std::vector<float>& samples, uint32_t rate) {
  const auto power = [&](double hz) {
    const double c = 2.0 * std::cos(2.0 * std::numbers::pi * hz / rate);
    double s1 = 0.0;
    double s2 = 0.0;
    for (std::size_t n = kDtmfClipSilence; n < samples.size(); ++n) {
      const double s = samples[n] + c * s1 - s2;
      s2 = s1;
      s1 = s;
    }
    return s1 * s1 + s2 * s2 - c * s1 * s2;
  };
  const auto strongest = [&](const std::array<float, 4>& group) {
    std::array<double, 4> p{};
    for (std::size_t i = 0; i < 4; ++i) p[i] = power(group[i]);
    const auto best = static_cast<std::size_t>(std::ranges::max_element(p) - p.begin());
    for (std::size_t i = 0; i < 4; ++i)
      if (i != best && p[i] * 100.0 > p[best]) return std::size_t{4};
    return best;
  };
  const std::size_t row = strongest(kDtmfLowGroup);
  const std::size_t column = strongest(kDtmfHighGroup);
  return row < 4 && column < 4 ? kDtmfDigits[row * 4 + column] : '?';
}

TEST(DtmfClips, EachClipIsItsDigitByteForByte) {
  for (const char digit : kDtmfDigits) {
    SCOPED_TRACE(digit);
    const std::span<const uint8_t> clip = FindDtmfClip(DtmfClipName(digit));
    ASSERT_EQ(clip.size(), kDtmfClipBytes);
    EXPECT_TRUE(std::equal(kHeader.begin(), kHeader.end(), clip.begin()));
    const std::vector<float> samples = PlayedSamples(clip);
    ASSERT_EQ(samples.size(), 2615u);
    EXPECT_TRUE(
        std::all_of(samples.begin(), samples.begin() + 410, [](float s) { return s == 0; }));
    EXPECT_NE(samples[410 + 1], 0.0f);  // the tone starts at once, at phase 0
    const auto [low, high] = std::minmax_element(clip.begin() + 44, clip.end());
    EXPECT_TRUE(*low == 1 || *high == 255) << int(*low) << " " << int(*high);

    EXPECT_EQ(GoertzelDigit(samples, kEngineRate), digit);
    DtmfStandardDetector detector;
    detector.Reset(kEngineRate);
    const DtmfDigits found = detector.Feed(samples);
    ASSERT_EQ(found.count, 1u);
    EXPECT_EQ(found.digits[0], digit);
  }
}

TEST(DtmfClips, NamesFollowTheKeypadAndMatchInAnyCase) {
  EXPECT_EQ(DtmfClipName('*'), "DTMFAst_WAV");
  EXPECT_EQ(DtmfClipName('#'), "DTMF#_WAV");
  EXPECT_EQ(DtmfClipName('7'), "DTMF7_WAV");
  EXPECT_EQ(FindDtmfClip("DTMFAST_WAV").data(), FindDtmfClip(DtmfClipName('*')).data());
  EXPECT_EQ(FindDtmfClip("dtmfb_wav").data(), FindDtmfClip("DTMFB_WAV").data());
  EXPECT_EQ(GoertzelDigit(PlayedSamples(FindDtmfClip("DTMFAST_WAV")), kDtmfClipRate), '*');
  EXPECT_EQ(GoertzelDigit(PlayedSamples(FindDtmfClip("DTMF#_WAV")), kDtmfClipRate), '#');
  for (const char* missing : {"DTMFE_WAV", "DTMF*_WAV", "DTMF_WAV", ""})
    EXPECT_TRUE(FindDtmfClip(missing).empty()) << missing;
}

}  // namespace
}  // namespace sonarch
