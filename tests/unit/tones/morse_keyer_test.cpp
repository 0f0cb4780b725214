#include "tones/morse_keyer.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sonarch {
namespace {

constexpr std::array<MorseEntry, 8> kCode = {{{" ", ""},
                                              {"A", ".-"},
                                              {"C", "-.-."},
                                              {"D", "-.."},
                                              {"E", "."},
                                              {"Q", "--.-"},
                                              {"T", "-"},
                                              {"<AR>", ".-.-."}}};
constexpr uint32_t kPeriodMs = 55;

// A millisecond clock that plays the timer's callbacks and records the notes.
class Simulation : public KeyerTimer, public CwSideEffects {
 public:
  void StartPeriodic() override {
    ++periodicStarts;
    periodic = true;
  }
  void StopPeriodic() override { periodic = false; }
  void StartInterval(uint32_t ms) override { due = now + ms; }
  [[nodiscard]] uint32_t NowMs() const override { return now; }
  void NoteOn() override { notes.push_back({true, now}); }
  void NoteOff() override { notes.push_back({false, now}); }
  void SendStateChanged() override {}

  void Run(MorseKeyer& keyer, uint32_t ms) {
    for (const uint32_t end = now + ms; now < end;) {
      ++now;
      if (due && *due == now) {
        due.reset();
        keyer.IntervalExpired();
      }
      if (periodic && now % kPeriodMs == 0) keyer.PeriodicTick();
    }
  }

  struct Note {
    bool on;
    uint32_t at;
  };
  uint32_t now = 0;
  bool periodic = false;
  int periodicStarts = 0;
  std::optional<uint32_t> due;
  std::vector<Note> notes;
};

class MorseKeyerTest : public ::testing::Test {
 protected:
  MorseKeyerTest() {
    keyer.SetTiming(18, 13);
    keyer.FullReset();
  }

  // Lengths of the marks sent, in ms; the resets' extra note-offs are not marks.
  std::vector<uint32_t> Marks() const {
    std::vector<uint32_t> marks;
    std::optional<uint32_t> on;
    for (const auto& note : sim.notes) {
      if (note.on) {
        on = note.at;
      } else if (on) {
        marks.push_back(note.at - *on);
        on.reset();
      }
    }
    return marks;
  }

  // Silence between the end of mark i and the start of mark i + 1.
  std::vector<uint32_t> Gaps() const {
    std::vector<uint32_t> gaps;
    std::optional<uint32_t> off;
    bool inMark = false;
    for (const auto& note : sim.notes) {
      if (note.on) {
        if (off) gaps.push_back(note.at - *off);
        inMark = true;
      } else if (inMark) {
        off = note.at;
        inMark = false;
      }
    }
    return gaps;
  }

