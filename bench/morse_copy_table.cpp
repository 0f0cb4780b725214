// The Morse decoder's character error rate over level, signal-to-noise ratio
// and speed, on keyer-exact and hand-sent signals from the tests' own
// generator, decoded the way `radio-batch --decode cw` decodes a recording.
// Prints two Markdown tables. `--draws N` sets the noise draws per cell (16
// unless told: single draws differ by whole words); `--quick` runs one draw
// per cell with a shorter text.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/batch_tones.h"
#include "engine/wave_file_format.h"
#include "support/cw_signal.h"

namespace {

namespace fs = std::filesystem;
using sonarch::test_support::CharacterErrorRate;
using sonarch::test_support::CwSignal;
using sonarch::test_support::MakeCwSignal;

constexpr std::string_view kText =
    "VS1ABC DE JA2XYZ GM OM TNX FER CALL UR RST 599 599 NAME KEN QTH OSAKA HW CPY 73 SK";
constexpr std::string_view kQuickText = "VS1ABC DE JA2XYZ UR RST 579 NAME KEN 73";

constexpr double kLevels[] = {-40, -20, -6};
constexpr double kSnrs[] = {20, 10, 5, 0};
constexpr double kSpeeds[] = {12, 20, 30, 40};

std::string Decode(const fs::path& wav) {
  std::FILE* out = std::tmpfile();
  if (sonarch::DecodeFile(sonarch::DecodeKind::kCw, wav, out) != 0) {
    std::fclose(out);
    return {};
  }
  std::string text(static_cast<std::size_t>(std::ftell(out)), '\0');
  std::rewind(out);
  text.resize(std::fread(text.data(), 1, text.size(), out));
  std::fclose(out);
  return text.substr(0, text.find('\n'));
}

// Mean error rate over `seeds` noise draws, after the text's first word.
double Cell(const fs::path& folder, std::string_view text, CwSignal signal, int seeds) {
  const std::string_view afterFirstWord = text.substr(text.find(' ') + 1);
  double sum = 0;
  for (int seed = 1; seed <= seeds; ++seed) {
    signal.seed = static_cast<uint32_t>(seed * 7919 + static_cast<int>(signal.wpm));
    const fs::path wav = folder / "cell.wav";
    std::string error;
    if (!sonarch::WriteMonoWaveFile(wav, signal.rate, MakeCwSignal(text, signal), error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    sum += CharacterErrorRate(afterFirstWord, Decode(wav));
  }
  return sum / seeds;
}

void Table(const fs::path& folder, std::string_view text, double jitter, int seeds) {
  std::printf("\n%s, CER %% (mean of %d runs)\n\n", jitter == 0 ? "Keyer-exact" : "Hand-sent",
              seeds);
  std::printf("| level | SNR in 2.5 kHz |");
  for (const double wpm : kSpeeds) std::printf(" %.0f WPM |", wpm);
  std::printf("\n|---|---|");
  for (std::size_t i = 0; i < std::size(kSpeeds); ++i) std::printf("---|");
  std::printf("\n");
  for (const double level : kLevels) {
    for (const double snr : kSnrs) {
      std::printf("| %.0f dBFS | %+.0f dB |", level, snr);
      for (const double wpm : kSpeeds) {
        const CwSignal signal{.wpm = wpm, .jitter = jitter, .levelDbfs = level, .snrDb = snr};
        std::printf(" %.1f |", 100 * Cell(folder, text, signal, seeds));
        std::fflush(stdout);
      }
      std::printf("\n");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const bool quick = std::ranges::find(args, "--quick") != args.end();
  int draws = quick ? 1 : 16;
  if (const auto at = std::ranges::find(args, "--draws"); at != args.end() && at + 1 != args.end())
    draws = std::max(1, std::atoi(std::string(at[1]).c_str()));
  const fs::path folder =
      fs::temp_directory_path() / ("sonarch-morse-table-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string_view text = quick ? kQuickText : kText;
  Table(folder, text, 0, draws);
  Table(folder, text, 0.15, draws);
  fs::remove_all(folder);
  return 0;
}
