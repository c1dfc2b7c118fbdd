/*
 * Recognises UTF-8 text and turns it into Windows-1252 bytes. Both public functions walk the
 * string with Decode, which checks one sequence at a time and returns how far to advance, or 0 to
 * stop.
 */
#include "Cp1252.h"

#include <cstdint>

namespace rc {
namespace {

// Code points of the bytes 0x80..0x9F; 0 where the code page has no character.
constexpr uint16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Decodes one UTF-8 sequence at `i`; returns its length, 0 when malformed.
size_t Decode(const std::string& s, size_t i, uint32_t* cp) {
  // `i` must lie inside the string. `cp` is written only on success.
  auto b = static_cast<unsigned char>(s[i]);
  size_t len;
  uint32_t v;
  if (b < 0x80) { *cp = b; return 1; }
  if ((b & 0xE0) == 0xC0) { len = 2; v = b & 0x1F; }
  else if ((b & 0xF0) == 0xE0) { len = 3; v = b & 0x0F; }
  else if ((b & 0xF8) == 0xF0) { len = 4; v = b & 0x07; }
  else return 0;
  // Checked before the loop below reads the continuation bytes.
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    v = (v << 6) | (c & 0x3F);
  }
  static constexpr uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  // kMin is indexed by length and rejects overlong forms: C0 80 decodes to 0, below the 0x80 a
  // two-byte sequence must reach. Surrogates are refused too.
  if (v < kMin[len] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
  *cp = v;
  return len;
}

}  // namespace

bool LooksLikeUtf8(const std::string& bytes) {
  bool wide = false;
  for (size_t i = 0; i < bytes.size();) {
    uint32_t cp;
    size_t n = Decode(bytes, i, &cp);
    // A lone 0xFC, the Windows-1252 u umlaut, is no valid lead byte and ends the test here.
    if (n == 0) return false;
    wide |= n > 1;
    i += n;
  }
  return wide;
}

bool Utf8ToCp1252(const std::string& utf8, std::string* out, int* badLine) {
  // `out` must not be the input string, since it is emptied first. After a failure it holds the
  // text converted so far.
  out->clear();
  int line = 1;
  for (size_t i = 0; i < utf8.size();) {
    uint32_t cp;
    size_t n = Decode(utf8, i, &cp);
    if (n == 0) { *badLine = line; return false; }
    i += n;
    if (cp == '\n') ++line;
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      out->push_back(static_cast<char>(cp));
      continue;
    }
    // The euro sign E2 82 AC decodes to 0x20AC, matches kHigh[0] and becomes byte 0x80. U+0080 to
    // U+009F match no entry and fail.
    int byte = -1;
    for (int k = 0; k < 32; ++k)
      if (kHigh[k] != 0 && kHigh[k] == cp) byte = 0x80 + k;
    if (byte < 0) { *badLine = line; return false; }
    out->push_back(static_cast<char>(byte));
  }
  return true;
}

}  // namespace rc
