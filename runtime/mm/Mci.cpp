// mciSendCommand: the table of open devices and the open and close commands.
// Only the "cdaudio" device type exists.
#include <strings.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include "mm/CdaudioDriver.h"
#include "runtime/mmsystem.h"
#include "runtime/window.h"

namespace rt {
namespace {

std::atomic<MciSendCommandFn> g_hook{nullptr};

std::mutex& TableMutex() {
  static std::mutex mutex;
  return mutex;
}
std::map<MCIDEVICEID, std::unique_ptr<mm::CdaudioDriver>>& Devices() {
  static std::map<MCIDEVICEID, std::unique_ptr<mm::CdaudioDriver>> devices;
  return devices;
}

bool IsCdAudioType(DWORD flags, const MCI_OPEN_PARMS* p) {
  // With this flag the pointer carries a number in its low word, so it must be tested before
  // strcasecmp reads it as a string.
  if (flags & MCI_OPEN_TYPE_ID) return LOWORD(reinterpret_cast<uintptr_t>(p->lpstrDeviceType)) == MCI_DEVTYPE_CD_AUDIO;
  return p->lpstrDeviceType && strcasecmp(p->lpstrDeviceType, "cdaudio") == 0;
}

MCIERROR OpenDevice(DWORD flags, MCI_OPEN_PARMS* p) {
  if (!p) return MCIERR_NULL_PARAMETER_BLOCK;
  if (!(flags & (MCI_OPEN_TYPE | MCI_OPEN_TYPE_ID))) return MCIERR_DEVICE_TYPE_REQUIRED;
  if (!IsCdAudioType(flags, p)) return MCIERR_INVALID_DEVICE_NAME;
  if (flags & MCI_OPEN_ELEMENT_ID) return MCIERR_UNSUPPORTED_FUNCTION;

  auto& devices = Devices();
  // Takes the lowest free id: with 1 and 3 open the new device gets 2, so a closed device's id is
  // reused.
  MCIDEVICEID id = 1;
  while (devices.count(id)) ++id;
  // CloseDevice reads this id as every device, so no single device may have it.
  if (id == MCI_ALL_DEVICE_ID) return MCIERR_OUT_OF_MEMORY;

  std::string source = (flags & MCI_OPEN_ELEMENT) && p->lpstrElementName && *p->lpstrElementName
                           ? std::string(p->lpstrElementName)
                           : ConfiguredCdDrive();
  MCIERROR error = 0;
  auto driver = mm::CdaudioDriver::Open(source, (flags & MCI_OPEN_SHAREABLE) != 0, id, &error);
  // Nothing is in the table yet, so a failed open leaves its id free.
  if (!driver) return error;
  devices[id] = std::move(driver);
  p->wDeviceID = id;
  if ((flags & MCI_NOTIFY) && LOWORD(p->dwCallback))
    PostMessage(LOWORD(p->dwCallback), MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, static_cast<LPARAM>(id));
  return 0;
}

MCIERROR CloseDevice(MCIDEVICEID id, DWORD flags, DWORD_PTR params) {
  if ((flags & MCI_NOTIFY) && !params) return MCIERR_NULL_PARAMETER_BLOCK;
  auto& devices = Devices();
  if (id == MCI_ALL_DEVICE_ID) {
    // Each device sees Close before it is destroyed; with none open this still succeeds.
    for (auto& [i, d] : devices) d->Close(flags, params);
    devices.clear();
    return 0;
  }
  auto it = devices.find(id);
  if (it == devices.end()) return MCIERR_INVALID_DEVICE_ID;
  it->second->Close(flags, params);
  devices.erase(it);
  return 0;
}

MCIERROR SendCommand(MCIDEVICEID id, UINT message, DWORD flags, DWORD_PTR params) {
  // Held through the whole command, so commands run one at a time and no device is erased under
  // another thread. The mutex is not recursive: driver code must not come back here from within a
  // command.
  std::lock_guard<std::mutex> lock(TableMutex());
  if (message == MCI_OPEN) return OpenDevice(flags, reinterpret_cast<MCI_OPEN_PARMS*>(params));
  if (message == MCI_CLOSE) return CloseDevice(id, flags, params);
  auto it = Devices().find(id);
  if (it == Devices().end()) return MCIERR_INVALID_DEVICE_ID;
  return it->second->Command(message, flags, params);
}

}  // namespace

MciSendCommandFn SetMciSendCommandHook(MciSendCommandFn hook) { return g_hook.exchange(hook); }

}  // namespace rt

MCIERROR mciSendCommand(MCIDEVICEID wDeviceID, UINT uMessage, DWORD dwFlags, DWORD_PTR dwParam) {
  // Loaded once, so a hook removed by another thread cannot become null between test and call. A
  // hook replaces the default handling and runs without the table lock.
  if (rt::MciSendCommandFn hook = rt::g_hook.load()) return hook(wDeviceID, uMessage, dwFlags, dwParam);
  return rt::SendCommand(wDeviceID, uMessage, dwFlags, dwParam);
}
