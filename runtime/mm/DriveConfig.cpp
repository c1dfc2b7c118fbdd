// Which drive the "cdaudio" device opens.
#include <cdio/cdio.h>

#include <cstdlib>
#include <string>

#include "runtime/mmsystem.h"
#include "runtime/profile.h"

namespace rt {
namespace {

// [cdaudio] drive=... in the runtime's SYSTEM.INI.
std::string SystemIniDrive() {
  char buffer[1024] = {0};
  GetPrivateProfileString("cdaudio", "drive", "", buffer, static_cast<int>(sizeof buffer), "SYSTEM.INI");
  return buffer;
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
