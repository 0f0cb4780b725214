#include "tones/morse_decoder.h"

#include <gtest/gtest.h>

#include <array>
#include <regex>
#include <string>
#include <vector>

namespace sonarch {
namespace {

constexpr uint16_t kHeight = 100;
constexpr float kKeyDown = 10.0f;  // strong bin: a small profile value
constexpr std::array<MorseEntry, 12> kCode = {{{" ", ""},
                                               {"A", ".-"},
                                               {"E", "."},
                                               {"I", ".."},
                                               {"M", "--"},
                                               {"O", "---"},
                                               {"P", ".--."},
                                               {"R", ".-."},
                                               {"S", "..."},
                                               {"T", "-"},
                                               {"N", "-."},
                                               {"<SK>", "...-.-"}}};

class RecordingEffects : public CwSideEffects {
 public:
  void NoteOn() override { ++notesOn; }
  void NoteOff() override { ++notesOff; }
  void SendStateChanged() override { ++sendChanges; }
  int notesOn = 0;
  int notesOff = 0;
  int sendChanges = 0;
};

// Each engine block brings 1759 new samples at 44100 Hz in four ticks.
constexpr double kTickMs = 1759.0 / 4 * 1000.0 / 44100.0;

// A keyed signal as on/off intervals in milliseconds.
class Keyer {
 public:
  explicit Keyer(double wpm) : dotMs_(1200.0 / wpm) {}

  // One character's dots and dashes followed by the letter gap.
  Keyer& Pattern(std::string_view pattern) {
    for (const char element : pattern) {
      Add(true, element == '.' ? 1 : 3);
      Add(false, 1);
    }
    Add(false, 2);
    return *this;
  }
  Keyer& Text(std::string_view text) {
    for (const char c : text) {
      if (c == ' ') Add(false, 4);  // with the letter gap: seven units
      for (const MorseEntry& entry : kCode) {
        if (entry.text.size() == 1 && entry.text[0] == c) Pattern(entry.pattern);
      }
    }
    return *this;
  }

  // The key state at the start of each tick, as the engine's analysis of
  // consecutive ticks (a quarter of a block's new samples at 44100 Hz) sees it.
  [[nodiscard]] std::vector<bool> Ticks() const {
    std::vector<bool> ticks;
    double start = 0.0;
    for (const auto& [down, ms] : intervals_) {
      const double end = start + ms;
      while (static_cast<double>(ticks.size()) * kTickMs < end) ticks.push_back(down);
      start = end;
    }
    return ticks;
  }

 private:
  void Add(bool down, int units) {
    if (!intervals_.empty() && intervals_.back().first == down) {
      intervals_.back().second += units * dotMs_;
    } else {
      intervals_.emplace_back(down, units * dotMs_);
    }
  }

  double dotMs_;
  std::vector<std::pair<bool, double>> intervals_;
};

std::vector<bool> Keying(std::string_view text, double wpm) {
  return Keyer(wpm).Text(text).Ticks();
}
std::vector<bool> Pattern(std::string_view pattern, double wpm) {
  return Keyer(wpm).Pattern(pattern).Ticks();
}

constexpr std::string_view kLearn = "PARIS PARIS PARIS PARIS ";

class MorseDecoderTest : public ::testing::Test {
 protected:
  // As the CW window does when it opens.
  MorseDecoderTest() { decoder.FullReset(); }

  // The profile the engine builds: H - trunc(magnitude / 5000 * H) per column,
  // with the signal at the centre column.
  void Feed(const std::vector<bool>& keyed, bool sending = false) {
    std::vector<float> levels;
    for (const bool down : keyed) levels.push_back(down ? keyDown : static_cast<float>(kHeight));
    FeedLevels(levels, sending);
  }
  // The centre column's value tick by tick; the others read noise.
  void FeedLevels(const std::vector<float>& levels, bool sending = false) {
    for (const float level : levels) {
      std::array<float, kCwProfileColumns> profile;
      profile.fill(static_cast<float>(kHeight));
      profile[decoder.Tuning().centre] = level;
      decoder.Tick(profile, kHeight, sending);
    }
  }
  void Silence(int ticks) { Feed(std::vector<bool>(static_cast<std::size_t>(ticks), false)); }

