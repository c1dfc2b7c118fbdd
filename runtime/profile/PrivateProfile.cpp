// The profile calls over ProfileFile, and the runtime's home.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "profile/ProfileFile.h"
#include "runtime/filename.h"
#include "runtime/module.h"
#include "runtime/profile.h"

namespace {

// One read-modify-write at a time within the process.
std::mutex& ProfileMutex() {
  // Allocated once and left alive until the process ends, so a profile call made while other
  // statics are being destroyed can still lock it.
  static std::mutex* m = new std::mutex;
  return *m;
}

// Works from the top down, since mkdir makes one level at a time: for /a/b it tries /a, then /a/b.
// Starting at index 1 keeps the leading slash from yielding an empty part. A level that exists is
// passed over; another error ends the walk, and the caller gets no report.
void MakeDirectories(const std::string& path) {
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      std::string part = path.substr(0, i);
      if (mkdir(rt::DiskName(part).c_str(), 0700) != 0 && errno != EEXIST) return;
    }
  }
}

// Copies `text` (at most size - 1 bytes) and a terminating zero.
int CopyOut(const std::string& text, LPSTR buffer, int size) {
  size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

// Names, each zero-terminated, and one more zero. A list that does not fit is
// cut, still double-zero terminated, and answers size - 2, as the classic
// calls do.
int CopyList(const std::vector<std::string>& names, LPSTR buffer, int size) {
  std::string list;
  for (const std::string& n : names) {
    list += n.substr(0, n.find('\0'));
    list.push_back('\0');
  }
  if (size < 2) {
    buffer[0] = '\0';
    return 0;
  }
  // The extra byte is the zero that closes the whole list. Names "ab" and "cd" make 6 bytes, need
  // a buffer of 7 and answer 6.
  if (list.size() + 1 <= static_cast<size_t>(size)) {
    std::memcpy(buffer, list.data(), list.size());
    buffer[list.size()] = '\0';
    // With no names, nothing has supplied the first of the two zeros, so both are written here.
    if (list.empty() && size > 1) buffer[1] = '\0';
    return static_cast<int>(list.size());
  }
  // With "ab" and "cd" and a size of 5, "ab" and its zero are copied, bytes 3 and 4 become zero,
  // and the answer is 3.
  std::memcpy(buffer, list.data(), static_cast<size_t>(size - 2));
  buffer[size - 2] = '\0';
  buffer[size - 1] = '\0';
  return size - 2;
}

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

}  // namespace

namespace rt {

// A relative XDG_DATA_HOME is ignored. Without a usable HOME the password entry decides, then
// /tmp. Creation is tried on every call and its failure is not reported, so the path returned may
// not exist.
std::string RuntimeHome() {
  std::string base;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') {
    base = InsideNameOrReport(xdg, "XDG_DATA_HOME");
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
      struct passwd* pw = getpwuid(getuid());
      home = pw && pw->pw_dir ? pw->pw_dir : "/tmp";
    }
    base = InsideNameOrReport(home, "the home folder") + "/.local/share";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  std::string dir = base + "/diskora-runtime";
  MakeDirectories(dir);
  return dir;
}

std::string SystemDirectory() {
  std::string dir = RuntimeHome() + "/system";
  // One level is enough because RuntimeHome has just tried to make the parent; the usual result
  // here is that the directory already exists.
  mkdir(DiskName(dir).c_str(), 0700);
  return dir;
}

// A name without a slash lands in the runtime's home. Null or empty gives an empty path, which the
// readers treat as an empty file and the writer refuses.
std::string ProfilePath(const char* fileName) {
  if (!fileName || !*fileName) return std::string();
  std::string name(fileName);
  if (name.find('/') == std::string::npos) name = RuntimeHome() + "/" + name;
  return FindFileNoCase(name);
}

}  // namespace rt

