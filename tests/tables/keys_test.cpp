// Key rules of the index: numeric and character keys, comparison.
#include <gtest/gtest.h>

#include "tables/IndexKeys.h"

#include <random>
#include <string>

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

// The walk as the rule states it, position by position in a text that changes under it;
// the engine builds the same key in one pass.
std::string WalkedCharacterKey(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  size_t lead = 0;
  while (lead < s.size() && s[lead] == ' ') ++lead;
  s.erase(0, lead);
  if (s.size() > 255) s.resize(255);
  for (size_t i = 1; i <= s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i - 1]);
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
    const char* two = nullptr;
    char one = 0;
    switch (c) {
      case 0xC4: case 0xE4: two = "AE"; break;
      case 0xD6: case 0xF6: two = "OE"; break;
      case 0xDC: case 0xFC: two = "UE"; break;
      case 0xDF: two = "SS"; break;
      case 0xC5: case 0xE0: case 0xE1: case 0xE2: case 0xE5: one = 'A'; break;
      case 0xC9: case 0xE8: case 0xE9: case 0xEA: one = 'E'; break;
      case 0xEC: case 0xED: case 0xEE: case 0xEF: one = 'I'; break;
      case 0xF2: case 0xF3: case 0xF4: one = 'O'; break;
      case 0xF9: case 0xFA: case 0xFB: one = 'U'; break;
      case 0xC7: case 0xE7: one = 'C'; break;
      case 0xD1: case 0xF1: one = 'N'; break;
      case 0xFF: one = 'Y'; break;
      default: break;
    }
    if (two) {
      s[i - 1] = two[0];
      if (i + 1 < 255) {
        s.insert(s.begin() + static_cast<std::ptrdiff_t>(i), two[1]);
        if (s.size() > 255) s.resize(255);
        ++i;
      }
    } else if (one) {
      s[i - 1] = one;
    } else if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) {
      s[i - 1] = static_cast<char>(c);
    } else {
      s.erase(i - 1, 1);
    }
  }
  return s;
}

TEST(IndexKeys, CharacterKeyIsTheWalkForAnyText) {
  const std::string alphabet = std::string("aZ9 -:.\xE4\xC4\xF6\xDF\xE9\xC0\xFF\xD1\x01~") + '\0';
  // Letters that become two at every position up to the end of 255 characters.
  for (int lead = 0; lead < 6; ++lead)
    for (const char* two : {"\xE4", "\xDF", "\xFC"}) {
      std::string text = std::string(static_cast<size_t>(lead), 'X');
      for (int i = 0; i < 200; ++i) text += two;
      ASSERT_EQ(CharacterKey(text), WalkedCharacterKey(text)) << lead;
    }
  std::mt19937 rng(11);
  for (int round = 0; round < 20000; ++round) {
    size_t length = rng() % (round % 10 == 0 ? 320 : 24);
    std::string text;
    for (size_t i = 0; i < length; ++i) text += alphabet[rng() % alphabet.size()];
    if (round % 7 == 0) text = std::string(rng() % 4, ' ') + text + std::string(rng() % 4, ' ');
    ASSERT_EQ(CharacterKey(text), WalkedCharacterKey(text)) << text;
  }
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
