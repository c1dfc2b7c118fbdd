// The Windows-1252 code page: case, character classes, string helpers, UTF-8.
#include <cstring>

#include "runtime/text.h"

namespace {

// Code points of 0x80..0x9F; the unassigned bytes keep their own value.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Letters from A to Z and from 0xC0 to 0xDE sit 32 below their small forms, so 0xC4 becomes 0xE4.
// The four pairs in the 0x80 block follow no such distance and are listed one by one.
unsigned char Lower(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  // 0xD7 is the multiplication sign in the middle of the capitals; shifted by 32 it would turn
  // into 0xF7, the division sign.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
  switch (c) {
    case 0x8A: return 0x9A;   // Š
    case 0x8C: return 0x9C;   // Œ
    case 0x8E: return 0x9E;   // Ž
    case 0x9F: return 0xFF;   // Ÿ
    default: return c;
  }
}

unsigned char Upper(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  // The range stops at 0xFE because 0xFF minus 32 is 0xDF, which is ß; the capital of ÿ lies at
  // 0x9F and is handled below.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
  switch (c) {
    case 0x9A: return 0x8A;
    case 0x9C: return 0x8C;
    case 0x9E: return 0x8E;
    case 0xFF: return 0x9F;
    default: return c;   // ß (0xDF) and µ (0xB5) have no capital here
  }
}

// Letters without a case partner count too: ƒ (0x83), ª (0xAA), µ (0xB5), º (0xBA) and ß. From
// 0xC0 upward only the two arithmetic signs are left out.
bool Alpha(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  if (c >= 0xC0 && c != 0xD7 && c != 0xF7) return true;
  switch (c) {
    case 0x83: case 0x8A: case 0x8C: case 0x8E: case 0x9A: case 0x9C: case 0x9E: case 0x9F:
    case 0xAA: case 0xB5: case 0xBA:
      return true;
    default:
      return false;
  }
}

// Changes the text in place and returns the number of bytes handled. A length of 0 means up to the
// terminator; any other length is taken as given, so the loop runs on through embedded zero bytes
// and the buffer must really be that long.
UINT MapBuff(LPSTR text, UINT length, unsigned char (*map)(unsigned char)) {
  if (!text) return 0;
  if (length == 0) length = static_cast<UINT>(std::strlen(text));
  for (UINT i = 0; i < length; ++i) text[i] = static_cast<char>(map(static_cast<unsigned char>(text[i])));
  return length;
}

}  // namespace

LPSTR AnsiLower(LPSTR text) {
  if (text) MapBuff(text, 0, Lower);
  return text;
}

LPSTR AnsiUpper(LPSTR text) {
  if (text) MapBuff(text, 0, Upper);
  return text;
}

UINT AnsiLowerBuff(LPSTR text, UINT length) { return MapBuff(text, length, Lower); }
UINT AnsiUpperBuff(LPSTR text, UINT length) { return MapBuff(text, length, Upper); }

// Every character is one byte here. At the terminator the pointer stays put, so a caller stepping
// forward cannot leave the string.
LPSTR AnsiNext(LPCSTR current) {
  if (!current) return nullptr;
  return const_cast<LPSTR>(*current ? current + 1 : current);
}

LPSTR AnsiPrev(LPCSTR start, LPCSTR current) {
  if (!start || !current) return nullptr;
  return const_cast<LPSTR>(current > start ? current - 1 : start);
}

BOOL IsCharAlpha(char c) { return Alpha(static_cast<unsigned char>(c)); }
BOOL IsCharAlphaNumeric(char c) { return Alpha(static_cast<unsigned char>(c)) || (c >= '0' && c <= '9'); }
// A letter is a capital exactly when Lower changes it. Letters without a pair, such as ß or ª,
// therefore fall to IsCharLower, and each letter satisfies just one of the two.
BOOL IsCharUpper(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return Alpha(u) && Lower(u) != u;
}
BOOL IsCharLower(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return Alpha(u) && Lower(u) == u;
}

int lstrlen(LPCSTR text) { return text ? static_cast<int>(std::strlen(text)) : 0; }

LPSTR lstrcpy(LPSTR dest, LPCSTR src) {
  if (!dest) return nullptr;
  if (!src) src = "";
  // memmove lets the two strings overlap; the extra byte carries the terminator.
  std::memmove(dest, src, std::strlen(src) + 1);
  return dest;
}

