// Which drive the "cdaudio" device opens.
#include <cdio/cdio.h>

#include <cstdlib>
#include <string>

#include "runtime/mmsystem.h"

#if __has_include("runtime/profile.h")
#include "runtime/profile.h"
#define DISKORA_HAVE_PROFILE 1
#endif

namespace rt {
namespace {

// [cdaudio] drive=... in the runtime's SYSTEM.INI.
std::string SystemIniDrive() {
#ifdef DISKORA_HAVE_PROFILE
  char buffer[1024] = {0};
  GetPrivateProfileString("cdaudio", "drive", "", buffer, sizeof buffer, "SYSTEM.INI");
  return buffer;
#else
  return {};
#endif
}

}  // namespace

std::string ConfiguredCdDrive() {
  if (const char* env = std::getenv("DISKORA_CDAUDIO"); env && *env) return env;
  if (std::string ini = SystemIniDrive(); !ini.empty()) return ini;
  std::string drive;
  if (char* device = cdio_get_default_device(nullptr)) {
    drive = device;
    std::free(device);
  }
  return drive;
}

}  // namespace rt