  float keyDown = kKeyDown;
  MorseTables tables{kCode};
  SendBuffer sendBuffer;
  RecordingEffects effects;
  MorseDecoder decoder{tables, sendBuffer, effects};
};

TEST_F(MorseDecoderTest, StartsLocking) {
  EXPECT_EQ(decoder.ReceiveStateText(), "Locking...  ");
  EXPECT_EQ(decoder.ReceiveSpeedText(), "");
  EXPECT_EQ(decoder.SendStateText(), "Locking...");
}

struct SpeedCase {
  double wpm;
  int wordSpeed;  // expected readout, words per minute
  int letterSpeed;
};

class MorseSpeeds : public MorseDecoderTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(MorseSpeeds, DecodesWordsAndShowsTrueSpeed) {
  Silence(10);
  Feed(Keying(kLearn, GetParam().wpm));
  Feed(Keying("MORSE TEST ", GetParam().wpm));
  EXPECT_EQ(decoder.ReceiveStateText(), "Locked...    ");
  const std::string display(decoder.Display());
  // The characters heard while the timing was learned are read once it is
  // known: nothing is lost from the start.
  EXPECT_EQ(display, std::string(kLearn) + "MORSE TEST ");
  char speeds[64];
  std::snprintf(speeds, sizeof speeds, "Word Speed = %02d - Letter Speed = %02d",
                GetParam().wordSpeed, GetParam().letterSpeed);
  EXPECT_EQ(decoder.ReceiveSpeedText(), speeds);
}

// Taken at lock, while the gap averages still held some longer gaps, the
// readout was slow; refreshed at every word space it reads the sender's speed
// to within one word per minute.
INSTANTIATE_TEST_SUITE_P(TwoSpeeds, MorseSpeeds,
                         ::testing::Values(SpeedCase{20, 21, 19}, SpeedCase{12, 12, 11}));

class LockedDecoder : public MorseDecoderTest {
 protected:
  static constexpr double kWpm = 20;
  void SetUp() override {
    Silence(10);
    Feed(Keying(kLearn, kWpm));
    ASSERT_EQ(decoder.ReceiveState(), MorseDecoder::kLocked);
  }
  void Send(std::string_view text) { Feed(Keying(text, kWpm)); }
};

TEST_F(MorseDecoderTest, SteadyCarrierGivesOneEdgeAndNoCharacter) {
  Silence(4);
  Feed(std::vector<bool>(500, true));
  EXPECT_EQ(decoder.ReceiveChar(), "");  // the first edge after a reset is not timed
  Silence(50);
  Feed(std::vector<bool>(500, true));
  EXPECT_EQ(decoder.ReceiveChar(), "\x1b");
  EXPECT_EQ(decoder.Display(), "");
  EXPECT_EQ(decoder.ElementString(), "");
}

TEST_F(MorseDecoderTest, NoEdgeBeforeFourNoiseTicks) {
  Silence(3);
  Feed(std::vector<bool>(5, true));
  Silence(3);
  Feed(std::vector<bool>(5, true));
  EXPECT_EQ(decoder.ReceiveChar(), "");
}

TEST_F(MorseDecoderTest, MarksOfOneLengthAreNeverClassified) {
  Silence(10);
  const std::vector<bool> dot = Pattern(".", 20);
  std::vector<bool> marks;
  // Two untimed marks, then sixteen learned ones: the seventeenth relocks.
  for (int i = 0; i < 18; ++i) marks.insert(marks.end(), dot.begin(), dot.end());
  Feed(marks);
  EXPECT_GT(decoder.Statistics().markMin, 0);
  Feed(dot);
  EXPECT_EQ(decoder.Statistics().markMax, 0);
  EXPECT_EQ(decoder.Display(), "");
  EXPECT_EQ(decoder.ReceiveStateText(), "Locking...  ");
}

TEST_F(MorseDecoderTest, KeyUpRightAfterKeyDownIsIgnored) {
  // A slow speed, so that one tick is below a sixteenth of a dot.
  constexpr double kSlow = 5;  // about 20 ticks a dot
  Silence(10);
  for (int i = 0; i < 4 && decoder.ReceiveState() != MorseDecoder::kLocked; ++i) {
    Feed(Keying(kLearn, kSlow));
  }
  ASSERT_EQ(decoder.ReceiveState(), MorseDecoder::kLocked);
  std::vector<bool> keyed = Keying("TEST ", kSlow);
  keyed[1] = false;  // one tick into the first dash
  Feed(keyed);
  EXPECT_TRUE(decoder.Display().ends_with("PARIS TEST ")) << decoder.Display();
}

TEST_F(LockedDecoder, OverLongCharactersRelockAfterFour) {
  std::vector<bool> keyed;
  const std::vector<bool> overLong = Pattern("...........", kWpm);
  for (int i = 0; i < 3; ++i) keyed.insert(keyed.end(), overLong.begin(), overLong.end());
  Feed(keyed);
  EXPECT_EQ(decoder.ReceiveState(), MorseDecoder::kLocked);
  Feed(overLong);
  EXPECT_EQ(decoder.ReceiveStateText(), "Locking...  ");
}

TEST_F(LockedDecoder, UnknownCodeShowsEscape) {
  Send("PARIS ");
  Feed(Pattern("--.--", kWpm));
  Silence(100);
  EXPECT_TRUE(decoder.Display().ends_with("PARIS \x1b ")) << decoder.Display();
}

TEST_F(LockedDecoder, LongTextLosesItsFirst62Characters) {
  std::size_t longest = 0;
  int drops = 0;
  const std::vector<bool> word = Keying("PARIS ", kWpm);
  for (int i = 0; i < 45; ++i) {
    for (const bool down : word) {
      const std::size_t before = decoder.Display().size();
      Feed({down});
      const std::size_t after = decoder.Display().size();
      longest = std::max(longest, after);
      if (after < before) {
        EXPECT_EQ(after, before + 1 - 62);
        ++drops;
      }
    }
  }
  EXPECT_EQ(longest, 247u);
  EXPECT_GE(drops, 1);
  EXPECT_TRUE(decoder.Display().ends_with("PARIS PARIS "));
}

TEST_F(LockedDecoder, PauseLastsUntilTheNextRefresh) {
  decoder.TogglePause();
  EXPECT_EQ(decoder.ReceiveStateText(), "-Paused-    ");
  EXPECT_EQ(decoder.ReceiveSpeedText(), "");
  decoder.RefreshStatus();
  EXPECT_EQ(decoder.ReceiveStateText(), "Locked...    ");
}

TEST_F(LockedDecoder, SendingPausesReceiving) {
  const std::string before(decoder.Display());
  ASSERT_TRUE(sendBuffer.Append('E'));
  const int changes = effects.sendChanges;
  decoder.RefreshStatus();
  EXPECT_EQ(decoder.SendStateText(), "SENDING...");
  EXPECT_EQ(decoder.SendSpeedText(), "Word Speed = 13 - Letter Speed = 18");
  EXPECT_EQ(decoder.ReceiveStateText(), "-Paused-    ");
  EXPECT_EQ(effects.sendChanges, changes + 1);
  Feed(Keying("TEST ", kWpm), true);
  EXPECT_EQ(decoder.Display(), before);

  sendBuffer.Advance();
  decoder.RefreshStatus();
  EXPECT_EQ(decoder.SendStateText(), "Locking...");
  EXPECT_EQ(decoder.ReceiveStateText(), "Locked...    ");
}

TEST_F(LockedDecoder, SignalsKeepTheirOwnTimingAndText) {
  const std::string first(decoder.Display());
  decoder.SwitchSignal(2);
  decoder.RefreshStatus();
  EXPECT_EQ(decoder.ReceiveStateText(), "Locking...  ");
  EXPECT_EQ(decoder.Display(), "");
  decoder.SwitchSignal(1);
  decoder.RefreshStatus();
  EXPECT_EQ(decoder.ReceiveStateText(), "Locked...    ");
  EXPECT_EQ(decoder.Display(), first);
}

TEST_F(LockedDecoder, FullResetForgetsEverything) {
  ASSERT_TRUE(sendBuffer.Append('E'));
  const int notesOff = effects.notesOff;
  decoder.FullReset();
  EXPECT_EQ(decoder.Display(), "");
  EXPECT_EQ(sendBuffer.Text(), "");
  EXPECT_FALSE(decoder.Statistics().Locked());
  EXPECT_EQ(decoder.Statistics().spaceMax, 0);
  EXPECT_GT(effects.notesOff, notesOff);
}

TEST_F(LockedDecoder, SoftResetKeepsTheTiming) {
  decoder.SoftReset();
  EXPECT_TRUE(decoder.Statistics().Locked());
  EXPECT_EQ(decoder.ReceiveStateText(), "Locked...    ");
  Silence(10);
  // The first two marks after the reset are not timed, but they are read
  // with the timing kept.
  Send("EE TEST ");
  EXPECT_TRUE(decoder.Display().ends_with("PARIS EE TEST ")) << decoder.Display();
}

TEST_F(MorseDecoderTest, AutoDriftFollowsTheStrongestNearbyColumn) {
  std::array<float, kCwProfileColumns> profile;
  profile.fill(static_cast<float>(kHeight));
  profile[14] = 5;
  decoder.Tick(profile, kHeight, false);
  EXPECT_EQ(decoder.Peak(), 14);
  decoder.Tuning().autoDrift = false;
  decoder.Tick(profile, kHeight, false);
  EXPECT_EQ(decoder.Peak(), 15);
}

TEST_F(MorseDecoderTest, CentreAtTheEdgeStaysInsideTheProfile) {
  std::array<float, kCwProfileColumns> profile;
  profile.fill(static_cast<float>(kHeight));
  decoder.Tuning().centre = 0;
  decoder.Tuning().noiseAverage = 7;
  decoder.Tick(profile, kHeight, false);
  EXPECT_EQ(decoder.Peak(), 0);
}

TEST_F(MorseDecoderTest, AutoLevelMovesTheThresholdBetweenToneAndNoise) {
  Silence(10);
  Feed(Keying(kLearn, 20));
  EXPECT_EQ(decoder.Tuning().threshold, 55);  // 100 - (100 - 10) / 2

  decoder.FullReset();
  decoder.Tuning().threshold = 45;
  decoder.Tuning().autoLevel = false;
  Silence(10);
  Feed(Keying(kLearn, 20));
  EXPECT_EQ(decoder.Tuning().threshold, 45);
}

// A received tone rises over its first ticks. Its level is that of the whole
// tone: taken from its rise, the threshold would sit near the noise.
TEST_F(MorseDecoderTest, ThresholdGoesHalfwayToTheToneNotToItsRise) {
  Silence(10);
  int held = 0;  // ticks the key has been down
  for (const bool down : Keying(kLearn, 20)) {
    held = down ? held + 1 : 0;
    std::array<float, kCwProfileColumns> profile;
    profile.fill(static_cast<float>(kHeight));
    if (down) profile[decoder.Tuning().centre] = held == 1 ? 45.0f : held == 2 ? 40.0f : 10.0f;
    decoder.Tick(profile, kHeight, false);
  }
  EXPECT_EQ(decoder.Tuning().threshold, 55);  // 100 - (100 - 10) / 2
}

// A tone far above the display's full scale draws far below zero, where no
// threshold can go: the threshold goes to the top of the scale instead, and
// the gaps between elements, shorter than four ticks at 35 words per minute,
// are never blocked by a restart of the noise average.
TEST_F(MorseDecoderTest, ToneFarAboveFullScaleDecodesAtSpeed) {
  keyDown = -300;
  Silence(10);
  Feed(Keying(kLearn, 35));
  Feed(Keying("MORSE TEST ", 35));
  EXPECT_EQ(decoder.Tuning().threshold, 1);
  EXPECT_TRUE(decoder.Display().ends_with("PARIS PARIS MORSE TEST ")) << decoder.Display();
}

// Where each run of key-up ticks of at least `minimum` starts and how long it is.
std::vector<std::pair<std::size_t, std::size_t>> Gaps(const std::vector<bool>& keyed,
                                                      std::size_t minimum) {
  std::vector<std::pair<std::size_t, std::size_t>> gaps;
  for (std::size_t i = 0; i < keyed.size();) {
    std::size_t end = i;
    while (end < keyed.size() && !keyed[end]) ++end;
    if (end - i >= minimum && i > 0 && end < keyed.size()) gaps.emplace_back(i, end - i);
    i = std::max(end, i + 1);
  }
  return gaps;
}

TEST_F(LockedDecoder, OneTickSpikesInTheGapsAreIgnored) {
  std::vector<bool> keyed = Keying("TEST TEST ", kWpm);
  for (const auto& [start, length] : Gaps(keyed, 4)) keyed[start + length / 2] = true;
  Feed(keyed);
  EXPECT_TRUE(decoder.Display().ends_with("PARIS TEST TEST ")) << decoder.Display();
}

// A spike of two ticks passes as a mark. In the first letter gap it can leave
// the longest space learned too short for any letter gap; the decoder learns
// its spaces again and still locks.
TEST_F(MorseDecoderTest, SplitFirstLetterGapIsLearnedAgain) {
  Silence(10);
  std::vector<bool> keyed = Keying(kLearn, 20);
  const auto gaps = Gaps(keyed, 10);
  ASSERT_FALSE(gaps.empty());
  // Late in the gap between P and A, so that its first part becomes the
  // longest space learned.
  const auto [start, length] = gaps.front();
  keyed[start + length - 4] = keyed[start + length - 3] = true;
  Feed(keyed);
  Feed(Keying(kLearn, 20));
  Feed(Keying("MORSE TEST ", 20));
  EXPECT_EQ(decoder.ReceiveStateText(), "Locked...    ");
  EXPECT_TRUE(decoder.Display().ends_with("MORSE TEST ")) << decoder.Display();
}

// A weaker tone than the first threshold expects: with nothing measured yet
// the threshold goes halfway between the noise and the profile's top.
TEST_F(MorseDecoderTest, ToneBelowTheFirstThresholdIsFound) {
  keyDown = 48.0f;  // the noise is at 100
  Silence(10);
  Feed(Keying(kLearn, 20));
  Feed(Keying("MORSE TEST ", 20));
  EXPECT_TRUE(decoder.Display().ends_with("MORSE TEST ")) << decoder.Display();
}

// Marks cut into pieces before the threshold settled leave extremes that
// make every real mark a dash; a mark twice the longest learned shows it.
TEST_F(MorseDecoderTest, MarksCutUpWhileSettlingAreLearnedAgain) {
  Silence(10);
  for (const int length : {2, 5, 2, 4, 2, 5}) {
    Feed(std::vector<bool>(static_cast<std::size_t>(length), true));
    Silence(6);
  }
  Feed(Keying(kLearn, 20));
  Feed(Keying(kLearn, 20));
  Feed(Keying("MORSE TEST ", 20));
  EXPECT_TRUE(decoder.Display().ends_with("MORSE TEST ")) << decoder.Display();
}

// Marks and gaps in ticks, key down first; at 20 words per minute a unit is
// six ticks.
std::vector<bool> Alternating(std::initializer_list<int> ticks) {
  std::vector<bool> keyed;
  bool down = true;
  for (const int length : ticks) {
    keyed.insert(keyed.end(), static_cast<std::size_t>(length), down);
    down = !down;
  }
  return keyed;
}

// Two elements run together make the longest mark learned: a dash lies
// nearer the shortest mark than that one, and would read as a dot until ten
// dashes were averaged, which then never happens.
TEST_F(MorseDecoderTest, DashesAreNotMeasuredAgainstTwoMarksRunTogether) {
  Silence(10);
  // The first two marks are not timed; then a dot, a dash and a dot run
  // together, and one long dash.
  Feed(Alternating({6, 18, 6, 18, 6, 18, 32, 18, 22, 18}));
  Feed(Keying(kLearn, 20));
  Feed(Keying("MORSE TEST ", 20));
  EXPECT_TRUE(decoder.Display().ends_with("MORSE TEST ")) << decoder.Display();
}

// Noise before the signal can leave a shortest space longer than the gaps
// inside characters. Those are then never averaged, the element gap is
// learned from letter gaps, and characters run together: the timing is
// learned again once the element gap averages twice the dot.
TEST_F(MorseDecoderTest, ElementGapLearnedFromLetterGapsIsLearnedAgain) {
  Silence(10);
  // Dots in the noise, the first two not timed, with spaces of 43 and 13
  // ticks: the shortest space learned is longer than two element gaps.
  Feed(Alternating({6, 30, 6, 43, 6, 13}));
  Feed(Keying(kLearn, 20));
  Feed(Keying(kLearn, 20));
  Feed(Keying("MORSE TEST ", 20));
  EXPECT_TRUE(decoder.Display().ends_with("MORSE TEST ")) << decoder.Display();
}

TEST_F(LockedDecoder, OneTickDropoutsInsideMarksAreIgnored) {
  std::vector<bool> keyed = Keying("MORSE TEST ", kWpm);
  for (std::size_t i = 2; i + 2 < keyed.size(); ++i) {
    if (keyed[i - 2] && keyed[i - 1] && keyed[i] && keyed[i + 1] && keyed[i + 2]) {
      keyed[i] = false;
      i += 3;
    }
  }
  Feed(keyed);
  EXPECT_TRUE(decoder.Display().ends_with("PARIS MORSE TEST ")) << decoder.Display();
}

// At 40 words per minute an element gap is three ticks. Where all but one of
// them read as tone, two elements run into one mark; next to a dash it is cut
// at that tick. (Two dots run together this way are as long as a dash, and
// stay one.)
TEST_F(MorseDecoderTest, ElementsRunTogetherAreCutAtTheirOneTickGap) {
  constexpr float kJustAboveThreshold = 60;  // it settles halfway between 10 and 100
  constexpr double kFast = 40;
  constexpr std::size_t kLongestDot = 4;
  Silence(10);
  Feed(Keying(kLearn, kFast));
  const std::vector<bool> keyed = Keying("MORSE TEST ", kFast);
  std::vector<float> levels;
  for (const bool down : keyed) levels.push_back(down ? keyDown : static_cast<float>(kHeight));
  const auto markLength = [&](std::size_t i, int step) {
    std::size_t length = 0;
    for (; i < keyed.size() && keyed[i]; i += static_cast<std::size_t>(step)) ++length;
    return length;
  };
  for (const auto& [start, length] : Gaps(keyed, 1)) {
    const bool nextToADash =
        markLength(start - 1, -1) > kLongestDot || markLength(start + length, 1) > kLongestDot;
    if (length > kLongestDot || !nextToADash) continue;
    for (std::size_t i = start; i < start + length; ++i) levels[i] = keyDown;
    levels[start + length / 2] = kJustAboveThreshold;
  }
  FeedLevels(levels);
  EXPECT_TRUE(decoder.Display().ends_with("PARIS MORSE TEST ")) << decoder.Display();
}

// Before ten dashes are averaged, a mark of two dashes run together is longer
// than twice the longest mark learned, which otherwise shows marks cut up
// while the threshold settled: the timing would be learned again and the
// next words lost.
TEST_F(MorseDecoderTest, ElementsRunTogetherWhileLearningAreCutToo) {
  constexpr double kFast = 40;
  Silence(10);
  Feed(Keying("PARIS PARIS ", kFast));  // eight dashes
  std::vector<bool> keyed = Keying("MORSE TEST ", kFast);
  const auto [start, length] = Gaps(keyed, 1).front();  // inside the M
  for (std::size_t i = start; i + 1 < start + length; ++i) keyed[i] = true;
  Feed(keyed);
  EXPECT_TRUE(decoder.Display().ends_with("PARIS MORSE TEST ")) << decoder.Display();
}

// While the timing is learned from the extremes, a longest mark of two dashes
// run together lies so far from a dash that every dash would read as a dot,
// and the dash average would rest on that one mark for good.
TEST_F(MorseDecoderTest, DashesAreNotMeasuredAgainstALongestMarkOfTwo) {
  Silence(10);
  // The first two marks are not timed; then a dot, and two dashes run
  // together, at 40 words per minute.
  Feed(Alternating({4, 3, 4, 3, 4, 3, 21, 9}));
  Feed(Keying(kLearn, 40));
  Feed(Keying("MORSE TEST ", 40));
  EXPECT_TRUE(decoder.Display().ends_with("MORSE TEST ")) << decoder.Display();
}

TEST_F(MorseDecoderTest, ZeroHeightDoesNothing) {
  std::array<float, kCwProfileColumns> profile{};
  for (int i = 0; i < 20; ++i) decoder.Tick(profile, 0, false);
  EXPECT_EQ(decoder.ReceiveChar(), "");
  EXPECT_EQ(decoder.Tuning().threshold, 45);
}

}  // namespace
}  // namespace sonarch
