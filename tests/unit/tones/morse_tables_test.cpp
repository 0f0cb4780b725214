#include "tones/morse_tables.h"

#include <gtest/gtest.h>

#include <array>

namespace sonarch {
namespace {

TEST(ElementCode, TwoBitsPerElementFirstLowest) {
  EXPECT_EQ(ElementCode(""), 0u);
  EXPECT_EQ(ElementCode("."), 1u);
  EXPECT_EQ(ElementCode("-"), 2u);
  EXPECT_EQ(ElementCode(".-"), 1u + (2u << 2));
  EXPECT_EQ(ElementCode("-.."), 2u + (1u << 2) + (1u << 4));
  // Other characters keep their place empty.
  EXPECT_EQ(ElementCode(". -"), 1u + (2u << 4));
}

TEST(MorseTables, BothDirections) {
  constexpr std::array<MorseEntry, 5> kCode = {
      {{" ", ""}, {"A", ".-"}, {"N", "-."}, {"<AR>", ".-.-."}, {"N", "-.-"}}};
  const MorseTables tables(kCode);
  EXPECT_EQ(tables.Encode('A'), ElementCode(".-"));
  EXPECT_EQ(tables.Encode('a'), 0u);  // the keyer raises lower case itself
  EXPECT_EQ(tables.Encode('Z'), 0u);
  EXPECT_EQ(tables.Encode('N'), ElementCode("-.-"));  // the later row wins
  EXPECT_EQ(tables.Decode(ElementCode(".-.-.")), "<AR>");
  EXPECT_EQ(tables.Decode(ElementCode("-.")), "N");
  EXPECT_EQ(tables.Decode(0), " ");
  EXPECT_EQ(tables.Decode(ElementCode("...")), "\x1b");
  EXPECT_EQ(tables.Decode(ElementCode("--------")), "\x1b");  // beyond the table
}

TEST(MorseTables, EmptyTableDecodesEverythingAsUnknown) {
  const MorseTables tables;
  EXPECT_FALSE(tables.Loaded());
  EXPECT_EQ(tables.Decode(0), "\x1b");
  EXPECT_EQ(tables.Encode('E'), 0u);
}

TEST(MorseTables, LongPatternsAreSentButNotLookedUp) {
  constexpr std::array<MorseEntry, 2> kCode = {{{"E", "."}, {"#", "..........-"}}};
  const MorseTables tables(kCode);
  EXPECT_EQ(tables.Encode('#'), ElementCode("..........-"));
  EXPECT_EQ(tables.Decode(ElementCode("..........-")), "\x1b");
  EXPECT_EQ(tables.Decode(1), "E");
}

}  // namespace
}  // namespace sonarch
