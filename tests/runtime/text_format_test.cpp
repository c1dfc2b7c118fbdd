// Formatting, case mapping and code-page conversion of ANSI text.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "runtime/text.h"

namespace {

std::string Fmt(const char* f, ...) {
  char buf[1100];
  va_list ap;
  va_start(ap, f);
  int n = wvsprintf(buf, f, ap);
  va_end(ap);
  EXPECT_EQ(n, static_cast<int>(std::string(buf).size()));
  return buf;
}

TEST(Wsprintf, ClassicConversions) {
  struct Case { std::string got; const char* want; };
  const Case cases[] = {
      {Fmt("Titel %i", 7), "Titel 7"},
      {Fmt("%d|%5d|%-5d|%05d", -42, 42, 42, -42), "-42|   42|42   |-0042"},
      {Fmt("%u %lu", 4000000000u, 65536u), "4000000000 65536"},
      {Fmt("%x %X %lx %#x %04X", 255, 255, 0xDEADBEEFu, 26, 10), "ff FF deadbeef 0x1a 000A"},
      {Fmt("%ld %li", -2147483647 - 1, 2147483647), "-2147483648 2147483647"},
      {Fmt("%.3d %.0d", 5, 0), "005 "},
      {Fmt("%.20d|%.31x|%-.24u|", 5, 0xABu, 7u),
       "00000000000000000005|00000000000000000000000000000ab|000000000000000000000007|"},
      {Fmt("%hd %hu", 70000, 70000), "4464 4464"},
      {Fmt("[%s] [%8s] [%-8s] [%.2s]", "abc", "abc", "abc", "abc"), "[abc] [     abc] [abc     ] [ab]"},
      {Fmt("%c%c%c", 'D', 0xE4, 'x'), "D\xE4x"},
      {Fmt("%s", static_cast<const char*>(nullptr)), "(null)"},
      {Fmt("100%% %q"), "100% q"},
      {Fmt("[CreateGroup(%s)][AddItem(%s)]", "Diskora", "a,b,c"), "[CreateGroup(Diskora)][AddItem(a,b,c)]"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Wsprintf, ArgumentListFormAndLimits) {
  // Arguments in pointer-sized slots: a string and an int, and a lone string by address.
  const char* name = "Diskora";
  uintptr_t list[2] = {reinterpret_cast<uintptr_t>(name), static_cast<uintptr_t>(static_cast<unsigned>(-3))};
  char buf[1100];
  EXPECT_EQ(wvsprintf(buf, "%s:%d", list), 10);
  EXPECT_STREQ(buf, "Diskora:-3");
  LPCSTR one = "C:/x";
  wvsprintf(buf, "Datei %s fehlt", &one);
  EXPECT_STREQ(buf, "Datei C:/x fehlt");
  int number = 12;
  wvsprintf(buf, "Nr. %i", &number);
  EXPECT_STREQ(buf, "Nr. 12");

  // The classic 1024-byte limit, zero included.
  std::string big(2000, 'a');
  EXPECT_EQ(wsprintf(buf, "%s", big.c_str()), 1023);
  EXPECT_EQ(std::string(buf).size(), 1023u);
  // A width past every buffer is cut there too, however many digits it has.
  EXPECT_EQ(wsprintf(buf, "%3000000000d", 5), 1023);
  EXPECT_EQ(buf[0], ' ');
  // Bounded form: cut to the buffer, -1 when it did not fit.
  char small[8];
  EXPECT_EQ(wnsprintf(small, sizeof small, "%s", "1234567"), 7);
  EXPECT_EQ(wnsprintf(small, sizeof small, "%s-%d", "abcdef", 99), -1);
  EXPECT_STREQ(small, "abcdef-");
}

TEST(AnsiText, CaseMappingCoversUmlauts) {
  char s[] = "Gr\xFC\xDF" "e AUS \xC4gypten \xD6L \xDC" "BER \x8A \xFF";   // Grüße AUS Ägypten ÖL ÜBER Š ÿ
  AnsiLower(s);
  EXPECT_STREQ(s, "gr\xFC\xDF" "e aus \xE4gypten \xF6l \xFC" "ber \x9A \xFF");
  AnsiUpper(s);
  EXPECT_STREQ(s, "GR\xDC\xDF" "E AUS \xC4GYPTEN \xD6L \xDC" "BER \x8A \x9F");   // ß stays
  char part[] = "ABCDEF";
  EXPECT_EQ(AnsiLowerBuff(part, 3), 3u);
  EXPECT_STREQ(part, "abcDEF");
  char mult[] = "5 \xD7 3";   // the multiplication sign is no letter
  AnsiLower(mult);
  EXPECT_STREQ(mult, "5 \xD7 3");
  EXPECT_TRUE(IsCharAlpha('\xE4'));
  EXPECT_TRUE(IsCharAlpha('\xDF'));
  EXPECT_FALSE(IsCharAlpha('\xD7'));
  EXPECT_FALSE(IsCharAlpha('1'));
  EXPECT_TRUE(IsCharAlphaNumeric('1'));
  EXPECT_TRUE(IsCharUpper('\xC4'));
  EXPECT_TRUE(IsCharLower('\xE4'));
  EXPECT_EQ(lstrcmpi("BITMAP", "bitmap"), 0);
  EXPECT_EQ(lstrcmpi("\xC4rger", "\xE4RGER"), 0);
  EXPECT_LT(lstrcmpi("abc", "abd"), 0);
  EXPECT_GT(lstrcmp("b", "a"), 0);
  char dest[6];
  lstrcpyn(dest, "Diskora", sizeof dest);
  EXPECT_STREQ(dest, "Disko");
  EXPECT_EQ(lstrlen(nullptr), 0);
}

TEST(AnsiText, Utf8ConversionBothWays) {
  const std::string ansi = "\xC4\xD6\xDC\xE4\xF6\xFC\xDF \x80 \x93Zitat\x94 \x81";
  const std::string utf8 = "ÄÖÜäöüß € “Zitat” \xC2\x81";
  EXPECT_EQ(rt::AnsiToUtf8(ansi), utf8);
  EXPECT_EQ(rt::Utf8ToAnsi(utf8), ansi);
  // Outside the code page: '?'; malformed input: '?' for each byte that fits no sequence.
  EXPECT_EQ(rt::Utf8ToAnsi("日本 \xFF \xC3 \xE2\x82"), "?? ? ? ??");
  EXPECT_EQ(rt::Utf8ToAnsi("\xC0\xAF"), "??");   // overlong '/'
  EXPECT_EQ(rt::AnsiToUnicode(0x80), U'\u20AC');
  EXPECT_EQ(rt::UnicodeToAnsi(U'\u0178'), 0x9F);
  EXPECT_EQ(rt::UnicodeToAnsi(U'\u4E2D'), -1);
}

TEST(AnsiText, TellsUtf8FromTheCodePage) {
  struct Case {
    const char* text;
    bool utf8;
  } cases[] = {
      {"", true},           {"Diskora", true},          {"Gr\xC3\xB6\xC3\x9F" "e", true},
      {"\xE2\x82\xAC", true}, {"Gr\xF6\xDF" "e", false}, {"\xC0\xAF", false},   // overlong
      {"\xE2\x82", false},  {"\xED\xA0\x80", false},  // cut short, surrogate
      {"\xF4\x90\x80\x80", false},                        // past U+10FFFF
  };
  for (const Case& c : cases) EXPECT_EQ(rt::IsUtf8(c.text), c.utf8) << c.text;
}

}  // namespace
