// Accelerator tables: the compiled entries behind 16-bit handles.
#include <deque>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "resource/ResourceDirectory.h"
#include "runtime/resource.h"

namespace {

constexpr HACCEL kFirstAccel = 0x0100;

struct Tables {
  std::mutex mutex;
  // By handle - kFirstAccel; a deque, so AcceleratorEntries' pointers survive growth.
  std::deque<std::vector<rt::AcceleratorEntry>> tables;
  std::vector<bool> live;
  std::map<std::tuple<HINSTANCE, const uint8_t*, uint32_t>, HACCEL> shared;
};

Tables& T() {
  static Tables* t = new Tables;
  return *t;
}

bool Live(Tables& t, HACCEL h) {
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
  for (uint32_t at = 0; at + 6 <= f.size; at += 6) {
    uint32_t flags = rt::res::Read16(f.data + at);
    entries.push_back({static_cast<BYTE>(flags & 0x1F), static_cast<WORD>(rt::res::Read16(f.data + at + 2)),
                       static_cast<WORD>(rt::res::Read16(f.data + at + 4))});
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
  t.tables[i].clear();
  return TRUE;
}

namespace rt {

const std::vector<AcceleratorEntry>* AcceleratorEntries(HACCEL accel) {
  Tables& t = T();
  std::lock_guard<std::mutex> lock(t.mutex);
  return Live(t, accel) ? &t.tables[static_cast<size_t>(accel) - kFirstAccel] : nullptr;
}

}  // namespace rt
