#include "platform/audio/demo_signal.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <string_view>

namespace sonarch {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Dots and dashes of the characters the demo sends.
std::string_view MorsePattern(char c) {
  switch (c) {
    case 'A':
      return ".-";
    case 'C':
      return "-.-.";
    case 'D':
      return "-..";
    case 'E':
      return ".";
    case 'K':
      return "-.-";
    case 'M':
      return "--";
    case 'O':
      return "---";
    case 'Q':
      return "--.-";
    case 'S':
      return "...";
    case 'T':
      return "-";
    case 'V':
      return "...-";
    case '1':
      return ".----";
    default:
      return "";
  }
}

class Mixer {
 public:
  Mixer(std::vector<double>& track, uint32_t rate) : track_(track), rate_(rate) {}

  std::size_t At(double seconds) const {
    return std::min(track_.size(), static_cast<std::size_t>(seconds * rate_));
  }

  // A tone with 5 ms raised-cosine edges so keying makes no clicks.
  void Tone(double start, double length, double hz, double amplitude) {
    const std::size_t first = At(start);
    const std::size_t last = At(start + length);
    const double ramp = 0.005 * rate_;
    for (std::size_t i = first; i < last; ++i) {
      const double fromEdge = static_cast<double>(std::min(i - first, last - 1 - i));
      const double envelope =
          fromEdge < ramp ? 0.5 - 0.5 * std::cos(std::numbers::pi * fromEdge / ramp) : 1.0;
      track_[i] += amplitude * envelope * std::sin(kTwoPi * hz * static_cast<double>(i) / rate_);
    }
  }

  // Sends `text` from `start` until `end`, repeating it, at `wpm` words per minute.
  void Morse(double start, double end, std::string_view text, double wpm, double hz,
             double amplitude) {
    const double dot = 1.2 / wpm;
    double t = start;
    while (t < end) {
      for (char c : text) {
        if (c == ' ') {
          t += 4 * dot;  // 7 dots between words, 3 already given after the letter
          continue;
        }
        for (char element : MorsePattern(c)) {
          const double length = element == '-' ? 3 * dot : dot;
          if (t + length > end) return;
          Tone(t, length, hz, amplitude);
          t += length + dot;
        }
        t += 2 * dot;
      }
      t += 7 * dot;
    }
  }

  // Noise limited to roughly 300-3000 Hz: white noise through a one-pole high
  // pass and a two-pole low pass, so it sounds like a receiver's passband.
  void BandNoise(double start, double end, double rms, std::minstd_rand& random) {
    const double highPass = std::exp(-kTwoPi * 300.0 / rate_);
    const double lowPass = std::exp(-kTwoPi * 3000.0 / rate_);
    double previousIn = 0, high = 0, low1 = 0, low2 = 0;
    const std::size_t first = At(start);
    const std::size_t last = At(end);
    std::vector<double> noise(last - first);
    double power = 0;
    for (double& sample : noise) {
      // Uniform in -1..1 from the generator's raw output: the same on every library.
      const double white =
          2.0 * static_cast<double>(random() - random.min()) / (random.max() - random.min()) - 1.0;
      high = highPass * (high + white - previousIn);
      previousIn = white;
      low1 = lowPass * low1 + (1 - lowPass) * high;
      low2 = lowPass * low2 + (1 - lowPass) * low1;
      sample = low2;
      power += sample * sample;
    }
    const double gain = noise.empty() || power == 0 ? 0 : rms / std::sqrt(power / noise.size());
    for (std::size_t i = 0; i < noise.size(); ++i) track_[first + i] += gain * noise[i];
  }

 private:
  std::vector<double>& track_;
  double rate_;
};

}  // namespace

std::vector<int16_t> MakeDemoSignal(uint32_t sampleRate) {
  std::vector<double> track(static_cast<std::size_t>(60 * sampleRate), 0.0);
  Mixer mix(track, sampleRate);
  std::minstd_rand random(20261212);

  mix.BandNoise(0, 31, 1200, random);
  mix.Tone(0, 40, 1800, 2500);
  mix.Morse(2, 30, "CQ CQ CQ DE VS1DEMO VS1DEMO K", 18, 700, 7000);

  constexpr struct {
    char digit;
    double low, high;
  } kDigits[] = {{'7', 852, 1209}, {'3', 697, 1477}, {'#', 941, 1477}};
  double t = 32;
  for (const auto& d : kDigits) {
    mix.Tone(t, 0.4, d.low, 1000);
    mix.Tone(t, 0.4, d.high, 1000);
    t += 0.8;
  }

  mix.BandNoise(50, 60, 500, random);
  mix.Morse(50.5, 59.5, "TEST DE VS1DEMO", 25, 500, 6000);
  mix.Tone(50, 10, 91.5, 8000);

  std::vector<int16_t> samples(track.size());
  std::ranges::transform(track, samples.begin(), [](double v) {
    return static_cast<int16_t>(std::clamp(std::lround(v), -32768L, 32767L));
  });
  return samples;
}

}  // namespace sonarch