  MorseTables tables{kCode};
  SendBuffer buffer;
  Simulation sim;
  MorseDecoder decoder{tables, buffer, sim};
  MorseKeyer keyer{tables, buffer, decoder, sim, sim};
};

TEST_F(MorseKeyerTest, TimingFromTheSpeeds) {
  EXPECT_EQ(keyer.DotMs(), 66u);
  EXPECT_EQ(keyer.DashMs(), 198u);
  EXPECT_EQ(keyer.ElementSpaceMs(), 66u);
  EXPECT_EQ(keyer.LetterSpaceMs(), 368u);
  keyer.SetTiming(0, 13);  // ignored
  EXPECT_EQ(keyer.DotMs(), 66u);
}

// The gaps are the speeds' own, whatever the phase of the periodic step:
// element space inside a character, letter space after it, and a space
// character adds a second letter space.
TEST_F(MorseKeyerTest, SendsExactGaps) {
  struct Case {
    std::string_view text;
    std::vector<uint32_t> marks;
    std::vector<uint32_t> gaps;
  };
  const Case cases[] = {
      {"c", {198, 66, 198, 66}, {66, 66, 66}},  // lower case goes as upper case
      {"ET", {66, 198}, {368}},
      {"E E", {66, 66}, {2 * 368}},
  };
  for (const Case& c : cases) {
    for (const uint32_t phase : {0u, 17u, 54u}) {
      sim = {};
      keyer.FullReset();
      sim.Run(keyer, phase);
      keyer.QueueString(c.text);
      sim.Run(keyer, 3000);
      EXPECT_EQ(Marks(), c.marks) << c.text << " after " << phase << " ms";
      EXPECT_EQ(Gaps(), c.gaps) << c.text << " after " << phase << " ms";
    }
  }
}

TEST_F(MorseKeyerTest, DashOf255MsIsSent) {
  keyer.SetTiming(14, 13);  // dot 85 ms
  ASSERT_TRUE(keyer.QueueCharacter('T'));
  sim.Run(keyer, 2000);
  EXPECT_EQ(Marks(), (std::vector<uint32_t>{255}));
}

TEST_F(MorseKeyerTest, UnknownCharactersAreDropped) {
  EXPECT_TRUE(keyer.QueueCharacter('#'));
  EXPECT_EQ(buffer.Text(), "");
}

TEST_F(MorseKeyerTest, MacroSpacesCollapse) {
  keyer.QueueString("CQ  DE");
  EXPECT_EQ(buffer.Text(), "CQ DE ");
  keyer.QueueString(" CQ");  // the space follows the previous macro's space
  EXPECT_EQ(buffer.Text(), "CQ DE CQ ");
}

TEST_F(MorseKeyerTest, RefusedCharacterEndsTheMacro) {
  for (int i = 0; i < 246; ++i) ASSERT_TRUE(keyer.QueueCharacter('E'));
  keyer.QueueString("TTT");
  EXPECT_EQ(buffer.Text().size(), 247u);
  EXPECT_EQ(buffer.Text().back(), 'T');
  EXPECT_FALSE(keyer.QueueCharacter('E'));
}

TEST_F(MorseKeyerTest, PeriodicStepStopsWhenDoneAndRestarts) {
  keyer.QueueString("E");
  EXPECT_TRUE(sim.periodic);
  sim.Run(keyer, 200);
  EXPECT_TRUE(keyer.Sending());
  EXPECT_EQ(decoder.SendStateText(), "SENDING...");
  EXPECT_EQ(decoder.ReceiveStateText(), "-Paused-    ");
  sim.Run(keyer, 2000);
  EXPECT_FALSE(sim.periodic);
  EXPECT_FALSE(keyer.Sending());
  EXPECT_EQ(decoder.SendStateText(), "Locking...");
  EXPECT_EQ(decoder.ReceiveStateText(), "Locking...  ");
  ASSERT_TRUE(keyer.QueueCharacter('T'));
  EXPECT_TRUE(sim.periodic);
  EXPECT_EQ(sim.periodicStarts, 2);
  sim.Run(keyer, 2000);
  EXPECT_EQ(Marks(), (std::vector<uint32_t>{66, 198}));
}

TEST_F(MorseKeyerTest, BackspaceKeepsTheCharacterBeingSent) {
  keyer.QueueString("ET");
  sim.Run(keyer, 30);  // E has started
  keyer.RemoveLastCharacter();
  keyer.RemoveLastCharacter();
  EXPECT_EQ(buffer.Text(), "E");
}

TEST_F(MorseKeyerTest, ClearedBufferStopsAfterTheCurrentInterval) {
  keyer.QueueString("TTTT");
  sim.Run(keyer, 100);
  buffer.Clear();
  sim.Run(keyer, 2000);
  EXPECT_EQ(Marks(), (std::vector<uint32_t>{198}));
  EXPECT_FALSE(keyer.Sending());
}

// Paddles. Dots and dashes at the set speed with an element space between,
// for as long as a paddle is held; the element under way always finishes.
TEST_F(MorseKeyerTest, HeldPaddleRepeatsItsElement) {
  struct Case {
    bool dot;
    bool dash;
    std::vector<uint32_t> marks;
  };
  const Case cases[] = {
      {true, false, {66, 66, 66, 66}},
      {false, true, {198, 198}},
      {true, true, {66, 198, 66}},  // squeezed: alternating, dot first
  };
  for (const Case& c : cases) {
    sim = {};
    keyer.FullReset();
    keyer.SetPaddles(c.dot, c.dash);
    sim.Run(keyer, 500);
    keyer.SetPaddles(false, false);
    sim.Run(keyer, 1000);
    EXPECT_EQ(Marks(), c.marks) << c.dot << c.dash;
    for (const uint32_t gap : Gaps()) EXPECT_EQ(gap, 66u);
  }
}

TEST_F(MorseKeyerTest, PaddleTouchedDuringAnElementIsRemembered) {
  keyer.SetPaddles(true, false);
  sim.Run(keyer, 10);
  keyer.SetPaddles(false, false);
  keyer.SetPaddles(false, true);  // a quick dash tap while the dot sounds
  keyer.SetPaddles(false, false);
  sim.Run(keyer, 1000);
  EXPECT_EQ(Marks(), (std::vector<uint32_t>{66, 198}));
}

// Keyed by hand, the text lands in the send buffer, decoded by the send
// side, and is not sent again; typed text waiting keeps the paddles off.
TEST_F(MorseKeyerTest, PaddledTextIsDecodedIntoTheSendBuffer) {
  const auto key = [&](std::string_view text) {
    for (const char c : text) {
      if (c == ' ') {
        sim.Run(keyer, 4 * 66);  // with the letter gap: a word gap
        continue;
      }
      for (const MorseEntry& entry : kCode) {
        if (entry.text.size() != 1 || entry.text[0] != c) continue;
        for (const char element : entry.pattern) {
          keyer.SetPaddles(element == '.', element == '-');
          keyer.SetPaddles(false, false);
          sim.Run(keyer, element == '.' ? 2 * 66 : 4 * 66);
        }
        sim.Run(keyer, 2 * 66);
      }
    }
  };
  key("CQ CQ CQ DE TEA TEA ");
  sim.Run(keyer, 2000);
  const std::string text(buffer.Text());
  EXPECT_TRUE(text.ends_with("CQ DE TEA TEA _")) << text;
  EXPECT_FALSE(buffer.Pending());
  EXPECT_FALSE(sim.periodic);
  EXPECT_EQ(decoder.SendStateText(), "Locked...   ");

  const std::size_t before = Marks().size();
  ASSERT_TRUE(keyer.QueueCharacter('E'));
  keyer.SetPaddles(false, true);  // touched while E waits: only E is sent
  keyer.SetPaddles(false, false);
  sim.Run(keyer, 2000);
  const std::vector<uint32_t> marks = Marks();
  EXPECT_EQ(std::vector<uint32_t>(marks.begin() + static_cast<std::ptrdiff_t>(before), marks.end()),
            (std::vector<uint32_t>{66}));
}

}  // namespace
}  // namespace sonarch
