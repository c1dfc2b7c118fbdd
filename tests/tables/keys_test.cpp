// Key rules of the index: numeric and character keys, comparison.
#include <gtest/gtest.h>

#include "tables/IndexKeys.h"

TEST(IndexKeys, CharacterKeyFollowsTheWalkToTheLetter) {
  struct Case {
    const char* text;
    const char* key;
  } cases[] = {
      {"Stra\xDF" "e", "STRASSE"},
      {"Jos\xE9", "JOSE"},
      {"\xC4pfel und Birnen", "AEPFELuNDBIRNEN"},  // the u after a removed blank keeps its case
      {"\xC0 bout", " BOUT"},                      // the blank moving into the removed place stays
      {"a  b", "A B"},                             // two blanks leave one
      {"  M\xFCller  ", "MUELLER"},
      {"x-y", "Xy"},
      {"001:01", "00101"},
      {"001-01", "00101"},
      {"52:7-12-4:3", "5271243"},
      {"5:27-12-4:3", "5271243"},
      {"\xC5\xE0\xE1\xE2\xE5\xC9\xE8\xE9\xEA\xEC\xED\xEE\xEF\xF2\xF3\xF4\xF9\xFA\xFB\xC7\xE7\xD1\xF1\xFF",
       "AAAAAEEEEIIIIOOOUUUCCNNY"},
      {"\xD6l \xDC" "ber", "OEL\xDC" "BER"},  // the Ü after the removed blank is not looked at
      {"", ""},
      {"   ", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CharacterKey(c.text), c.key) << c.text;
}

TEST(IndexKeys, CharacterKeyStopsGrowingAt255) {
  std::string many(200, '\xE4');
  std::string key = CharacterKey(many);
  ASSERT_LE(key.size(), 255u);
  EXPECT_EQ(key.substr(0, 6), "AEAEAE");
  EXPECT_EQ(key.size(), 255u);
}

TEST(IndexKeys, NumericKeyOrdersLikeNumbers) {
  EXPECT_EQ(NumericKey("  -10"), std::string("\x3D\x0F\x10"));
  EXPECT_EQ(NumericKey("   10"), "B10");
  EXPECT_EQ(NumericKey("     "), "");
  EXPECT_EQ(NumericKey(" 3.14"), "C314");
  EXPECT_EQ(NumericKey("-1.50"), std::string("\x3C\x0F\x0B\x10"));
  // Right-aligned texts of one field, in ascending numeric order: keys ascend too.
  const char* ordered[] = {"     ", "-99.9", "-10.0", " -2.5", " -0.1", "  0.0", "  0.5", "  2.0", " 10.0", "999.9"};
  for (size_t i = 1; i < std::size(ordered); ++i)
    EXPECT_LT(CompareKeys(NumericKey(ordered[i - 1]), NumericKey(ordered[i])), 0) << ordered[i];
}

TEST(IndexKeys, ComparisonIsUnsignedBytesWithShorterPrefixFirst) {
  EXPECT_LT(CompareKeys("AB", "ABC"), 0);
  EXPECT_GT(CompareKeys("\xE4", "z"), 0);
  EXPECT_EQ(CompareKeys("", ""), 0);
  EXPECT_LT(CompareKeys("", "A"), 0);
}