// A null section asks for the section names, a null key for the keys of one section. The lock
// covers only the load, because everything after it works on a local copy.
int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size,
                            LPCSTR fileName) {
  if (!buffer || size <= 0) return 0;
  std::string path = rt::ProfilePath(fileName);
  rt::ProfileFile file;
  if (!path.empty()) {
    std::lock_guard<std::mutex> lock(ProfileMutex());
    file.Load(path);   // a missing or unreadable file reads as an empty one
  }
  if (!section) return CopyList(file.SectionNames(), buffer, size);
  std::string sec = rt::ProfileFile::Trim(section);
  if (!key) {
    std::vector<std::string> keys;
    file.KeyNames(sec, &keys);
    return CopyList(keys, buffer, size);
  }
  std::string value;
  if (!file.Value(sec, rt::ProfileFile::Trim(key), &value)) value = defaultValue ? defaultValue : "";
  return CopyOut(value, buffer, size);
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR fileName) {
  if (!section || !key) return static_cast<UINT>(defaultValue);
  std::string path = rt::ProfilePath(fileName);
  rt::ProfileFile file;
  if (!path.empty()) {
    std::lock_guard<std::mutex> lock(ProfileMutex());
    file.Load(path);
  }
  std::string value;
  if (!file.Value(rt::ProfileFile::Trim(section), rt::ProfileFile::Trim(key), &value))
    return static_cast<UINT>(defaultValue);
  size_t i = 0;
  bool negative = false;
  // One sign at most, then digits up to the first other character: "12abc" gives 12 and "-5" gives
  // 4294967291. An entry that exists but has no digits gives 0, not the default.
  if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
  long long v = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
    v = v * 10 + (value[i] - '0');
    // Clamping after each digit also keeps the next multiplication by ten within range.
    if (v > 0xFFFFFFFFll) v = 0xFFFFFFFFll;   // saturate rather than wrap into nonsense
  }
  return static_cast<UINT>(negative ? -v : v);
}

// A null key deletes the section and a null value deletes the key. Arguments are checked before
// the file is touched.
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
  if (!section) return !key && !value;   // the classic "flush the cache" call: nothing is cached
  std::string sec = rt::ProfileFile::Trim(section);
  // A name that would not parse back as the same header is refused; a ']' inside it would end it
  // early.
  if (sec.empty() || HasLineBreak(sec) || sec.find(']') != std::string::npos) return FALSE;
  std::string k;
  if (key) {
    k = rt::ProfileFile::Trim(key);
    // The same holds for keys: '=' would split the name, and a leading '[' or ';' would turn the
    // entry into a header or a comment.
    if (k.empty() || HasLineBreak(k) || k.find('=') != std::string::npos || k[0] == '[' || k[0] == ';')
      return FALSE;
  }
  std::string v;
  if (key && value) {
    v = rt::ProfileFile::Trim(value);
    if (HasLineBreak(v) || v.find('\0') != std::string::npos) return FALSE;
  }
  std::string path = rt::ProfilePath(fileName);
  if (path.empty()) return FALSE;

  // Held from load to save, so two threads cannot both start from the same old content and lose
  // one of the changes.
  std::lock_guard<std::mutex> lock(ProfileMutex());
  rt::ProfileFile file;
  auto loaded = file.Load(path);
  // Rewriting a file we could not read whole would lose what we did not read.
  if (loaded == rt::ProfileFile::LoadResult::Unreadable || loaded == rt::ProfileFile::LoadResult::TooBig)
    return FALSE;
  bool changed;
  if (!key) changed = file.DeleteSection(sec);
  else if (!value) changed = file.DeleteKey(sec, k);
  else changed = file.Set(sec, k, v);
  // Deleting what is not there, or setting the value already stored, succeeds without rewriting
  // the file.
  if (!changed) return TRUE;
  return file.Save(path) ? TRUE : FALSE;
}

int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size) {
  return GetPrivateProfileString(section, key, defaultValue, buffer, size, "WIN.INI");
}

UINT GetProfileInt(LPCSTR section, LPCSTR key, int defaultValue) {
  return GetPrivateProfileInt(section, key, defaultValue, "WIN.INI");
}

BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) {
  return WritePrivateProfileString(section, key, value, "WIN.INI");
}
