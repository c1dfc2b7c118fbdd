// Cue sheets.
//
// What a sheet may look like (what rippers write, and people edit):
// - Text in UTF-8 with or without a byte-order mark, UTF-16 with its mark, or
//   a single-byte code page (taken as Windows-1252); lines end in LF, CR LF or
//   CR. Keywords in any case ("file", "Track", "index").
// - FILE "name" TYPE, the name quoted or not (unquoted it may hold spaces: the
//   type is the last word). TYPE is BINARY (little-endian 16-bit stereo, raw
//   sectors), MOTOROLA (the same, big-endian), WAVE, AIFF, FLAC, MP3 or any
//   other word: audio files are decoded by what they hold, not by this word
//   (see DiscImage.cpp).
// - Names are relative to the sheet's folder, with '/' or '\'; each part is
//   found without regard to the case of any letter, not only ASCII ones. A
//   name with a drive letter or an absolute path that does not exist here is
//   looked for by its last part beside the sheet. A name that is not found,
//   but whose stem is there with another audio extension (the WAV a rip
//   named, since turned into FLAC), takes that.
// - Several FILEs; TRACK nn AUDIO or a data mode (data tracks count as tracks
//   but never play); INDEX 00 (the gap before a track, played as the end of
//   the track before, as a drive does) and INDEX 01 (where the track starts),
//   in sectors from the start of the FILE current at the INDEX line: a
//   track's INDEX 00 may end the file before (gaps appended to the previous
//   track), and its TRACK line may come before the FILE line of its INDEX 01; PREGAP and POSTGAP as silence
//   that no file holds; TITLE and PERFORMER of the disc (before the first
//   TRACK) and of each track, as CD-Text. REM lines are comments.
//
// Refused, with the sheet's name and the line: a keyword the format does not
// have, a line of the wrong shape (TRACK without its mode, a time that is not
// mm:ss:ff, ...), TRACK before FILE, more than 99 tracks, track numbers that
// do not count up from 1, a track without INDEX 01, INDEX 00 after INDEX 01,
// a track that starts before the one before it in the same file, a FILE that
// is not found. What else the grammar does not allow is refused with libcue's
// words.
//
// The grammar is libcue's. Its lexer wants upper-case keywords and quoted
// names with spaces, so NormaliseCueSheet brings every sheet into that form
// first, line for line. libcue does not tell the FILE type, keeps one value
// for PREGAP and INDEX 00 together, and stops counting at 99 tracks without
// failing, so those come from our own look at each line, which also checks
// each line's shape: libcue's own line numbers run on from one sheet to the
// next. Its complaints (written to standard error) are caught; any complaint
// refuses the sheet, since libcue skips what it cannot read and goes on.
//
// libcue and libcdio both export cdtext_get; linked together, the program's
// call goes to whichever the loader met first, and libcdio's takes libcue's
// texts for its own kind. So libcue is loaded on its own and its functions are
// looked up in it alone (libcue calls its own cdtext_get only when dumping).
#include "mm/CueSheet.h"

#include <dirent.h>
#include <locale.h>
#include <dlfcn.h>
#include <libcue.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wctype.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <type_traits>

#include "runtime/text.h"

namespace rt::mm {
namespace {

constexpr int kMaxTracks = 99;

struct Scan {
  struct File {
    int line;
    std::string name;
    CueFile::Type type;
    int32_t needs = 0;
    int needsLine = 0;
  };
  struct Track {
    int line;
    int number;
    int file;
    int32_t pregap = 0, postgap = 0;
    int index1Line = 0;
    // Each index in the FILE current at its own line, which need not be the
    // track's: "gaps appended" rips end a file with the next track's INDEX 00.
    int32_t index0 = -1, index1 = -1;
    int index0File = -1, index1File = -1;
  };
  std::vector<File> files;
  std::vector<Track> tracks;
  int errorLine = 0;
  std::string error;
};

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && IsSpace(s[i])) ++i;
    size_t start = i;
    while (i < s.size() && !IsSpace(s[i])) ++i;
    if (i > start) words.push_back(s.substr(start, i - start));
  }
  return words;
}

