/*
 * Keeps a profile file in memory as a list of lines, each with its raw text, its own ending and
 * what was parsed from it, so that lines nobody edits go back to disk as they were read. Load
 * fills the list, the lookups scan it in file order, and the edits change it in memory and tell
 * whether anything changed. Only Save touches the disk again, replacing the file through a
 * temporary one. Nothing here locks, so a load, edit and save that belong together need the
 * caller's own lock.
 */
#include "profile/ProfileFile.h"
#include "runtime/filename.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace rt {
namespace {

constexpr size_t npos = std::string::npos;

bool Blank(char c) { return c == ' ' || c == '\t'; }

// Windows-1252 case folding: ASCII, the Latin-1 letters and the few letters
// of 0x80..0x9F.
unsigned char Fold(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  switch (c) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: return c;
  }
}

// A write may take only part of the data or be interrupted by a signal; the loop goes on from the
// first byte not yet written.
bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// "a.ini" gives ".", "/a.ini" gives "/" and "/x/a.ini" gives "/x".
std::string DirName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool ProfileFile::SameName(const std::string& a, const std::string& b) {
  // Folding maps one byte to one byte, so names of different length cannot match.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(static_cast<unsigned char>(a[i])) != Fold(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::string ProfileFile::Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && Blank(s[b])) ++b;
  while (e > b && Blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

ProfileFile::Line ProfileFile::Parse(std::string raw) {
  Line line;
  // Parsing stops at a zero byte, while raw keeps the full line for the rewrite.
  std::string text = raw.substr(0, raw.find('\0'));
  line.raw = std::move(raw);
  size_t b = 0;
  while (b < text.size() && Blank(text[b])) ++b;
  // Blank lines, comments and lines without a name and '=' are returned with only their raw text,
  // so they survive a save.
  if (b >= text.size() || text[b] == ';') return line;
  if (text[b] == '[') {
    size_t close = text.find(']', b + 1);
    line.kind = Kind::Section;
    // Text after the bracket is ignored, and a missing bracket takes the rest of the line: "[ Main
    // ] x" and "[Main" both name Main.
    line.name = Trim(text.substr(b + 1, close == npos ? npos : close - b - 1));
    return line;
  }
  // The first '=' splits the line, so "a=b=c" is key a with value "b=c".
  size_t eq = text.find('=', b);
  if (eq == npos) return line;
  line.name = Trim(text.substr(b, eq - b));
  if (line.name.empty()) return line;
  line.kind = Kind::Entry;
  line.value = Trim(text.substr(eq + 1));
  // One pair of matching quotes around the value is taken off, so a value
  // may keep blanks at its ends: k=" x" reads " x".
  const std::string& v = line.value;
  if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) line.value = v.substr(1, v.size() - 2);
  return line;
}

ProfileFile::LoadResult ProfileFile::Load(const std::string& insidePath) {
  const std::string path = DiskName(insidePath);
  // Reset before opening, so a missing or unreadable file leaves an empty object that can still be
  // filled and saved.
  lines_.clear();
  eol_ = "\n";
  bom_.clear();
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return errno == ENOENT || errno == ENOTDIR ? LoadResult::Missing : LoadResult::Unreadable;
  std::string data;
  char buf[65536];
  bool tooBig = false;
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    if (data.size() + n > kMaxSize) {
      // The part up to the limit is still parsed and can be read, but the result tells a writer
      // not to save it back. A file of exactly the limit is accepted.
      data.append(buf, kMaxSize - data.size());
      tooBig = true;
      break;
    }
    data.append(buf, n);
  }
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) return LoadResult::Unreadable;

  size_t start = 0;
  // A UTF-8 byte-order mark is no part of the first line; it is kept for the rewrite.
  if (data.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    bom_ = data.substr(0, 3);
    start = 3;
  }
  bool first = true;
  while (start < data.size()) {
    size_t nl = data.find('\n', start);
    size_t end = nl == npos ? data.size() : nl;
    size_t textEnd = end;
    if (textEnd > start && data[textEnd - 1] == '\r') --textEnd;
    // The last line may end in a CR alone; it is kept as its ending.
    std::string ending = nl == npos ? (textEnd < end ? "\r" : "") : textEnd < end ? "\r\n" : "\n";
    // The first line sets the ending for lines added later, provided it has one.
    if (first && nl != npos) eol_ = ending;
    first = false;
    lines_.push_back(Parse(data.substr(start, textEnd - start)));
    lines_.back().ending = ending;
    if (nl == npos) break;
    // A file that ends in a line feed stops the loop here, without an extra empty line.
    start = nl + 1;
  }
  return tooBig ? LoadResult::TooBig : LoadResult::Ok;
}

// The first header of a name wins; entries under a later header of the same name are not looked
// up.
size_t ProfileFile::FindSection(const std::string& section) const {
  for (size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i].kind == Kind::Section && SameName(lines_[i].name, section)) return i;
  return npos;
}

// Comments and blank lines above the next header therefore belong to this section.
size_t ProfileFile::SectionEnd(size_t header) const {
  for (size_t i = header + 1; i < lines_.size(); ++i)
    if (lines_[i].kind == Kind::Section) return i;
  return lines_.size();
}

size_t ProfileFile::FindKey(size_t header, const std::string& key) const {
  for (size_t i = header + 1, end = SectionEnd(header); i < end; ++i)
    if (lines_[i].kind == Kind::Entry && SameName(lines_[i].name, key)) return i;
  return npos;
}

