// The rule lives in runtime/filename.h; this is its one implementation.
#include "runtime/filename.h"

#include <cstdio>
#include <mutex>
#include <set>

#include "runtime/text.h"

namespace rt {

std::string DiskName(std::string_view ansiName) {
  // Plain ASCII, the common case, is the same on both sides.
  for (char c : ansiName)
    if (static_cast<unsigned char>(c) >= 0x80) return AnsiToUtf8(ansiName);
  return std::string(ansiName);
}

std::optional<std::string> InsideName(std::string_view diskName) {
  bool ascii = true;
  for (char c : diskName)
    if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
  if (ascii) return std::string(diskName);
  if (!IsUtf8(diskName)) return std::nullopt;
  std::string ansi = Utf8ToAnsi(diskName);
  // Utf8ToAnsi writes '?' for what the code page lacks; a real '?' converts
  // back to itself, so the round trip tells the two apart.
  if (AnsiToUtf8(ansi) != diskName) return std::nullopt;
  return ansi;
}

bool IsWritableInside(std::string_view diskName) { return InsideName(diskName).has_value(); }

std::string InsideNameOrReport(std::string_view diskName, const char* what) {
  if (std::optional<std::string> a = InsideName(diskName)) return *a;
  static std::mutex mu;
  static std::set<std::string> told;
  std::lock_guard<std::mutex> lock(mu);
  if (told.insert(std::string(diskName)).second)
    std::fprintf(stderr,
                 "diskora runtime: %s \"%.*s\" has a name that Windows-1252 cannot write; it cannot be used\n",
                 what ? what : "the file", static_cast<int>(diskName.size()), diskName.data());
  return std::string();
}

}  // namespace rt
