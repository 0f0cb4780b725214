#include "tones/send_buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace sonarch {
namespace {

void Fill(SendBuffer& buffer, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) ASSERT_TRUE(buffer.Append(static_cast<char>('A' + i % 26)));
}

TEST(SendBuffer, FullBufferWithLittleSentRefuses) {
  SendBuffer buffer;
  Fill(buffer, 247);
  for (int i = 0; i < 62; ++i) buffer.Advance();
  EXPECT_FALSE(buffer.Append('E'));
  EXPECT_EQ(buffer.Text().size(), 247u);
}

TEST(SendBuffer, FullBufferDropsSentCharacters) {
  SendBuffer buffer;
  Fill(buffer, 247);
  for (int i = 0; i < 63; ++i) buffer.Advance();
  const char next = buffer.Current();
  ASSERT_TRUE(buffer.Append('E'));
  EXPECT_EQ(buffer.Text().size(), 248u - 62u);
  EXPECT_EQ(buffer.Position(), 1u);
  EXPECT_EQ(buffer.Current(), next);
  EXPECT_EQ(buffer.Text().back(), 'E');
}

TEST(SendBuffer, BackspaceLeavesTheCharacterBeingSent) {
  SendBuffer buffer;
  Fill(buffer, 2);
  buffer.Advance();
  buffer.RemoveLast();  // only the character being sent is unsent
  EXPECT_EQ(buffer.Text(), "AB");
  ASSERT_TRUE(buffer.Append('C'));
  buffer.RemoveLast();
  EXPECT_EQ(buffer.Text(), "AB");
}

TEST(SendBuffer, KeyedTextIsShownButNotSent) {
  SendBuffer buffer;
  buffer.AppendKeyed("CQ");
  EXPECT_EQ(buffer.Text(), "CQ_");
  EXPECT_FALSE(buffer.Pending());  // the marker is not Morse to send
  buffer.AppendKeyed(" ");
  EXPECT_EQ(buffer.Text(), "CQ _");
  EXPECT_FALSE(buffer.Pending());
  ASSERT_TRUE(buffer.Append('K'));
  EXPECT_EQ(buffer.Current(), 'K');
  // Keyed while K waits: it goes before K, which is still sent.
  buffer.AppendKeyed("E");
  EXPECT_EQ(buffer.Text(), "CQ E_K");
  EXPECT_EQ(buffer.Current(), 'K');
}

}  // namespace
}  // namespace sonarch
