#include "app/batch_tones.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "engine/wave_file_format.h"
#include "platform/timer/manual_clock.h"
#include "station/cw_station.h"
#include "support/cw_signal.h"
#include "support/engine_harness.h"

namespace sonarch {
namespace {

namespace fs = std::filesystem;

// A scratch folder per test, also the data folder, removed afterwards.
class BatchTonesTest : public ::testing::Test {
 protected:
  BatchTonesTest() {
    folder_ = fs::temp_directory_path() /
              ("sonarch-batch-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // The Morse code table is read from the data folder; keep it in here.
    ::setenv("SONARCH_HOME", (folder_ / "home").c_str(), 1);
  }
  ~BatchTonesTest() override { fs::remove_all(folder_); }

  // What DecodeFile printed, or the failure.
  struct Decoded {
    int result;
    std::string text;
  };
  static Decoded Decode(DecodeKind kind, const fs::path& in,
                        DetectorKind detector = DetectorKind::kClassic) {
    std::FILE* out = std::tmpfile();
    const int result = DecodeFile(kind, in, out, detector);
    std::string text(static_cast<std::size_t>(std::ftell(out)), '\0');
    std::rewind(out);
    text.resize(std::fread(text.data(), 1, text.size(), out));
    std::fclose(out);
    return {result, text};
  }

  fs::path Write(const std::string& name, uint32_t rate, const std::vector<int16_t>& samples) {
    const fs::path path = folder_ / name;
    std::string error;
    EXPECT_TRUE(WriteMonoWaveFile(path, rate, samples, error)) << error;
    return path;
  }

  fs::path folder_;
};

std::string FirstLine(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

// Keyed text comes back as text. The preamble gives the decoder the dots,
// dashes and gaps it must learn before it emits anything; the message after it
// must come back exactly.
constexpr std::string_view kPreamble = "PARIS PARIS ";
constexpr std::string_view kMessage = "CQ CQ DE TEST TEST QUICK BROWN FOX 73";

struct RoundTrip {
  int wpm;
  int wordWpm;     // below wpm: longer letter and word gaps
  double gain;     // applied to the sidetone, whose peak is 16384
  double noiseSd;  // white noise added before the gain
};

class CwRoundTrip : public BatchTonesTest, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(CwRoundTrip, DecodesTheKeyersOutputUnderNoise) {
  const RoundTrip trip = GetParam();
  const auto wpm = static_cast<uint8_t>(trip.wpm);
  const fs::path clean = folder_ / "clean.wav";
  ASSERT_EQ(SendCw(std::string(kPreamble) + std::string(kMessage), clean, wpm,
                   static_cast<uint8_t>(trip.wordWpm)),
            0);
  WaveFileData keyed = ReadWaveFile(clean);
  ASSERT_TRUE(keyed.error.empty()) << keyed.error;
  EXPECT_EQ(keyed.format.samplesPerSec, 44100u);
  std::mt19937 random(wpm);
  std::normal_distribution<double> noise(0.0, trip.noiseSd);
  for (int16_t& s : keyed.samples)
    s = static_cast<int16_t>(std::clamp(trip.gain * (s + noise(random)), -32768.0, 32767.0));

  const Decoded decoded = Decode(DecodeKind::kCw, Write("noisy.wav", 44100, keyed.samples));
  ASSERT_EQ(decoded.result, 0);
  std::string text = FirstLine(decoded.text);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  EXPECT_TRUE(text.ends_with(kMessage)) << "decoded: " << text;
  EXPECT_TRUE(decoded.text.find("Word Speed = ") != std::string::npos) << decoded.text;
}

// At full level the tone is far above the CW display's full scale (a bin
// magnitude of 5000), so the threshold cannot move above the noise: noise sd
// 1000 is 21 dB below the tone over the whole band. At a fifth of that level
// the tone sits inside the scale and the threshold settles between tone and
// noise, which copes with three times the noise (11 dB over the whole band).
// 18/13 are the keyer's default speeds: letter and word gaps stretched to the
// slower word speed.
INSTANTIATE_TEST_SUITE_P(
    Speeds, CwRoundTrip,
    ::testing::Values(RoundTrip{12, 12, 1.0, 1000}, RoundTrip{18, 18, 1.0, 1000},
                      RoundTrip{25, 25, 1.0, 1000}, RoundTrip{35, 35, 1.0, 1000},
                      RoundTrip{18, 13, 1.0, 1000}, RoundTrip{12, 12, 0.2, 3000},
                      RoundTrip{35, 35, 0.2, 3000}, RoundTrip{45, 45, 0.2, 3000}));

// Signals keyed by the tests' own generator, not by our keyer: the error
// rate after the first word stays low at any level, in noise, and on
// hand-sent timing.
struct CopyCase {
  double levelDbfs;
  double snrDb;  // in 2.5 kHz
  double wpm;
  double jitter;
  double maxErrorRate;
};

class CwCopy : public BatchTonesTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(CwCopy, DecodesWithFewErrors) {
  constexpr std::string_view kText =
      "VS1ABC DE JA2XYZ GM OM TNX FER CALL UR RST 599 599 NAME KEN QTH OSAKA HW CPY 73 SK";
  const CopyCase c = GetParam();
  const test_support::CwSignal signal{
      .wpm = c.wpm, .jitter = c.jitter, .levelDbfs = c.levelDbfs, .snrDb = c.snrDb};
  const Decoded decoded = Decode(
      DecodeKind::kCw, Write("copy.wav", signal.rate, test_support::MakeCwSignal(kText, signal)));
  ASSERT_EQ(decoded.result, 0);
  const std::string text = FirstLine(decoded.text);
  EXPECT_LE(test_support::CharacterErrorRate(kText.substr(kText.find(' ') + 1), text),
            c.maxErrorRate)
      << text;
}

INSTANTIATE_TEST_SUITE_P(
    LevelsNoiseAndHands, CwCopy,
    ::testing::Values(CopyCase{-40, 20, 20, 0, 0.0}, CopyCase{-3, 20, 20, 0, 0.0},
                      CopyCase{-6, 20, 40, 0.15, 0.0}, CopyCase{-20, 10, 12, 0.15, 0.0},
                      CopyCase{-40, 5, 30, 0, 0.02}, CopyCase{-20, 5, 20, 0.15, 0.02},
                      CopyCase{-20, 5, 40, 0, 0.02}, CopyCase{-6, 0, 20, 0, 0.05},
                      CopyCase{-20, 0, 12, 0, 0.08}, CopyCase{-20, 0, 30, 0, 0.05},
                      CopyCase{-40, 0, 30, 0.15, 0.05}, CopyCase{-6, 0, 40, 0, 0.05},
                      // One draw: over 96 this cell averages 3.6 %, and single
                      // draws reach twice that.
                      CopyCase{-20, 0, 40, 0.15, 0.08}));

std::vector<int16_t> Tones(uint32_t rate, std::initializer_list<double> hz, double seconds,
                           double amplitude) {
  std::vector<int16_t> samples(static_cast<std::size_t>(seconds * rate));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    double sum = 0;
    for (const double f : hz) sum += std::sin(2 * std::numbers::pi * f * i / rate);
    samples[i] = static_cast<int16_t>(amplitude * sum);
  }
  return samples;
}

void Append(std::vector<int16_t>& to, const std::vector<int16_t>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

TEST_F(BatchTonesTest, DtmfDigitsComeOutAsTheDigitLine) {
  constexpr uint32_t kRate = 11025;
  std::vector<int16_t> samples = Tones(kRate, {}, 0.5, 0);
  Append(samples, Tones(kRate, {697, 1209}, 0.6, 1000));  // 1
  Append(samples, Tones(kRate, {}, 0.3, 0));
  Append(samples, Tones(kRate, {770, 1336}, 0.6, 1000));  // 5
  Append(samples, Tones(kRate, {}, 0.5, 0));

  const Decoded decoded = Decode(DecodeKind::kDtmf, Write("dtmf.wav", kRate, samples));
  ASSERT_EQ(decoded.result, 0);
  EXPECT_EQ(decoded.text, " 15\n");
}

TEST_F(BatchTonesTest, CtcssToneIsReportedWhenItStartsAndEnds) {
  constexpr uint32_t kRate = 11025;
  std::vector<int16_t> samples = Tones(kRate, {91.5}, 4.0, 8000);
  Append(samples, Tones(kRate, {}, 3.0, 0));

  const Decoded decoded = Decode(DecodeKind::kCtcss, Write("ctcss.wav", kRate, samples));
  ASSERT_EQ(decoded.result, 0);
  const std::string first = FirstLine(decoded.text);
  const std::string second = decoded.text.substr(first.size() + 1);
  EXPECT_TRUE(first.ends_with("91.50 Hz")) << decoded.text;
  EXPECT_TRUE(second.ends_with("no tone\n")) << decoded.text;
  EXPECT_EQ(std::count(decoded.text.begin(), decoded.text.end(), '\n'), 2);
}

// Dialled at the telephone standard's speed (40 ms tones, 40 ms pauses) the
// standard detector reads every digit; the classic one, one decision per
// block of 0.19 s, cannot.
TEST_F(BatchTonesTest, DetectorChoiceForFastDtmf) {
  constexpr uint32_t kRate = 11025;
  std::vector<int16_t> samples = Tones(kRate, {}, 0.5, 0);
  constexpr std::string_view kAll = "123A456B789C*0#D";
  constexpr double kLow[] = {697, 770, 852, 941};
  constexpr double kHigh[] = {1209, 1336, 1477, 1633};
  for (std::size_t i = 0; i < kAll.size(); ++i) {
    Append(samples, Tones(kRate, {kLow[i / 4], kHigh[i % 4]}, 0.04, 3000));
    Append(samples, Tones(kRate, {}, 0.04, 0));
  }
  Append(samples, Tones(kRate, {}, 1.0, 0));
  const fs::path file = Write("fast.wav", kRate, samples);

  const Decoded standard = Decode(DecodeKind::kDtmf, file, DetectorKind::kStandard);
  ASSERT_EQ(standard.result, 0);
  EXPECT_EQ(standard.text, " " + std::string(kAll) + "\n");
  const Decoded classic = Decode(DecodeKind::kDtmf, file, DetectorKind::kClassic);
  ASSERT_EQ(classic.result, 0);
  EXPECT_NE(classic.text, standard.text);
}

// 69.4 Hz shares its bin with 71.9 Hz at this rate, so the classic detector
// never reports it; the standard one does, within a quarter of a second.
TEST_F(BatchTonesTest, DetectorChoiceForNeighbouringCtcssTones) {
  constexpr uint32_t kRate = 11025;
  std::vector<int16_t> samples = Tones(kRate, {}, 1.0, 0);
  Append(samples, Tones(kRate, {69.4}, 3.0, 3000));
  Append(samples, Tones(kRate, {}, 1.0, 0));
  const fs::path file = Write("ctcss.wav", kRate, samples);

  const Decoded standard = Decode(DecodeKind::kCtcss, file, DetectorKind::kStandard);
  ASSERT_EQ(standard.result, 0);
  EXPECT_TRUE(FirstLine(standard.text).ends_with("69.40 Hz")) << standard.text;
  EXPECT_EQ(std::count(standard.text.begin(), standard.text.end(), '\n'), 2) << standard.text;
  const Decoded classic = Decode(DecodeKind::kCtcss, file, DetectorKind::kClassic);
  ASSERT_EQ(classic.result, 0);
  EXPECT_EQ(classic.text, "") << classic.text;
}

// The word and letter speeds of a readout "Word Speed = W - Letter Speed = L".
std::pair<int, int> Speeds(std::string_view text) {
  int word = 0;
  int letter = 0;
  const std::size_t at = text.find("Word Speed = ");
  if (at == std::string_view::npos) return {0, 0};
  std::sscanf(std::string(text.substr(at)).c_str(), "Word Speed = %d - Letter Speed = %d", &word,
              &letter);
  return {word, letter};
}

// Recordings at every rate a card or a recorder offers copy alike, from the
// first character: the engine brings them to the analysis rate, so pitch and
// speed stay true.
struct RateCase {
  uint32_t rate;
  double wpm;
  double hz;
  std::string_view text;
  double maxErrorRate = 0.02;
};

class CwAtEveryRate : public BatchTonesTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(CwAtEveryRate, CopiesWithTheTrueSpeed) {
  const RateCase c = GetParam();
  // +10 dB in 3 kHz.
  const test_support::CwSignal signal{.wpm = c.wpm,
                                      .hz = c.hz,
                                      .snrDb = 10 + 10 * std::log10(3000.0 / 2500.0),
                                      .rate = c.rate,
                                      .seed = c.rate};
  const Decoded decoded = Decode(
      DecodeKind::kCw, Write("rate.wav", c.rate, test_support::MakeCwSignal(c.text, signal)));
  ASSERT_EQ(decoded.result, 0);
  const std::string text = FirstLine(decoded.text);
  EXPECT_LE(test_support::CharacterErrorRate(c.text, text), c.maxErrorRate) << text;
  const auto [word, letter] = Speeds(decoded.text);
  EXPECT_NEAR(letter, c.wpm, 3) << decoded.text;
}

INSTANTIATE_TEST_SUITE_P(
    Rates, CwAtEveryRate,
    ::testing::Values(RateCase{8000, 20, 700, "CQ CQ DE VS1DEMO VS1DEMO K"},
                      RateCase{11025, 20, 700, "QRL? DE G4ABC PSE QSY 73 TU"},
                      // At this speed a character of the second word may
                      // be read while the timing still settles (one in 26).
                      RateCase{22050, 28, 550, "TEST DE OH2BR OH2BR UP 2 K", 0.04},
                      RateCase{44100, 15, 900, "VK3XYZ DE W1AW GE NAME BOB 73"},
                      RateCase{48000, 25, 650, "RST 579 QTH LYON WX FB HR 73 SK"}),
    [](const auto& row) { return std::to_string(row.param.rate); });

// The characters heard while the decoder learns the timing are read once it
// knows it: the first word of a call comes out, from the keyer and from a
// sender of other timing, at +5 dB in 3 kHz or better.
struct FirstWordCase {
  double wpm;
  double snrDb;  // in 3 kHz
  double levelDbfs;
  std::string_view text;
};

class CwFirstWord : public BatchTonesTest, public ::testing::WithParamInterface<FirstWordCase> {};

TEST_P(CwFirstWord, IsCopied) {
  const FirstWordCase c = GetParam();
  const test_support::CwSignal signal{.wpm = c.wpm,
                                      .levelDbfs = c.levelDbfs,
                                      .snrDb = c.snrDb + 10 * std::log10(3000.0 / 2500.0),
                                      .seed = static_cast<uint32_t>(c.wpm)};
  const Decoded decoded = Decode(
      DecodeKind::kCw, Write("first.wav", 44100, test_support::MakeCwSignal(c.text, signal)));
  ASSERT_EQ(decoded.result, 0);
  const std::string text = FirstLine(decoded.text);
  const std::string_view firstWord = c.text.substr(0, c.text.find(' ') + 1);
  EXPECT_TRUE(text.starts_with(firstWord)) << text;
  EXPECT_LE(test_support::CharacterErrorRate(c.text, text), 0.05) << text;
}

INSTANTIATE_TEST_SUITE_P(SpeedsAndLevels, CwFirstWord,
                         ::testing::Values(FirstWordCase{15, 20, -20, "CQ CQ DE F5XYZ F5XYZ K"},
                                           FirstWordCase{20, 5, -20, "QRZ? DE DL1ABC K"},
                                           FirstWordCase{25, 10, -6, "CQ TEST EA3QP EA3QP TEST"},
                                           FirstWordCase{32, 5, -30, "TU 5NN 14 BK"},
                                           FirstWordCase{40, 20, -20, "CQ DX DE JH1ZZ JH1ZZ DX"},
                                           // Wideband noise near full scale, and a faint input.
                                           FirstWordCase{15, 5, -3, "SY3FQW 3DX4J RZA X8 ONCS 51"},
                                           FirstWordCase{25, 5, -40, "9V LXY7E GR K4SP 27 Z5T"}));

TEST_F(BatchTonesTest, TheKeyersCallIsCopiedFromItsFirstCharacter) {
  const fs::path wav = folder_ / "cq25.wav";
  ASSERT_EQ(SendCw("CQ DE VS1DEMO K", wav, 25, 25), 0);
  const Decoded decoded = Decode(DecodeKind::kCw, wav);
  ASSERT_EQ(decoded.result, 0);
  EXPECT_EQ(FirstLine(decoded.text), "CQ DE VS1DEMO K ");
}

// The keyer's recording from a file and from a card at 22050 Hz, which the
// engine brings to the analysis rate: the speed the decoder reads must be the
// keyer's either way. The readout is truncated
// from averages the ticks measure to about a tick, so it may read up to two
// words per minute low.
TEST_F(BatchTonesTest, TheSpeedReadsTrueFromAFileAndFromLiveCapture) {
  const fs::path wav = folder_ / "cq20.wav";
  ASSERT_EQ(SendCw("PARIS PARIS CQ CQ DE TEST TEST PARIS", wav, 20, 20), 0);

  const Decoded fromFile = Decode(DecodeKind::kCw, wav);
  ASSERT_EQ(fromFile.result, 0);
  const auto [fileWord, fileLetter] = Speeds(fromFile.text);
  EXPECT_NEAR(fileWord, 20, 2) << fromFile.text;
  EXPECT_NEAR(fileLetter, 20, 1) << fromFile.text;

  test_support::EngineHarness h;
  h.card.SetCollectPlayback(false);
  // Every other sample: the recording as a card at half its rate hears it
  // (the sidetone lies far below either band edge).
  std::vector<int16_t> signal;
  const std::vector<int16_t> recorded = ReadWaveFile(wav).samples;
  for (std::size_t i = 0; i < recorded.size(); i += 2) signal.push_back(recorded[i]);
  h.engine.Edit().Settings().sampleRate = 22050;
  h.card.SetSource(std::make_unique<RecordingSource>(signal, false));
  h.Register(Client::CwControl);
  VirtualSoundCard sidetoneCard(VirtualSoundCard::Pacing::kStepped);
  sidetoneCard.SetCollectPlayback(false);
  ManualClock clock;
  CwStation station(h.engine, h.clients, clock, sidetoneCard, false);
  station.UsePaddles({});
  static constexpr std::array<MorseEntry, 11> kCode = {{{" ", ""},
                                                        {"A", ".-"},
                                                        {"C", "-.-."},
                                                        {"D", "-.."},
                                                        {"E", "."},
                                                        {"I", ".."},
                                                        {"P", ".--."},
                                                        {"Q", "--.-"},
                                                        {"R", ".-."},
                                                        {"S", "..."},
                                                        {"T", "-"}}};
  ASSERT_TRUE(station.KeyerStart(kCode, CwSpeeds{}));
  {
    // The sidetone's 784 Hz in the 512-point analysis at 44100 Hz.
    auto locked = h.engine.Edit();
    station.Decoder().Tuning().centre = 9;
  }
  for (std::size_t done = 0; done < signal.size() + 40 * kBlockSize; done += kBlockSize)
    h.Step(kBlockSize);
  std::string live;
  {
    auto locked = h.engine.Edit();
    live = std::string(station.Decoder().ReceiveSpeedText()) + " / " +
           std::string(station.Decoder().Display());
  }
  station.KeyerStop();
  const auto [liveWord, liveLetter] = Speeds(live);
  EXPECT_NEAR(liveWord, 20, 2) << live;
  EXPECT_NEAR(liveLetter, 20, 1) << live;
}

TEST_F(BatchTonesTest, RefusalsAreClear) {
  testing::internal::CaptureStderr();
  EXPECT_NE(Decode(DecodeKind::kCw, folder_ / "missing.wav").result, 0);
  EXPECT_EQ(SendCw("E", folder_ / "e.wav", 0, 13), 2);
  EXPECT_EQ(SendCw("E", folder_ / "e.wav", 18, 51), 2);
  EXPECT_NE(SendCw("E", folder_ / "no-folder" / "e.wav", 18, 13), 0);
  const std::string messages = testing::internal::GetCapturedStderr();
  EXPECT_NE(messages.find("missing.wav"), std::string::npos) << messages;
  EXPECT_NE(messages.find("words per minute"), std::string::npos) << messages;
  EXPECT_NE(messages.find("e.wav"), std::string::npos) << messages;
  EXPECT_EQ(ParseDecodeKind("dtmf"), DecodeKind::kDtmf);
  EXPECT_EQ(ParseDecodeKind("morse"), std::nullopt);
}

}  // namespace
}  // namespace sonarch
