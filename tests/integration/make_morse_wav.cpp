// Writes Morse code keyed by hand-written dots and dashes as a WAV file, for
// signs that radio-batch cannot send from text: letters separated by one
// blank, words by " / ".

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string_view>
#include <vector>

namespace {

constexpr uint32_t kRate = 44100;
constexpr double kPitch = 700.0;
constexpr double kEdgeSeconds = 0.005;

void Put32(std::FILE* f, uint32_t v) {
  const uint8_t b[] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  std::fwrite(b, 1, 4, f);
}

void Put16(std::FILE* f, uint16_t v) {
  const uint8_t b[] = {uint8_t(v), uint8_t(v >> 8)};
  std::fwrite(b, 1, 2, f);
}

// `units` dot lengths of tone (with soft edges, so no clicks) or silence.
void Append(std::vector<int16_t>& samples, double units, double dotSeconds, bool tone) {
  const auto n = static_cast<size_t>(units * dotSeconds * kRate);
  const double edge = kEdgeSeconds * kRate;
  for (size_t i = 0; i < n; ++i) {
    double level = 0.0;
    if (tone) {
      const double fromEdge = std::min(static_cast<double>(i), static_cast<double>(n - 1 - i));
      const double shape =
          fromEdge < edge ? 0.5 - 0.5 * std::cos(std::numbers::pi * fromEdge / edge) : 1.0;
      level =
          12000.0 * shape *
          std::sin(2.0 * std::numbers::pi * kPitch * static_cast<double>(samples.size()) / kRate);
    }
    samples.push_back(static_cast<int16_t>(level));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: make-morse-wav OUT.wav WPM \".-.- -.- / ...\"\n", stderr);
    return 2;
  }
  const double dotSeconds = 1.2 / std::atof(argv[2]);
  std::vector<int16_t> samples;
  Append(samples, 20, dotSeconds, false);
  bool inLetter = false;
  for (const char c : std::string_view(argv[3])) {
    if (c == '.' || c == '-') {
      if (inLetter) Append(samples, 1, dotSeconds, false);
      Append(samples, c == '.' ? 1 : 3, dotSeconds, true);
      inLetter = true;
    } else if (c == ' ') {
      if (inLetter) Append(samples, 3, dotSeconds, false);
      inLetter = false;
    } else if (c == '/') {
      Append(samples, 4, dotSeconds, false);  // with the letter gaps around it, 7 in all
    }
  }
  Append(samples, 40, dotSeconds, false);

  std::FILE* f = std::fopen(argv[1], "wb");
  if (f == nullptr) return 1;
  const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::fputs("RIFF", f);
  Put32(f, 36 + dataBytes);
  std::fputs("WAVEfmt ", f);
  Put32(f, 16);
  Put16(f, 1);  // PCM
  Put16(f, 1);  // mono
  Put32(f, kRate);
  Put32(f, kRate * 2);
  Put16(f, 2);
  Put16(f, 16);
  std::fputs("data", f);
  Put32(f, dataBytes);
  for (const int16_t s : samples) Put16(f, static_cast<uint16_t>(s));
  return std::fclose(f) == 0 ? 0 : 1;
}
