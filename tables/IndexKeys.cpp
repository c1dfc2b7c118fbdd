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

std::string CharacterKey(std::string_view text) { return CharacterKeyInPlace(std::string(text)); }

std::string CharacterKeyInPlace(std::string&& text) {
  std::string s(std::move(text));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  size_t lead = 0;
  while (lead < s.size() && s[lead] == ' ') ++lead;
  s.erase(0, lead);
  if (s.size() > kMaxKey) s.resize(kMaxKey);
  // i is the 1-based position of the walk.
  for (size_t i = 1; i <= s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i - 1]);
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
      s[i - 1] = plain;
      if (second && i + 1 < kMaxKey) {
        s.insert(s.begin() + static_cast<std::ptrdiff_t>(i), second);
        if (s.size() > kMaxKey) s.resize(kMaxKey);
        ++i;  // go on behind the inserted character
      }
    } else if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) {
      s[i - 1] = static_cast<char>(c);
    } else {
      s.erase(i - 1, 1);  // the character moving into position i is passed over
    }
  }
  return s;
}

int CompareKeys(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
  if (c != 0) return c;
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}
