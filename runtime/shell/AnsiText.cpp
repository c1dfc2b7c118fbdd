/*
 * Decides whether bytes are well-formed UTF-8 by decoding them one character at a time and
 * stopping at the first malformed sequence; plain ASCII and empty text both pass.
 */
#include "shell/AnsiText.h"

#include <cstdint>

namespace rt::ansi {
namespace {

// Decodes one character at `i`; answers false for a malformed sequence.
bool Next(std::string_view s, size_t& i, char32_t& c) {
  uint8_t b = static_cast<uint8_t>(s[i]);
  int extra;
  // The smallest value that needs this many bytes. Longer spellings are refused below: C0 80
  // decodes to 0, less than 0x80.
  char32_t min;
  if (b < 0x80) {
    c = b;
    ++i;
    return true;
  } else if ((b & 0xE0) == 0xC0) {
    extra = 1, c = b & 0x1F, min = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    extra = 2, c = b & 0x0F, min = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    extra = 3, c = b & 0x07, min = 0x10000;
  } else {
    return false;
  }
  // The sequence is cut off by the end of the text.
  if (i + extra >= s.size()) return false;
  for (int k = 1; k <= extra; ++k) {
    uint8_t t = static_cast<uint8_t>(s[i + k]);
    if ((t & 0xC0) != 0x80) return false;
    c = (c << 6) | (t & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  i += extra + 1;
  return true;
}

}  // namespace

bool IsUtf8(std::string_view bytes) {
  size_t i = 0;
  char32_t c;
  while (i < bytes.size()) {
    if (!Next(bytes, i, c)) return false;
  }
  return true;
}

}  // namespace rt::ansi
