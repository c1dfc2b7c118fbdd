// Key rules. Stored keys and search keys are built by the same rules and must match to the
// byte, so CharacterKey follows the historical walk exactly, oddities included: after a
// removed character the one that moves into its place is not looked at (two blanks in a
// row leave one; a lower-case letter after a removed character keeps its case).
#include "tables/IndexKeys.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr size_t kMaxKey = 255;
}

std::string NumericKey(std::string_view text) { return NumericKeyInPlace(std::string(text)); }

std::string NumericKeyInPlace(std::string&& text) {
  std::string s(std::move(text));
  size_t lead = 0;
  while (lead < s.size() && s[lead] == ' ') ++lead;
  s.erase(0, lead);
  auto dot = s.find('.');
  if (dot != std::string::npos) s.erase(dot, 1);
  if (s.empty()) return s;
  if (s[0] == '-') {
    s[0] = static_cast<char>(s.size());
    for (auto& c : s) c = static_cast<char>((64 - static_cast<unsigned char>(c)) & 0xFF);
  } else {
    s.insert(s.begin(), static_cast<char>(s.size() + 64));
  }
  return s;
}

namespace {

// The key of a character text, into key (room for 255 characters); its length.
size_t FoldCharacterKey(std::string_view text, char* key) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  if (text.size() > kMaxKey) text = text.substr(0, kMaxKey);
  // One pass over the text into the key. In the walk's terms: a removed character lets the
  // next one move into its place, where it is not looked at (it goes into the key as it
  // is); a letter that becomes two makes the text one longer, and what then lies beyond
  // 255 characters is cut.
  size_t n = 0, j = 0, end = text.size();
  while (j < end) {
    unsigned char c = static_cast<unsigned char>(text[j++]);
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
    char second = 0;
    char plain = 0;
    switch (c) {
      case 0xC4: case 0xE4: plain = 'A'; second = 'E'; break;
      case 0xD6: case 0xF6: plain = 'O'; second = 'E'; break;
      case 0xDC: case 0xFC: plain = 'U'; second = 'E'; break;
      case 0xDF: plain = 'S'; second = 'S'; break;
      case 0xC5: case 0xE0: case 0xE1: case 0xE2: case 0xE5: plain = 'A'; break;
      case 0xC9: case 0xE8: case 0xE9: case 0xEA: plain = 'E'; break;
      case 0xEC: case 0xED: case 0xEE: case 0xEF: plain = 'I'; break;
      case 0xF2: case 0xF3: case 0xF4: plain = 'O'; break;
      case 0xF9: case 0xFA: case 0xFB: plain = 'U'; break;
      case 0xC7: case 0xE7: plain = 'C'; break;
      case 0xD1: case 0xF1: plain = 'N'; break;
      case 0xFF: plain = 'Y'; break;
      default: break;
    }
    if (plain) {
      key[n++] = plain;
      if (second && n + 1 < kMaxKey) {
        key[n++] = second;
        if (n + (end - j) > kMaxKey) end = j + (kMaxKey - n);
      }
    } else if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) {
      key[n++] = static_cast<char>(c);
    } else if (j < end) {
      key[n++] = text[j++];  // moved into the removed one's place, passed over
    }
  }
  return n;
}

}  // namespace

std::string CharacterKey(std::string_view text) {
  char key[kMaxKey + 1];
  return std::string(key, FoldCharacterKey(text, key));
}

std::string CharacterKeyInPlace(std::string&& text) {
  char key[kMaxKey + 1];
  size_t n = FoldCharacterKey(text, key);
  text.assign(key, n);  // in the text's own storage when it has room
  return std::move(text);
}

int CompareKeys(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
  if (c != 0) return c;
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}
