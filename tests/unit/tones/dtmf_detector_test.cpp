#include "tones/dtmf_detector.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tones/dtmf_tones.h"

namespace sonarch {
namespace {

constexpr uint32_t kRate = 11024;  // the engine's default: 5 blocks a second
constexpr uint32_t kSpaceAfter = 20;
constexpr uint32_t kSequenceAfter = 10;

using Block = std::array<float, kBlockSize>;

// Sum of sines, by default of amplitude 1000 (about 120 dB in a block, far
// above the 100 dB presence level; leakage into the other table frequencies
// stays below 80 dB).
Block Tones(std::initializer_list<float> frequencies, double amplitude = 1000.0,
            uint32_t rate = kRate) {
  Block block{};
  for (const float hz : frequencies) {
    for (int i = 0; i < kBlockSize; ++i) {
      block[static_cast<std::size_t>(i)] += static_cast<float>(
          amplitude * std::sin(2.0 * std::numbers::pi * hz * i / static_cast<double>(rate)));
    }
  }
  return block;
}

class DtmfFixture : public ::testing::Test {
 protected:
  void SetUp() override { detector.InitDtmf(kRate); }

  // Feeds blocks and counts the reported changes.
  int Feed(const Block& block, int blocks) {
    int changes = 0;
    for (int i = 0; i < blocks; ++i) {
      if (detector.DetectDtmf(block, context)) ++changes;
      context.nowCentiseconds += 18;  // about one block
    }
    return changes;
  }

  int Silence(int blocks) { return Feed(Block{}, blocks); }

