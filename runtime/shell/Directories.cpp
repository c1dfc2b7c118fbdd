// The Windows and system directories: the runtime's home and its "system"
// folder, as the profile layer keeps them.
#include <cstring>
#include <string>

#include "runtime/profile.h"
#include "runtime/shell.h"

namespace {

UINT CopyOut(const std::string& path, LPSTR buffer, UINT size) {
  if (path.size() + 1 > size || !buffer) {
    if (buffer && size > 0) buffer[0] = '\0';
    return static_cast<UINT>(path.size() + 1);
  }
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return static_cast<UINT>(path.size());
}

}  // namespace

UINT GetWindowsDirectory(LPSTR buffer, UINT size) { return CopyOut(rt::RuntimeHome(), buffer, size); }

UINT GetSystemDirectory(LPSTR buffer, UINT size) { return CopyOut(rt::SystemDirectory(), buffer, size); }

namespace rt {

std::string SystemIniPath() { return ProfilePath("SYSTEM.INI"); }

}  // namespace rt
