#include "catalogue/tool/XmcdFile.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <utility>

#include "runtime/text.h"

namespace diskorax {

namespace {

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool AllDigits(const std::string& s) {
  return !s.empty() && s.size() <= 9 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string Unescape(const std::string& v) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] != '\\' || i + 1 == v.size()) {
      out += v[i];
      continue;
    }
    char c = v[++i];
    out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
  }
  return out;
}

}  // namespace

std::optional<XmcdDisc> ReadXmcd(const std::string& raw, std::string* why) {
  auto refuse = [&](const char* reason) -> std::optional<XmcdDisc> {
    if (why) *why = reason;
    return std::nullopt;
  };
  std::string bytes = raw;
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
  if (!rt::IsUtf8(bytes)) bytes = rt::AnsiToUtf8(bytes);

  XmcdDisc disc;
  bool inOffsets = false, haveLength = false;
  std::map<std::string, std::string> values;   // keyword -> joined value
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '#') {
      std::string text = Trim(line.substr(1));
      if (inOffsets) {
        if (AllDigits(text)) {
          disc.offsets.push_back(std::atoi(text.c_str()));
          continue;
        }
        // Blank comment lines may stand between the heading and the numbers.
        if (text.empty() && disc.offsets.empty()) continue;
        inOffsets = false;
      }
      std::string lower = Lower(text);
      if (lower.rfind("track frame offsets", 0) == 0) {
        inOffsets = true;
        disc.offsets.clear();
      } else if (lower.rfind("disc length:", 0) == 0) {
        std::string n = Trim(text.substr(12));
        size_t digits = 0;
        while (digits < n.size() && n[digits] >= '0' && n[digits] <= '9') ++digits;
        if (digits > 0 && digits <= 6) {
          disc.discSeconds = std::atoi(n.substr(0, digits).c_str());
          haveLength = true;
        }
      }
      continue;
    }
    inOffsets = false;
    size_t eq = line.find('=');
    if (eq == std::string::npos || eq == 0) continue;
    std::string key = line.substr(0, eq);
    std::string value = line.substr(eq + 1);
    // DISCID repeats for the ids a file answers to, separated by commas.
    if (key == "DISCID" && values.count(key)) value = "," + value;
    values[key] += value;
  }

  if (disc.offsets.empty()) return refuse("no track frame offsets");
  if (!haveLength) return refuse("no disc length");
  if (disc.offsets.size() > 99) return refuse("more than 99 tracks");
  for (size_t i = 1; i < disc.offsets.size(); ++i)
    if (disc.offsets[i] <= disc.offsets[i - 1]) return refuse("track frame offsets do not rise");
  if (static_cast<int64_t>(disc.discSeconds) * kFramesPerSecond <= disc.offsets.back())
    return refuse("the disc length ends before the last track starts");

  disc.trackTitles.assign(disc.offsets.size(), std::string());
  for (auto& [key, value] : values) {
    std::string text = Unescape(value);
    if (key == "DISCID") {
      disc.discId = Trim(text.substr(0, text.find(',')));
    } else if (key == "DTITLE") {
      size_t slash = text.find(" / ");
      if (slash == std::string::npos) {
        // The convention for a title without an artist: both the same.
        disc.performer = disc.title = Trim(text);
      } else {
        disc.performer = Trim(text.substr(0, slash));
        disc.title = Trim(text.substr(slash + 3));
      }
    } else if (key == "EXTD") {
      disc.extended = Trim(text);
    } else if (key.rfind("TTITLE", 0) == 0 && AllDigits(key.substr(6))) {
      size_t n = static_cast<size_t>(std::atoi(key.c_str() + 6));
      if (n >= disc.offsets.size()) return refuse("a track title for a track the offsets do not have");
      disc.trackTitles[n] = Trim(text);
    }
  }
  return disc;
}

FrameToc XmcdFrameToc(const XmcdDisc& disc, bool* exact) {
  FrameToc toc;
  toc.starts = disc.offsets;
  const int32_t second = disc.discSeconds * kFramesPerSecond;
  // The lead-out lies somewhere in the disc length's last second, every
  // frame place of it as likely as another. The device's disc length (from
  // track 1) flips by a second at one frame place, that of track 1's start;
  // the last track's length at that of the last start. The disc length makes
  // the identity: take the frame places that give its likelier value, and
  // among them those that give the last track's likelier length.
  const int32_t first = toc.starts.front(), last = toc.starts.back();
  auto discLength = [&](int32_t f) { return (second + f - first) / kFramesPerSecond; };
  auto lastLength = [&](int32_t f) { return (second + f - last) / kFramesPerSecond; };
  auto likeliest = [](const std::vector<int32_t>& places, auto&& length) {
    std::map<int32_t, std::vector<int32_t>> by;
    for (int32_t f : places) by[length(f)].push_back(f);
    const std::vector<int32_t>* best = nullptr;
    for (auto& [value, fs] : by)
      if (!best || fs.size() > best->size()) best = &fs;
    return std::make_pair(*best, by.size() == 1);
  };
  std::vector<int32_t> places;
  for (int32_t f = 0; f < kFramesPerSecond; ++f) places.push_back(f);
  auto [forDisc, certain] = likeliest(places, discLength);
  auto [forBoth, unused] = likeliest(forDisc, lastLength);
  toc.leadout = second + forBoth.front();
  if (exact) *exact = certain;
  return toc;
}

}  // namespace diskorax
