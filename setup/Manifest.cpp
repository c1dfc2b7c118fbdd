/*
 * Turns the manifest text into a map from name to size and sum, all or nothing. One pass goes over
 * the lines: the first is compared whole with the fixed header, each later one is cut at its first
 * two double blanks and its three fields go through the checks below. The first line that fails
 * ends the parse without a result, so a caller never gets a partial map.
 */
#include "setup/Manifest.h"

namespace setup {
namespace {

constexpr const char* kFirstLine = "Diskora manifest 1";

bool Hex(const std::string& s) {
  if (s.size() != 64) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::optional<uint64_t> Decimal(const std::string& s) {
  // Nineteen digits at most: 9999999999999999999 is still below 2^64, so the loop cannot overflow.
  // "0" passes, "007" does not.
  if (s.empty() || s.size() > 19 || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  return v;
}

bool GoodName(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.front() == ' ' || name.back() == ' ' || name.back() == '/')
    return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F) return false;
  size_t start = 0;
  // For "a/b" the parts start at 0 and 2; then start is 4, past the size of 3, and the loop ends.
  // "a//b" fails on its empty middle part.
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    std::string part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

std::optional<Manifest> Manifest::Parse(const std::string& text) {
  Manifest m;
  size_t pos = 0;
  bool first = true;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) return std::nullopt;   // cut short: no line end
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (first) {
      if (line != kFirstLine) return std::nullopt;
      first = false;
      continue;
    }
    size_t a = line.find("  ");
    if (a == std::string::npos) return std::nullopt;
    size_t b = line.find("  ", a + 2);
    if (b == std::string::npos) return std::nullopt;
    // Whatever follows the second separator is the name, so a name may hold double blanks itself.
    std::string sum = line.substr(0, a), size = line.substr(a + 2, b - a - 2), name = line.substr(b + 2);
    std::optional<uint64_t> n = Decimal(size);
    if (!Hex(sum) || !n || !GoodName(name) || m.entries_.count(name)) return std::nullopt;
    m.entries_[name] = ManifestEntry{*n, sum};
  }
  // Empty text has no header and fails; a header alone gives an empty manifest.
  if (first) return std::nullopt;
  return m;
}

const ManifestEntry* Manifest::Find(const std::string& name) const {
  auto it = entries_.find(name);
  return it == entries_.end() ? nullptr : &it->second;
}

}  // namespace setup