std::vector<std::string> ProfileFile::SectionNames() const {
  std::vector<std::string> out;
  for (const Line& l : lines_) {
    if (l.kind != Kind::Section) continue;
    bool seen = false;
    // A repeated name is listed once, in the spelling of its first appearance.
    for (const std::string& s : out) seen = seen || SameName(s, l.name);
    if (!seen) out.push_back(l.name);
  }
  return out;
}

bool ProfileFile::KeyNames(const std::string& section, std::vector<std::string>* keys) const {
  keys->clear();
  size_t h = FindSection(section);
  if (h == npos) return false;
  for (size_t i = h + 1, end = SectionEnd(h); i < end; ++i) {
    if (lines_[i].kind != Kind::Entry) continue;
    bool seen = false;
    for (const std::string& k : *keys) seen = seen || SameName(k, lines_[i].name);
    if (!seen) keys->push_back(lines_[i].name);
  }
  return true;
}

bool ProfileFile::Value(const std::string& section, const std::string& key, std::string* value) const {
  size_t h = FindSection(section);
  if (h == npos) return false;
  size_t k = FindKey(h, key);
  if (k == npos) return false;
  *value = lines_[k].value;
  return true;
}

// Goes through Parse so that an added line can be found by later lookups just like a loaded one.
ProfileFile::Line ProfileFile::NewLine(const std::string& raw) const {
  Line line = Parse(raw);
  line.ending = eol_;
  return line;
}

bool ProfileFile::Set(const std::string& section, const std::string& key, const std::string& value) {
  size_t h = FindSection(section);
  if (h == npos) {
    // Sets the new section apart with an empty line, unless the file is empty or already ends in a
    // blank one.
    if (!lines_.empty() && !Trim(lines_.back().raw).empty()) lines_.push_back(NewLine(""));
    lines_.push_back(NewLine("[" + section + "]"));
    lines_.push_back(NewLine(key + "=" + value));
    return true;
  }
  size_t k = FindKey(h, key);
  if (k != npos) {
    if (lines_[k].value == value) return false;
    // Saved first, because the assignment below replaces the whole line. Spacing goes too: " Key =
    // old" becomes "Key=new".
    std::string ending = lines_[k].ending;
    lines_[k] = Parse(lines_[k].name + "=" + value);   // the file's spelling of the key stays
    // A rewritten line ends whole: CR LF after a lone CR, the file's ending after none.
    lines_[k].ending = ending == "\r" ? "\r\n" : ending.empty() ? eol_ : ending;
    return true;
  }
  // The new key goes right after the section's last entry, so blank lines and comments before the
  // next header stay below it. A section without entries gets it directly under its header.
  size_t at = h + 1;
  for (size_t i = h + 1, end = SectionEnd(h); i < end; ++i)
    if (lines_[i].kind == Kind::Entry) at = i + 1;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), NewLine(key + "=" + value));
  return true;
}

bool ProfileFile::DeleteKey(const std::string& section, const std::string& key) {
  size_t h = FindSection(section);
  if (h == npos) return false;
  size_t k = FindKey(h, key);
  if (k == npos) return false;
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(k));
  return true;
}

// Removes every section of this name, since a remaining duplicate would otherwise become the one
// that lookups find. The search restarts after each erase because the indexes have moved.
bool ProfileFile::DeleteSection(const std::string& section) {
  bool changed = false;
  for (size_t h; (h = FindSection(section)) != npos;) {
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(h),
                 lines_.begin() + static_cast<std::ptrdiff_t>(SectionEnd(h)));
    changed = true;
  }
  return changed;
}

bool ProfileFile::Save(const std::string& insidePath) const {
  const std::string path = DiskName(insidePath);
  // A symbolic link stays a link: the file it points to is the one replaced.
  std::string target = path;
  char real[PATH_MAX];
  struct stat lst;
  if (lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode) && realpath(path.c_str(), real)) target = real;

  // Every line goes out with its own ending; only one that no longer ends the
  // file gets a whole one (the file's, or a LF after a lone CR).
  std::string data = bom_;
  for (size_t i = 0; i < lines_.size(); ++i) {
    const Line& l = lines_[i];
    data += l.raw;
    bool last = i + 1 == lines_.size();
    if (l.ending == "\r") data += last ? "\r" : "\r\n";
    else if (l.ending.empty()) data += last ? "" : eol_;
    else data += l.ending;
  }
  // The temporary file sits beside the target because rename cannot cross file systems.
  std::string dir = DirName(target);
  std::string base = target.substr(target.find_last_of('/') + 1);
  static std::atomic<unsigned> counter{0};
  std::string tmp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    tmp = dir + "/." + base + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    // O_EXCL refuses a name already in use, and the loop then tries the next counter value. Other
    // errors give up at once.
    fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  struct stat st;
  bool ok = WriteAll(fd, data);
  // The replacement takes over the permissions of an existing file; a new one keeps 0666 less the
  // umask.
  if (ok && stat(target.c_str(), &st) == 0) ok = fchmod(fd, st.st_mode & 07777) == 0;
  // The data must reach the disk before the rename, or a crash could leave the name pointing at
  // incomplete content.
  ok = ok && fsync(fd) == 0;
  // close comes first in the condition so that the descriptor is released even after an earlier
  // failure.
  ok = close(fd) == 0 && ok;
  if (ok) ok = rename(tmp.c_str(), target.c_str()) == 0;
  if (!ok) {
    unlink(tmp.c_str());
    return false;
  }
  // Syncing the directory makes the rename itself durable. Its failure is not reported, as the new
  // content is already in place.
  int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return true;
}

}  // namespace rt