  DtmfDetector detector;
  DtmfGateContext context{.recorderOpen = true, .nowCentiseconds = 100};
};

// A block of one digit followed by a block of the next is no second hit:
// each digit's two tones must hold for two blocks of their own.
TEST_F(DtmfFixture, DigitNeedsTwoBlocksOfItsOwn) {
  Feed(Tones({697, 1209}), 1);
  Feed(Tones({770, 1336}), 1);
  Feed(Tones({852, 1477}), 1);
  Silence(3);
  EXPECT_EQ(detector.Line(), " ");
  Feed(Tones({852, 1477}), 2);
  EXPECT_EQ(detector.Line(), " 9");
}

// Sixteen digits of 100 ms with pauses of 100 ms are too fast for the block
// decision, but what it reports was sent, in order, each digit once.
TEST(DtmfClassic, FastDialingGivesNoFalseDigit) {
  constexpr std::string_view kAll = "123A456B789C*0#D";
  for (const uint32_t rate : {8000u, 11025u, 44100u}) {
    std::vector<float> stream(kHistory, 0.0f);
    const auto add = [&](std::initializer_list<float> hz, double ms) {
      const auto n = static_cast<std::size_t>(ms * rate / 1000);
      for (std::size_t i = 0; i < n; ++i) {
        double x = 0;
        for (const float f : hz)
          x +=
              2000 * std::sin(2 * std::numbers::pi * f * static_cast<double>(stream.size()) / rate);
        stream.push_back(static_cast<float>(x));
      }
    };
    add({}, 300);
    for (std::size_t i = 0; i < kAll.size(); ++i) {
      add({kDtmfLowGroup[i / 4], kDtmfHighGroup[i % 4]}, 100);
      add({}, 100);
    }
    add({}, 500);
    DtmfDetector detector;
    detector.InitDtmf(rate);
    for (std::size_t at = 0; at + kBlockSize <= stream.size(); at += kNewSamples)
      (void)detector.DetectDtmf(std::span<const float, kBlockSize>(stream.data() + at, kBlockSize),
                                {});
    std::size_t next = 0;
    for (const char c : detector.Line()) {
      if (c == ' ') continue;
      next = kAll.find(c, next);
      ASSERT_NE(next, std::string_view::npos) << rate << ": " << detector.Line();
      ++next;
    }
  }
}

TEST_F(DtmfFixture, StartsWithOneSpace) {
  EXPECT_EQ(detector.Line(), " ");
  EXPECT_FALSE(detector.GateOpen());
}

TEST_F(DtmfFixture, ThreeBlockBurstEntersDigitOnce) {
  EXPECT_EQ(Feed(Tones({697, 1209}), 3), 1);
  EXPECT_EQ(detector.Line(), " 1");
}

TEST_F(DtmfFixture, SingleBlockIsNotEnough) {
  EXPECT_EQ(Feed(Tones({697, 1209}), 1), 0);
  Silence(3);
  EXPECT_EQ(detector.Line(), " ");
}

TEST_F(DtmfFixture, TwoTonesOfOneGroupGiveNothing) {
  Feed(Tones({697, 770}), 4);
  Feed(Tones({697, 770, 1209}), 4);
  Feed(Tones({1209, 1336}), 4);
  Feed(Tones({941, 1209, 1336}), 4);
  EXPECT_EQ(detector.Line(), " ");
}

TEST_F(DtmfFixture, QuietPairGivesNothing) {
  Block quiet = Tones({697, 1209});
  for (float& x : quiet) x *= 0.01f;  // about 80 dB
  Feed(quiet, 4);
  EXPECT_EQ(detector.Line(), " ");
}

TEST_F(DtmfFixture, RepeatNeedsTwoSilentBlocks) {
  const Block five = Tones({770, 1336});
  Feed(five, 3);
  Silence(1);
  Feed(five, 3);
  EXPECT_EQ(detector.Line(), " 5");
  Silence(2);
  Feed(five, 3);
  EXPECT_EQ(detector.Line(), " 55");
}

TEST_F(DtmfFixture, LongSilenceSeparatesGroupsWithOneSpace) {
  Feed(Tones({697, 1209}), 3);
  EXPECT_EQ(Silence(kSpaceAfter - 1), 0);
  EXPECT_EQ(Silence(1), 1);
  EXPECT_EQ(detector.Line(), " 1 ");
  EXPECT_EQ(Silence(100), 0);
  Feed(Tones({697, 1336}), 3);
  EXPECT_EQ(detector.Line(), " 1 2");
}

TEST_F(DtmfFixture, FullLineStartsAgain) {
  const Block one = Tones({697, 1209});
  for (int i = 0; i < 30; ++i) {
    Feed(one, 2);
    Silence(2);
  }
  EXPECT_EQ(detector.Line(), " " + std::string(30, '1'));
  Feed(one, 2);
  EXPECT_EQ(detector.Line(), "1");
}

struct DigitCase {
  float low;
  float high;
  char digit;
};

class DtmfDigits : public ::testing::TestWithParam<DigitCase> {};

// Quiet and loud, at the slowest and fastest rates: a loud tone leaks into
// its group's neighbours above the presence level (at 48000 Hz by 20 dB less
// than itself), and that leakage is not a second tone.
TEST_P(DtmfDigits, EachPairGivesItsDigit) {
  for (const uint32_t rate : {kRate, 8000u, 48000u}) {
    for (const double amplitude : {200.0, 1000.0, 16000.0}) {
      DtmfDetector detector;
      detector.InitDtmf(rate);
      const Block block = Tones({GetParam().low, GetParam().high}, amplitude, rate);
      const DtmfGateContext context;
      for (int i = 0; i < 2; ++i) static_cast<void>(detector.DetectDtmf(block, context));
      EXPECT_EQ(detector.Line(), std::string(" ") + GetParam().digit)
          << amplitude << " at " << rate << " Hz";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllSixteen, DtmfDigits,
                         ::testing::Values(DigitCase{697, 1209, '1'}, DigitCase{697, 1336, '2'},
                                           DigitCase{697, 1477, '3'}, DigitCase{697, 1633, 'A'},
                                           DigitCase{770, 1209, '4'}, DigitCase{770, 1336, '5'},
                                           DigitCase{770, 1477, '6'}, DigitCase{770, 1633, 'B'},
                                           DigitCase{852, 1209, '7'}, DigitCase{852, 1336, '8'},
                                           DigitCase{852, 1477, '9'}, DigitCase{852, 1633, 'C'},
                                           DigitCase{941, 1209, '*'}, DigitCase{941, 1336, '0'},
                                           DigitCase{941, 1477, '#'}, DigitCase{941, 1633, 'D'}));

TEST(DtmfLevel, SilenceIsMinusInfinity) {
  const Block silence{};
  EXPECT_TRUE(std::isinf(DtmfDetector::ToneLevel(silence, 697, kRate)));
}

TEST(DtmfLevel, SineOfAmplitudeAGivesTwentyLogAN2) {
  // A sine of amplitude A on a whole number of cycles: |X| = A N / 2.
  const float hz = 64.0f * kRate / kBlockSize;
  const Block block = Tones({hz});
  EXPECT_NEAR(DtmfDetector::ToneLevel(block, hz, kRate), 20.0 * std::log10(1000.0 * 1024.0), 0.01);
}

// Activation sequence: digits sent as bursts with two silent blocks between.
class DtmfGate : public DtmfFixture {
 protected:
  void Send(std::string_view digits) {
    for (const char c : digits) {
      const auto index = std::string_view("123A456B789C*0#D").find(c);
      constexpr std::array<float, 4> low = {697, 770, 852, 941};
      constexpr std::array<float, 4> high = {1209, 1336, 1477, 1633};
      Feed(Tones({low[index / 4], high[index % 4]}), 2);
      Silence(2);
    }
  }
};

struct GateCase {
  std::string_view sent;  // groups separated by ' ' are separated by a long pause
  bool opens;
};

class DtmfGateCases : public DtmfGate, public ::testing::WithParamInterface<GateCase> {};

TEST_P(DtmfGateCases, SequenceMustStandAlone) {
  detector.SetActivation("123", 1.0f);
  std::string_view rest = GetParam().sent;
  while (!rest.empty()) {
    const auto space = rest.find(' ');
    Send(rest.substr(0, space));
    if (space == std::string_view::npos) break;
    Silence(kSpaceAfter);
    rest.remove_prefix(space + 1);
  }
  Silence(kSequenceAfter);
  EXPECT_EQ(detector.GateOpen(), GetParam().opens) << detector.Line();
}

INSTANTIATE_TEST_SUITE_P(Sequences, DtmfGateCases,
                         ::testing::Values(GateCase{"123", true}, GateCase{"9 123", true},
                                           GateCase{"4123", false}, GateCase{"12", false},
                                           GateCase{"1234", false}));

TEST_F(DtmfGate, ClosedRecorderOrEmptySequenceNeverOpens) {
  Send("123");
  Silence(kSequenceAfter);
  EXPECT_FALSE(detector.GateOpen());  // no sequence set

  detector.InitDtmf(kRate);
  detector.SetActivation("123", 1.0f);
  context.recorderOpen = false;
  Send("123");
  Silence(kSequenceAfter);
  EXPECT_FALSE(detector.GateOpen());
}

TEST_F(DtmfGate, GateClosesAfterItsTime) {
  detector.SetActivation("12", 0.5f);  // 3000 centiseconds
  Send("12");                          // leaves two silent blocks behind
  Silence(kSequenceAfter - 3);
  ASSERT_FALSE(detector.GateOpen());
  const uint32_t openedAt = context.nowCentiseconds;
  Silence(1);
  ASSERT_TRUE(detector.GateOpen());

  Send("77");  // new digits do not restart the gate
  context.nowCentiseconds = openedAt + 3000;
  static_cast<void>(detector.DetectDtmf(Block{}, context));
  EXPECT_TRUE(detector.GateOpen());
  context.nowCentiseconds += 1;
  static_cast<void>(detector.DetectDtmf(Block{}, context));
  EXPECT_FALSE(detector.GateOpen());
}

}  // namespace
}  // namespace sonarch
