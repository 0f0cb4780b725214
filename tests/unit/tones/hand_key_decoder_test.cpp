/*
 * Tests HandKeyDecoder by keying text from an eight-entry Morse table at 60 ms dots. Each element
 * calls HandKeyDown and HandKeyUp at its edges, and GapTimers runs every 10 ms between edges. The
 * tests then check the SendBuffer's text, the learned timing's lock, the key character shown while
 * down, and Relock. CountingEffects counts NoteOn and NoteOff so the tests can confirm they pair
 * up.
 */
#include "tones/hand_key_decoder.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace sonarch {
namespace {

constexpr std::array<MorseEntry, 8> kCode = {{{" ", ""},
                                              {"C", "-.-."},
                                              {"Q", "--.-"},
                                              {"E", "."},
                                              {"T", "-"},
                                              {"S", "..."},
                                              {"O", "---"},
                                              {"K", "-.-"}}};

class CountingEffects : public CwSideEffects {
 public:
  void NoteOn() override { ++notesOn; }
  void NoteOff() override { ++notesOff; }
  void SendStateChanged() override {}
  int notesOn = 0;
  int notesOff = 0;
};

class HandKeyTest : public ::testing::Test {
 protected:
  // Keys a text at 20 words per minute (60 ms dots) and runs the gap timers
  // every 10 ms between the edges, as the keyer's timer would.
  void Key(std::string_view text) {
    constexpr uint32_t kDot = 60;
    for (const char c : text) {
      if (c == ' ') {
        // Four dots added to the letter's three already elapsed make a seven-unit word space.
        Wait(4 * kDot);
        continue;
      }
      for (const MorseEntry& entry : kCode) {
        // Only single-character entries can match, so characters outside the table key nothing.
        if (entry.text.size() != 1 || entry.text[0] != c) continue;
        for (const char element : entry.pattern) {
          decoder.HandKeyDown(now_);
          now_ += element == '.' ? kDot : 3 * kDot;
          decoder.HandKeyUp(now_);
          Wait(kDot);
        }
        // With the one-dot gap after the last element, this makes a three-unit letter gap.
        Wait(2 * kDot);
      }
    }
  }
  void Wait(uint32_t ms) {
    const uint32_t end = now_ + ms;
    // Timers fire at now + 5, then every 10 ms, strictly before the end. Wait(60) from 1000 calls
    // them at 1005 through 1055, six times.
    for (uint32_t t = now_ + 5; t < end; t += 10) static_cast<void>(decoder.GapTimers(t));
    now_ = end;
  }

  MorseTables tables{kCode};
  SendBuffer sendBuffer;
  CountingEffects effects;
  HandKeyDecoder decoder{tables, sendBuffer, effects};
  uint32_t now_ = 1000;
};

TEST_F(HandKeyTest, DecodesIntoTheSendBufferAfterLearning) {
  Key("CQ CQ CQ TEST TEST TEST ");
  // Two seconds of gap timers give the decoder time to close the last word.
  Wait(2000);
  EXPECT_TRUE(decoder.Statistics().Locked());
  const std::string text(sendBuffer.Text());
  EXPECT_TRUE(text.ends_with("CQ TEST TEST TEST _")) << text;
  // Keyed text is not sent again, nor is its end marker.
  EXPECT_FALSE(sendBuffer.Pending());
  EXPECT_EQ(effects.notesOn, effects.notesOff);
}

TEST_F(HandKeyTest, KeyCharShowsWhileDown) {
  decoder.HandKeyDown(100);
  // While the key is down, the key character is the escape character.
  EXPECT_EQ(decoder.KeyChar(), "\x1b");
  decoder.HandKeyUp(160);
  EXPECT_EQ(decoder.KeyChar(), "");
}

TEST_F(HandKeyTest, RelockForgetsTheTiming) {
  Key("CQ CQ CQ ");
  Wait(2000);
  ASSERT_TRUE(decoder.Statistics().Locked());
  decoder.Relock();
  EXPECT_FALSE(decoder.Statistics().Locked());
  EXPECT_EQ(decoder.Statistics().markMax, 0);
}

}  // namespace
}  // namespace sonarch