// mm:ss:ff in sectors; -1 when malformed.
int32_t ParseMsf(std::string_view s) {
  int parts[3] = {0, 0, 0};
  int n = 0;
  size_t i = 0;
  while (n < 3) {
    size_t start = i;
    long v = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && i - start < 4) v = v * 10 + (s[i++] - '0');
    if (i == start) return -1;
    parts[n++] = static_cast<int>(v);
    if (n < 3) {
      if (i >= s.size() || s[i] != ':') return -1;
      ++i;
    }
  }
  if (i != s.size() || parts[1] > 59 || parts[2] > 74) return -1;
  return (parts[0] * 60 + parts[1]) * 75 + parts[2];
}

CueFile::Type FileType(std::string_view word) {
  std::string w = Upper(word);
  if (w == "BINARY") return CueFile::Type::kBinary;
  if (w == "MOTOROLA") return CueFile::Type::kMotorola;
  if (w == "WAVE" || w == "WAV") return CueFile::Type::kWave;
  if (w == "AIFF" || w == "AIF") return CueFile::Type::kAiff;
  if (w == "FLAC") return CueFile::Type::kFlac;
  if (w == "MP3") return CueFile::Type::kMp3;
  return CueFile::Type::kOther;
}

// One code point written as UTF-8.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// UTF-16 with a byte-order mark becomes UTF-8; a UTF-8 mark is dropped.
std::string Decode(std::string_view text) {
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") return std::string(text.substr(3));
  if (text.size() >= 2 && (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF")) {
    const bool le = text[0] == '\xFF';
    std::string out;
    for (size_t i = 2; i + 1 < text.size(); i += 2) {
      auto unit = [&](size_t at) {
        auto a = static_cast<unsigned char>(text[at]), b = static_cast<unsigned char>(text[at + 1]);
        return static_cast<char32_t>(le ? a | (b << 8) : (a << 8) | b);
      };
      char32_t cp = unit(i);
      if (cp >= 0xD800 && cp < 0xDC00 && i + 3 < text.size()) {
        char32_t lo = unit(i + 2);
        if (lo >= 0xDC00 && lo < 0xE000) {
          cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
          i += 2;
        }
      }
      AppendUtf8(out, cp);
    }
    return out;
  }
  return std::string(text);
}

std::string Quote(std::string_view value) {
  std::string out = "\"";
  for (char c : value) {
    if (c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

bool IsTextKeyword(const std::string& k) {
  return k == "TITLE" || k == "PERFORMER" || k == "SONGWRITER" || k == "COMPOSER" || k == "ARRANGER" ||
         k == "MESSAGE";
}

bool IsNumber(std::string_view w, size_t maxDigits) {
  return !w.empty() && w.size() <= maxDigits &&
         std::all_of(w.begin(), w.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// One line in the library's form; notes what the library does not tell, and
// finds the faults whose line the library cannot tell (its line count runs on
// from one sheet to the next).
std::string NormaliseLine(std::string_view line, int number, Scan* scan) {
  std::string_view rest = Trim(line);
  size_t end = 0;
  while (end < rest.size() && !IsSpace(rest[end])) ++end;
  const std::string keyword = Upper(rest.substr(0, end));
  rest = Trim(rest.substr(end));
  auto fault = [&](const std::string& what) {
    if (scan->error.empty()) {
      scan->errorLine = number;
      scan->error = what;
    }
    return std::string();
  };
  if (keyword.empty()) return "";
  if (keyword == "REM") return "";
  const auto words = Words(rest);

  if (keyword == "FILE") {
    std::string name;
    std::string_view type;
    if (!rest.empty() && rest.front() == '"') {
      size_t close = rest.find('"', 1);
      if (close == std::string_view::npos) return fault("FILE name without its closing quote");
      name = std::string(rest.substr(1, close - 1));
      auto after = Words(rest.substr(close + 1));
      if (after.size() != 1) return fault("FILE wants a name and a type");
      type = after[0];
    } else {
      if (words.size() < 2) return fault("FILE wants a name and a type");
      type = words.back();
      name = std::string(Trim(rest.substr(0, static_cast<size_t>(type.data() - rest.data()))));
      if (name.find('"') != std::string::npos) return fault("FILE name with a stray quote");
    }
    if (name.empty()) return fault("FILE without a name");
    scan->files.push_back({number, name, FileType(type)});
    // The type is ours to judge; the library only needs a word it knows.
    return "FILE \"" + name + "\" BINARY";
  }
  if (keyword == "TRACK") {
    if (scan->files.empty()) return fault("TRACK before any FILE");
    if (scan->tracks.size() == kMaxTracks) return fault("more than 99 tracks");
    static const char* const kModes[] = {"AUDIO",      "CDG",        "MODE1/2048", "MODE1/2352",
                                         "MODE2/2336", "MODE2/2352", "CDI/2336",   "CDI/2352"};
    const std::string mode = words.size() == 2 ? Upper(words[1]) : "";
    if (words.size() != 2 || !IsNumber(words[0], 2) ||
        std::none_of(std::begin(kModes), std::end(kModes), [&](const char* m) { return mode == m; }))
      return fault("TRACK wants a number and a mode (AUDIO, MODE1/2352, ...)");
    scan->tracks.push_back({number, std::stoi(std::string(words[0])), static_cast<int>(scan->files.size()) - 1});
    return "TRACK " + std::string(words[0]) + " " + mode;
  }
  if (keyword == "INDEX") {
    if (scan->tracks.empty()) return fault("INDEX before any TRACK");
    if (words.size() != 2 || !IsNumber(words[0], 2) || ParseMsf(words[1]) < 0)
      return fault("INDEX wants a number and a time mm:ss:ff");
    Scan::Track& track = scan->tracks.back();
    const int which = std::stoi(std::string(words[0]));
    const int file = static_cast<int>(scan->files.size()) - 1;
    Scan::File& in = scan->files.back();
    if (ParseMsf(words[1]) + 1 > in.needs) {
      in.needs = ParseMsf(words[1]) + 1;
      in.needsLine = number;
    }
    if (which == 0 && track.index0 < 0) {
      track.index0 = ParseMsf(words[1]);
      track.index0File = file;
    } else if (which == 1 && track.index1 < 0) {
      track.index1 = ParseMsf(words[1]);
      track.index1File = file;
      track.index1Line = number;
    }
  } else if (keyword == "PREGAP" || keyword == "POSTGAP") {
    if (scan->tracks.empty()) return fault(keyword + " before any TRACK");
    const int32_t v = words.size() == 1 ? ParseMsf(words[0]) : -1;
    if (v < 0) return fault(keyword + " wants a time mm:ss:ff");
    (keyword == "PREGAP" ? scan->tracks.back().pregap : scan->tracks.back().postgap) = v;
  } else if (keyword == "FLAGS") {
    for (auto w : words) {
      const std::string f = Upper(w);
      if (f != "DCP" && f != "4CH" && f != "PRE" && f != "SCMS" && f != "DATA") return fault("unknown flag " + f);
    }
    return Upper(Trim(line));
  } else if (IsTextKeyword(keyword)) {
    if (!rest.empty() && rest.front() != '"' && words.size() > 1) return keyword + " " + Quote(rest);
  } else if (keyword != "CATALOG" && keyword != "ISRC" && keyword != "CDTEXTFILE" && keyword != "DISC_ID" &&
             keyword != "GENRE" && keyword != "UPC_EAN" && keyword != "SIZE_INFO" && keyword != "TOC_INFO1" &&
             keyword != "TOC_INFO2") {
    return fault("unknown keyword \"" + std::string(Trim(line).substr(0, end)) + "\"");
  }
  return rest.empty() ? keyword : keyword + " " + std::string(rest);
}

std::string Normalise(std::string_view raw, Scan* scan) {
  const std::string text = Decode(raw);
  std::string out;
  int number = 1;
  size_t i = 0;
  while (i <= text.size()) {
    size_t end = i;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
    out += NormaliseLine(std::string_view(text).substr(i, end - i), number, scan);
    out += '\n';
    if (end >= text.size()) break;
    i = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    ++number;
  }
  return out;
}

struct LibCue {
  Cd* (*parse)(const char*);
  void (*free)(Cd*);
  int (*count)(const Cd*);
  Cdtext* (*discText)(const Cd*);
  Track* (*track)(const Cd*, int);
  Cdtext* (*trackText)(const Track*);
  const char* (*text)(enum Pti, const Cdtext*);
  enum TrackMode (*mode)(const Track*);
  long (*index)(const Track*, int);
};

const LibCue* Cue() {
  static const LibCue* lib = [] () -> const LibCue* {
    void* h = dlopen("libcue.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!h) h = dlopen("libcue.so", RTLD_NOW | RTLD_LOCAL);
    if (!h) return nullptr;
    static LibCue l;
    bool ok = true;
    auto get = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(h, name));
      ok = ok && fn;
    };
    get(l.parse, "cue_parse_string");
    get(l.free, "cd_delete");
    get(l.count, "cd_get_ntrack");
    get(l.discText, "cd_get_cdtext");
    get(l.track, "cd_get_track");
    get(l.trackText, "track_get_cdtext");
    get(l.text, "cdtext_get");
    get(l.mode, "track_get_mode");
    get(l.index, "track_get_index");
    return ok ? &l : nullptr;
  }();
  return lib;
}

// libcue writes its complaints to standard error and keeps its parser state in
// globals: one parse at a time, with fd 2 caught for the time of it.
Cd* ParseWithLibcue(const std::string& text, std::string* complaints) {
  static std::mutex mutex;
  std::lock_guard<std::mutex> lock(mutex);
  std::fflush(stderr);
  FILE* sink = std::tmpfile();
  int saved = sink ? dup(2) : -1;
  if (saved >= 0) dup2(fileno(sink), 2);
  Cd* cd = Cue()->parse(text.c_str());
  std::fflush(stderr);
  if (saved >= 0) {
    dup2(saved, 2);
    close(saved);
  }
  if (sink) {
    std::rewind(sink);
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, sink)) > 0 && complaints->size() < 4096) complaints->append(buf, n);
    std::fclose(sink);
  }
  return cd;
}

// The first complaint without libcue's line number.
std::string FirstComplaint(const std::string& complaints) {
  std::string first = complaints.substr(0, complaints.find('\n'));
  size_t colon = first.find(": ");
  if (colon != std::string::npos && colon > 0 &&
      std::all_of(first.begin(), first.begin() + static_cast<long>(colon),
                  [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
    first = first.substr(colon + 2);
  return first.empty() ? "not a cue sheet" : "not a cue sheet (" + first + ")";
}

int SectorBytes(TrackMode mode) {
  switch (mode) {
    case MODE_AUDIO:
    case MODE_MODE1_RAW:
    case MODE_MODE2_RAW:
      return 2352;
    case MODE_MODE1:
    case MODE_MODE2_FORM1:
      return 2048;
    case MODE_MODE2:
      return 2336;
    case MODE_MODE2_FORM2:
      return 2324;
    case MODE_MODE2_FORM_MIX:
      return 2332;
  }
  return 2352;
}

// CD-Text as UTF-8: a sheet in a code page is taken as Windows-1252; the
// library leaves escaped quotes escaped.
std::string Text(const char* value) {
  if (!value) return "";
  std::string s;
  for (const char* p = value; *p; ++p) {
    if (p[0] == '\\' && p[1] == '"') continue;
    s += *p;
  }
  return IsUtf8(s) ? s : AnsiToUtf8(s);
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

bool IsFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A UTF-8 name with every letter in upper case, beyond ASCII too ("ä" and
// "Ä" alike); bytes that are not UTF-8 are kept as they are.
std::string FoldCase(const std::string& name) {
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  if (!utf8 || !IsUtf8(name)) return Upper(name);
  std::string out;
  size_t i = 0;
  while (i < name.size()) {
    const auto lead = static_cast<unsigned char>(name[i]);
    const size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t cp = n == 1 ? lead : lead & (0x7F >> n);
    for (size_t k = 1; k < n && i + k < name.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(name[i + k]) & 0x3F);
    i += n;
    cp = static_cast<char32_t>(towupper_l(static_cast<wint_t>(cp), utf8));
    AppendUtf8(out, cp);
  }
  return out;
}

// The entry of `dir` called `name`, or one that differs only in case.
std::string FindInDir(const std::string& dir, const std::string& name) {
  if (name == "." || name == "..") return name;
  if (Exists(dir + "/" + name)) return name;
  std::string found;
  if (DIR* d = opendir(dir.c_str())) {
    const std::string upper = FoldCase(name);
    while (dirent* e = readdir(d)) {
      if (FoldCase(e->d_name) == upper) {
        found = e->d_name;
        break;
      }
    }
    closedir(d);
  }
  return found;
}

std::string FindRelative(const std::string& dir, const std::string& relative) {
  std::string at = dir;
  size_t i = 0;
  while (i <= relative.size()) {
    size_t end = relative.find('/', i);
    if (end == std::string::npos) end = relative.size();
    std::string part = relative.substr(i, end - i);
    i = end + 1;
    if (part.empty()) continue;
    std::string found = FindInDir(at, part);
    if (found.empty()) return "";
    at += "/" + found;
  }
  return IsFile(at) ? at : "";
}

std::string ResolveFile(const std::string& dir, std::string name) {
  if (!IsUtf8(name)) name = AnsiToUtf8(name);
  for (char& c : name) if (c == '\\') c = '/';
  const bool foreign = name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
  if (!foreign && !name.empty() && name[0] == '/' && IsFile(name)) return name;
  std::string path;
  if (!foreign && !name.empty() && name[0] != '/') path = FindRelative(dir, name);
  const std::string base = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
  if (path.empty() && !base.empty()) path = FindRelative(dir, base);
  if (path.empty() && !base.empty()) {
    // The same stem in another audio format.
    const size_t dot = base.rfind('.');
    const std::string stem = dot == std::string::npos ? base : base.substr(0, dot);
    const std::string relDir = foreign || name[0] == '/' || name.find('/') == std::string::npos
                                   ? ""
                                   : name.substr(0, name.rfind('/') + 1);
    for (const char* ext : {".flac", ".wav", ".aiff", ".aif", ".bin"}) {
      path = FindRelative(dir, relDir + stem + ext);
      if (path.empty() && !relDir.empty()) path = FindRelative(dir, stem + ext);
      if (!path.empty()) break;
    }
  }
  return path;
}

}  // namespace

std::string NormaliseCueSheet(std::string_view text) {
  Scan scan;
  return Normalise(text, &scan);
}

bool ParseCueSheet(std::string_view raw, const std::string& directory, const std::string& name, CueSheet* sheet,
                   std::string* error) {
  auto fail = [&](int line, const std::string& text) {
    *error = "\"" + name + "\"" + (line > 0 ? ", line " + std::to_string(line) : std::string()) + ": " + text;
    return false;
  };
  if (raw.find('\0') != std::string_view::npos && raw.substr(0, 2) != "\xFF\xFE" && raw.substr(0, 2) != "\xFE\xFF")
    return fail(0, "not a cue sheet");
  Scan scan;
  const std::string text = Normalise(raw, &scan);
  if (!scan.error.empty()) return fail(scan.errorLine, scan.error);

  const LibCue* cue = Cue();
  if (!cue) return fail(0, "libcue cannot be loaded to read it");
  std::string complaints;
  Cd* cd = ParseWithLibcue(text, &complaints);
  if (!cd || !complaints.empty()) {
    // Its line numbers run on from earlier sheets: the text only.
    if (cd) cue->free(cd);
    return fail(0, FirstComplaint(complaints));
  }
  struct Free {
    const LibCue* cue;
    Cd* cd;
    ~Free() { cue->free(cd); }
  } freeCd{cue, cd};

  const int count = cue->count(cd);
  if (count == 0 || scan.tracks.empty()) return fail(0, "no TRACK");
  if (count != static_cast<int>(scan.tracks.size()))
    return fail(scan.tracks[std::min<size_t>(scan.tracks.size(), static_cast<size_t>(count))].line,
                "a TRACK the sheet's grammar does not allow");

  *sheet = CueSheet{};
  Cdtext* text0 = cue->discText(cd);
  sheet->title = Text(cue->text(PTI_TITLE, text0));
  sheet->performer = Text(cue->text(PTI_PERFORMER, text0));
  for (const Scan::File& f : scan.files) {
    CueFile file;
    file.line = f.line;
    file.name = f.name;
    file.type = f.type;
    file.needs = f.needs;
    file.needsLine = f.needsLine;
    sheet->files.push_back(file);
  }

  for (int i = 0; i < count; ++i) {
    const Scan::Track& s = scan.tracks[static_cast<size_t>(i)];
    Track* t = cue->track(cd, i + 1);
    if (!t) return fail(s.line, "a TRACK the sheet's grammar does not allow");
    if (s.number != i + 1)
      return fail(s.line, "track " + std::to_string(s.number) + " where track " + std::to_string(i + 1) +
                              " was expected");
    CueTrack track;
    track.line = s.line;
    track.audio = cue->mode(t) == MODE_AUDIO;
    track.sectorBytes = SectorBytes(cue->mode(t));
    // The track lies in the file of its INDEX 01. An INDEX 00 in an earlier
    // file (the gap appended to the track before) is the end of that file,
    // which plays as the end of the track before anyway: the disc is the one
    // written with the gap and its track in one file.
    track.file = s.index1 >= 0 ? s.index1File : s.file;
    track.index1 = s.index1;
    track.index0 = s.index0 >= 0 && s.index0File == track.file ? s.index0 : -1;
    track.index1Line = s.index1Line ? s.index1Line : s.line;
    track.pregap = s.pregap;
    track.postgap = s.postgap;
    Cdtext* ct = cue->trackText(t);
    track.title = Text(cue->text(PTI_TITLE, ct));
    track.performer = Text(cue->text(PTI_PERFORMER, ct));
    const std::string no = std::to_string(i + 1);
    if (track.index1 < 0) return fail(s.line, "track " + no + " has no INDEX 01");
    if (track.index0 > track.index1) return fail(track.index1Line, "INDEX 00 of track " + no + " lies after its INDEX 01");
    if (i > 0 && sheet->tracks.back().file == track.file) {
      const CueTrack& prev = sheet->tracks.back();
      const int32_t begin = track.index0 >= 0 ? track.index0 : track.index1;
      if (begin < prev.index1 || track.index1 <= prev.index1)
        return fail(track.index1Line, "track " + no + " overlaps track " + std::to_string(i));
    }
    sheet->tracks.push_back(track);
  }

  for (CueFile& file : sheet->files) {
    file.path = ResolveFile(directory, file.name);
    if (file.path.empty()) return fail(file.line, "FILE \"" + file.name + "\" not found");
  }
  return true;
}

bool ReadCueSheet(const std::string& path, CueSheet* sheet, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "\"" + path + "\": cannot be read";
    return false;
  }
  std::string text;
  char buf[65536];
  // Sheets are small; anything big is not one.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    text.append(buf, static_cast<size_t>(in.gcount()));
    if (text.size() > (1u << 20)) {
      *error = "\"" + path + "\": too large for a cue sheet";
      return false;
    }
  }
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  return ParseCueSheet(text, dir, path, sheet, error);
}

}  // namespace rt::mm