// The size includes the terminator: size 4 with "abcdef" stores "abc" and a zero. With size 1 the
// result is empty, and with 0 or less dest is left untouched.
LPSTR lstrcpyn(LPSTR dest, LPCSTR src, int size) {
  if (!dest || size <= 0) return dest;
  if (!src) src = "";
  size_t n = 0;
  while (n + 1 < static_cast<size_t>(size) && src[n]) ++n;
  std::memmove(dest, src, n);
  dest[n] = 0;
  return dest;
}

LPSTR lstrcat(LPSTR dest, LPCSTR src) {
  if (!dest) return nullptr;
  if (!src) return dest;
  // Both lengths are taken before any byte moves, so appending a string to itself works although
  // the copy overwrites the old terminator.
  std::memmove(dest + std::strlen(dest), src, std::strlen(src) + 1);
  return dest;
}

int lstrcmp(LPCSTR a, LPCSTR b) {
  if (!a) a = "";
  if (!b) b = "";
  int r = std::strcmp(a, b);
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

// Orders by the lowered byte value, not by alphabet: ä (0xE4) comes after z. Null compares equal
// to an empty string.
int lstrcmpi(LPCSTR a, LPCSTR b) {
  if (!a) a = "";
  if (!b) b = "";
  for (;; ++a, ++b) {
    unsigned char x = Lower(static_cast<unsigned char>(*a)), y = Lower(static_cast<unsigned char>(*b));
    if (x != y) return x < y ? -1 : 1;
    // Both bytes are equal at this point, so one test finds the end of both strings.
    if (!x) return 0;
  }
}

namespace rt {

char AnsiToLowerChar(char c) { return static_cast<char>(Lower(static_cast<unsigned char>(c))); }
char AnsiToUpperChar(char c) { return static_cast<char>(Upper(static_cast<unsigned char>(c))); }

char32_t AnsiToUnicode(unsigned char c) { return (c >= 0x80 && c < 0xA0) ? kHigh[c - 0x80] : c; }

// Returns an int so that -1 stays distinct from byte 0xFF. The table search turns U+20AC into
// 0x80, while U+0080 is not in the table and gives -1.
int UnicodeToAnsi(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == cp) return 0x80 + i;
  return -1;
}

// Three bytes are enough, since no table entry exceeds 0xFFFF. Byte 0x80 becomes U+20AC and is
// written as E2 82 AC.
std::string AnsiToUtf8(std::string_view ansi) {
  std::string out;
  out.reserve(ansi.size());
  for (char ch : ansi) {
    char32_t cp = AnsiToUnicode(static_cast<unsigned char>(ch));
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

namespace {

// The length of the well-formed UTF-8 sequence at `i` with its code point in
// `cp`; 0 for a malformed one (cut short, overlong, a surrogate, past U+10FFFF).
size_t DecodeUtf8(std::string_view s, size_t i, char32_t* cp) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  size_t len;
  if (c < 0x80) { *cp = c; return 1; }
  if ((c & 0xE0) == 0xC0) { *cp = c & 0x1F; len = 2; }
  else if ((c & 0xF0) == 0xE0) { *cp = c & 0x0F; len = 3; }
  else if ((c & 0xF8) == 0xF0) { *cp = c & 0x07; len = 4; }
  else return 0;
  // Must come before the loop, which reads len - 1 further bytes without checking the end.
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    unsigned char t = static_cast<unsigned char>(s[i + k]);
    if ((t & 0xC0) != 0x80) return 0;
    *cp = (*cp << 6) | (t & 0x3F);
  }
  // Smallest code point that needs each length, indexed by len. C0 80 decodes to 0, below 0x80,
  // and is rejected as overlong.
  static const char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (*cp < kMin[len] || (*cp >= 0xD800 && *cp <= 0xDFFF) || *cp > 0x10FFFF) return 0;
  return len;
}

}  // namespace

bool IsUtf8(std::string_view s) {
  char32_t cp;
  for (size_t i = 0; i < s.size();) {
    size_t len = DecodeUtf8(s, i, &cp);
    if (!len) return false;
    i += len;
  }
  return true;
}

std::string Utf8ToAnsi(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    char32_t cp;
    size_t len = DecodeUtf8(s, i, &cp);
    if (!len) {
      out += '?';
      ++i;
      continue;
    }
    int a = UnicodeToAnsi(cp);
    out += a < 0 ? '?' : static_cast<char>(a);
    i += len;
  }
  return out;
}

}  // namespace rt
