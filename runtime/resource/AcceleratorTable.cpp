// Accelerator tables: the compiled entries behind 16-bit handles.
#include <deque>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "resource/ResourceDirectory.h"
#include "runtime/resource.h"
#include "runtime/window.h"

namespace {

// A handle is the table's index plus this, so index 0 is handle 0x0100 and 0 stays free to mean
// failure.
constexpr HACCEL kFirstAccel = 0x0100;

// The mutex guards all three containers. tables and live grow together, one element per handle,
// and never shrink, so a handle number is not given out twice.
struct Tables {
  std::mutex mutex;
  // By handle - kFirstAccel; a deque, so AcceleratorEntries' pointers survive growth.
  std::deque<std::vector<rt::AcceleratorEntry>> tables;
  std::vector<bool> live;
  // Keyed by module, block and directory index, so loading a resource again gives the same handle.
  // Destroying a table leaves its entry here; LoadAccelerators sees that the handle is no longer
  // live and overwrites it.
  std::map<std::tuple<HINSTANCE, const uint8_t*, uint32_t>, HACCEL> shared;
};

Tables& T() {
  static Tables* t = new Tables;
  return *t;
}

bool Live(Tables& t, HACCEL h) {
  // For a handle below kFirstAccel this wraps to a huge value, which is harmless because the
  // return tests the lower limit before the index is used.
  size_t i = static_cast<size_t>(h) - kFirstAccel;
  return h >= kFirstAccel && i < t.tables.size() && t.live[i];
}

}  // namespace

HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name) {
  rt::res::Found f;
  if (!rt::res::Find(instance, name, RT_ACCELERATOR, &f)) return 0;
  Tables& t = T();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto key = std::make_tuple(f.module, f.block, f.index);
  auto it = t.shared.find(key);
  if (it != t.shared.end() && Live(t, it->second)) return it->second;
  std::vector<rt::AcceleratorEntry> entries;
  // A record is three 16-bit values: flags, key, command. A tail shorter than 6 bytes is ignored,
  // so 20 bytes hold at most three entries.
  for (uint32_t at = 0; at + 6 <= f.size; at += 6) {
    uint32_t flags = rt::res::Read16(f.data + at);
    entries.push_back({static_cast<BYTE>(flags & 0x1F), static_cast<WORD>(rt::res::Read16(f.data + at + 2)),
                       static_cast<WORD>(rt::res::Read16(f.data + at + 4))});
    // Bit 0x80 marks the last record. It is tested after the push so that this record is kept too.
    if (flags & 0x80) break;
  }
  if (entries.empty() || t.tables.size() >= 0xFFFFu - kFirstAccel) return 0;
  auto h = static_cast<HACCEL>(kFirstAccel + t.tables.size());
  t.tables.push_back(std::move(entries));
  t.live.push_back(true);
  t.shared[key] = h;
  return h;
}

BOOL DestroyAcceleratorTable(HACCEL accel) {
  Tables& t = T();
  std::lock_guard<std::mutex> lock(t.mutex);
  if (!Live(t, accel)) return FALSE;
  size_t i = static_cast<size_t>(accel) - kFirstAccel;
  t.live[i] = false;
  // The slot itself stays, because later handles are counted from its position.
  t.tables[i].clear();
  return TRUE;
}

int TranslateAccelerator(HWND hwnd, HACCEL accel, const MSG* msg) {
  if (!hwnd || !msg) return 0;
  bool key = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
  bool chr = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
  if (!key && !chr) return 0;
  // A copy, so that the mutex is free during SendMessage: a WM_COMMAND handler may load or destroy
  // tables, which would otherwise deadlock.
  std::vector<rt::AcceleratorEntry> entries;
  {
    Tables& t = T();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (!Live(t, accel)) return 0;
    entries = t.tables[static_cast<size_t>(accel) - kFirstAccel];
  }
  bool shift = GetKeyState(VK_SHIFT) < 0;
  bool control = GetKeyState(VK_CONTROL) < 0;
  // A system key message carries Alt in bit 29 of lParam; WM_SYSCHAR is a character typed with Alt.
  bool alt = GetKeyState(VK_MENU) < 0 || (msg->message == WM_SYSKEYDOWN && (msg->lParam & 0x20000000)) ||
             msg->message == WM_SYSCHAR;
  for (const rt::AcceleratorEntry& e : entries) {
    bool match;
    // A virtual-key entry needs the exact modifiers: one for Ctrl+S does not fire on Ctrl+Shift+S.
    // A character entry compares only Alt, since Shift and Ctrl have already shaped the character.
    if (e.flags & FVIRTKEY) {
      match = key && e.key == (msg->wParam & 0xFFFF) && ((e.flags & FSHIFT) != 0) == shift &&
              ((e.flags & FCONTROL) != 0) == control && ((e.flags & FALT) != 0) == alt;
    } else {
      match = chr && e.key == (msg->wParam & 0xFF) && ((e.flags & FALT) != 0) == alt;
    }
    if (match) {
      // 16-bit layout: the command in wParam, 1 in the high word of lParam for an accelerator.
      SendMessage(hwnd, WM_COMMAND, e.command, MAKELPARAM(0, 1));
      return 1;
    }
  }
  return 0;
}

namespace rt {

const std::vector<AcceleratorEntry>* AcceleratorEntries(HACCEL accel) {
  Tables& t = T();
  std::lock_guard<std::mutex> lock(t.mutex);
  return Live(t, accel) ? &t.tables[static_cast<size_t>(accel) - kFirstAccel] : nullptr;
}

}  // namespace rt
