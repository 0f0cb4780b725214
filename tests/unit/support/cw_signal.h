#pragma once

// A CW test signal made without the program's keyer: its own Morse table,
// raised-cosine keying, optional hand-sent jitter and white noise set by the
// signal-to-noise ratio in a 2.5 kHz band. Also the character error rate of a
// decoded text against the sent one.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace sonarch::test_support {

struct CwSignal {
  double wpm = 20;
  double jitter = 0;       // hand-sent: each element and gap scaled by 1 ± up to this
  double hz = 800;         // tone pitch
  double levelDbfs = -20;  // rms of tone plus noise against a full-scale sine
  double snrDb = 100;      // tone power / noise power in 2.5 kHz
  uint32_t rate = 44100;
  uint32_t seed = 1;
  double leadSeconds = 1.0;  // noise before the first element
  double tailSeconds = 2.5;  // noise after the last
};

// International Morse for letters, digits and the usual signs.
inline std::string_view CwPattern(char c) {
  static constexpr std::string_view kLetters[] = {
      ".-",   "-...", "-.-.", "-..",  ".",   "..-.", "--.",  "....", "..",
      ".---", "-.-",  ".-..", "--",   "-.",  "---",  ".--.", "--.-", ".-.",
      "...",  "-",    "..-",  "...-", ".--", "-..-", "-.--", "--.."};
  static constexpr std::string_view kDigits[] = {"-----", ".----", "..---", "...--", "....-",
                                                 ".....", "-....", "--...", "---..", "----."};
  if (c >= 'A' && c <= 'Z') return kLetters[c - 'A'];
  if (c >= '0' && c <= '9') return kDigits[c - '0'];
  switch (c) {
    case '/':
      return "-..-.";
    case '?':
      return "..--..";
    case '=':
      return "-...-";
    case ',':
      return "--..--";
    case '.':
      return ".-.-.-";
    default:
      return "";
  }
}

// 16-bit samples of `text` keyed as described.
inline std::vector<int16_t> MakeCwSignal(std::string_view text, const CwSignal& s) {
  std::mt19937 random(s.seed);
  std::uniform_real_distribution<double> spread(-s.jitter, s.jitter);
  // Key-down intervals in seconds, start and end.
  struct Mark {
    double start;
    double end;
  };
  std::vector<Mark> marks;
  const double unit = 1.2 / s.wpm;
  const auto jittered = [&](double units) { return units * unit * (1.0 + spread(random)); };
  double t = s.leadSeconds;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ') {
      t += jittered(4);  // with the letter gap before it: 7 units
      continue;
    }
    const std::string_view pattern = CwPattern(text[i]);
    for (std::size_t e = 0; e < pattern.size(); ++e) {
      const double length = jittered(pattern[e] == '.' ? 1 : 3);
      marks.push_back({t, t + length});
      t += length + (e + 1 < pattern.size() ? jittered(1) : 0);
    }
    t += jittered(3);
  }
  const double end = t + s.tailSeconds;

  // Levels: the tone's rms and the noise's over the whole band, from their
  // ratio in 2.5 kHz and the level of the two together.
  const double nyquist = s.rate / 2.0;
  const double noiseToTone = std::pow(10.0, -s.snrDb / 10.0) * nyquist / 2500.0;
  const double totalRms = 32767.0 / std::numbers::sqrt2 * std::pow(10.0, s.levelDbfs / 20.0);
  const double toneRms = totalRms / std::sqrt(1.0 + noiseToTone);
  const double amplitude = toneRms * std::numbers::sqrt2;
  const double noiseSd = toneRms * std::sqrt(noiseToTone);
  std::normal_distribution<double> noise(0.0, 1.0);

  constexpr double kRiseSeconds = 0.005;
  std::vector<int16_t> samples(static_cast<std::size_t>(end * s.rate));
  std::size_t next = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double time = static_cast<double>(i) / s.rate;
    while (next < marks.size() && marks[next].end + kRiseSeconds < time) ++next;
    double envelope = 0;
    if (next < marks.size() && time >= marks[next].start) {
      const double in = std::min(time - marks[next].start, marks[next].end + kRiseSeconds - time);
      envelope = in >= kRiseSeconds
                     ? 1.0
                     : 0.5 - 0.5 * std::cos(std::numbers::pi * std::max(in, 0.0) / kRiseSeconds);
    }
    const double x = amplitude * envelope * std::sin(2 * std::numbers::pi * s.hz * time) +
                     noiseSd * noise(random);
    samples[i] = static_cast<int16_t>(std::clamp(std::round(x), -32768.0, 32767.0));
  }
  return samples;
}

// Character errors of `decoded` against `sent`, as a fraction of the sent
// text: the fewest insertions, deletions and substitutions that turn some
// stretch of the decoded text into the sent one. What the decoder printed
// before the sent text began is free. Spaces count like characters, runs of
// spaces as one.
inline double CharacterErrorRate(std::string_view sent, std::string_view decoded) {
  const auto squeeze = [](std::string_view in) {
    std::string out;
    for (const char c : in) {
      if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
      out += c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
  };
  const std::string a = squeeze(sent);
  const std::string b = squeeze(decoded);
  if (a.empty()) return 0;
  // Rows over the sent text, columns over the decoded; row 0 is free.
  std::vector<std::size_t> previous(b.size() + 1, 0);
  std::vector<std::size_t> current(b.size() + 1);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t substitute = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      current[j] = std::min({substitute, previous[j] + 1, current[j - 1] + 1});
    }
    std::swap(previous, current);
  }
  // Whatever the decoder printed after the sent text counts.
  return static_cast<double>(previous[b.size()]) / static_cast<double>(a.size());
}

}  // namespace sonarch::test_support
