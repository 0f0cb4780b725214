#include "tones/dtmf_clips.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <numbers>

#include "tones/dtmf_tones.h"
#include "tones/wave_header.h"

namespace sonarch {

namespace {

using Clip = std::array<uint8_t, kDtmfClipBytes>;

Clip MakeClip(double low, double high) {
  Clip clip{};
  PutMonoWaveHeader(std::span(clip).first<kDtmfClipHeaderBytes>(), kDtmfClipRate, 8,
                    static_cast<uint32_t>(kDtmfClipSamples));

  uint8_t* samples = clip.data() + kDtmfClipHeaderBytes;
  std::fill_n(samples, kDtmfClipSilence, uint8_t{128});
  std::array<double, kDtmfClipTone> tone{};
  const double lowStep = 2.0 * std::numbers::pi * low / kDtmfClipRate;
  const double highStep = 2.0 * std::numbers::pi * high / kDtmfClipRate;
  double peak = 0.0;
  for (std::size_t n = 0; n < tone.size(); ++n) {
    tone[n] =
        std::sin(lowStep * static_cast<double>(n)) + std::sin(highStep * static_cast<double>(n));
    peak = std::max(peak, std::fabs(tone[n]));
  }
  // Unsigned around 128: the peak reaches 1 or 255.
  for (std::size_t n = 0; n < tone.size(); ++n)
    samples[kDtmfClipSilence + n] = static_cast<uint8_t>(128 + std::lround(127.0 * tone[n] / peak));
  return clip;
}

struct ClipSet {
  ClipSet() {
    for (std::size_t i = 0; i < kDtmfDigits.size(); ++i) {
      names[i] = DtmfClipName(kDtmfDigits[i]);
      clips[i] = MakeClip(kDtmfLowGroup[i / 4], kDtmfHighGroup[i % 4]);
    }
  }
  std::array<std::string, kDtmfDigits.size()> names;
  std::array<Clip, kDtmfDigits.size()> clips;
};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) ==
           std::toupper(static_cast<unsigned char>(y));
  });
}

}  // namespace

std::string DtmfClipName(char c) {
  return "DTMF" + (c == '*' ? std::string("Ast") : std::string(1, c)) + "_WAV";
}

std::span<const uint8_t> FindDtmfClip(std::string_view name) {
  static const ClipSet set;
  for (std::size_t i = 0; i < set.names.size(); ++i)
    if (SameIgnoringCase(set.names[i], name)) return set.clips[i];
  return {};
}

}  // namespace sonarch
