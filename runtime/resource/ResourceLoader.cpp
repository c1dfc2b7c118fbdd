// FindResource and friends, strings and bitmaps.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "resource/ResourceDirectory.h"
#include "runtime/gdi.h"
#include "runtime/memory.h"
#include "runtime/resource.h"

namespace {

// HRSRC values: one per directory entry ever found, reused for the same entry.
struct ResourceHandle {
  // The module as Find resolved it, not as the caller gave it, so a lookup through instance 0
  // still compares equal in Lookup.
  HINSTANCE module;
  const uint8_t* block;
  uint32_t index;
};

constexpr HRSRC kFirstHrsrc = 0x0100;

// entries only grows, and a handle is its index plus kFirstHrsrc, so a handle always means the
// same entry. byEntry is the way back from an entry to its handle.
struct HandleTable {
  std::mutex mutex;
  std::vector<ResourceHandle> entries;
  std::map<std::tuple<HINSTANCE, const uint8_t*, uint32_t>, HRSRC> byEntry;
};

HandleTable& Handles() {
  static HandleTable* t = new HandleTable;
  return *t;
}

// Turns a handle into the current place of its data. The record is copied out so that Refind runs
// without the lock.
bool Lookup(HINSTANCE instance, HRSRC h, rt::res::Found* found) {
  ResourceHandle r;
  {
    HandleTable& t = Handles();
    std::lock_guard<std::mutex> lock(t.mutex);
    // The lower limit is tested first, as the subtraction would be meaningless for a smaller
    // handle.
    if (h < kFirstHrsrc || static_cast<size_t>(h - kFirstHrsrc) >= t.entries.size()) return false;
    r = t.entries[h - kFirstHrsrc];
  }
  // The handle must belong to the module asked about, and its block must still be loaded.
  if (rt::res::Refind(instance, r.block, r.index, found) == false) return false;
  return found->module == r.module;
}

}  // namespace

HRSRC FindResource(HINSTANCE instance, LPCSTR name, LPCSTR type) {
  rt::res::Found f;
  if (!rt::res::Find(instance, name, type, &f)) return 0;
  HandleTable& t = Handles();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto key = std::make_tuple(f.module, f.block, f.index);
  auto it = t.byEntry.find(key);
  if (it != t.byEntry.end()) return it->second;
  // Keeps handles within 16 bits: the last one given out is 0xFFFE.
  if (t.entries.size() >= 0xFFFFu - kFirstHrsrc) return 0;
  auto h = static_cast<HRSRC>(kFirstHrsrc + t.entries.size());
  t.entries.push_back({f.module, f.block, f.index});
  t.byEntry[key] = h;
  return h;
}

HGLOBAL LoadResource(HINSTANCE instance, HRSRC resource) {
  rt::res::Found f;
  if (!Lookup(instance, resource, &f)) return 0;
  // A copy: the caller may write to it and may keep it after the module is gone.
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, f.size);
  // An empty resource has nothing to copy, so its handle is returned as it came from GlobalAlloc.
  if (!mem || !f.size) return mem;
  std::memcpy(GlobalLock(mem), f.data, f.size);
  GlobalUnlock(mem);
  return mem;
}

void* LockResource(HGLOBAL data) { return GlobalLock(data); }
BOOL UnlockResource(HGLOBAL data) { return GlobalUnlock(data); }
// Follows the old convention, where FALSE means that the memory was freed.
BOOL FreeResource(HGLOBAL data) { return GlobalFree(data) == 0 ? FALSE : TRUE; }

DWORD SizeofResource(HINSTANCE instance, HRSRC resource) {
  rt::res::Found f;
  return Lookup(instance, resource, &f) ? f.size : 0;
}

// Strings are stored in bundles of 16, numbered from 1: id 35 is in bundle (35 >> 4) + 1 = 3, at
// slot 35 & 15 = 3. The slots before it have to be stepped over, since their lengths differ.
int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // Done before the lookup, so the caller finds an empty string after each failure from here on.
  buffer[0] = '\0';
  if (id > 0xFFFF) return 0;
  rt::res::Found f;
  if (!rt::res::Find(instance, MAKEINTRESOURCE((id >> 4) + 1), RT_STRING, &f)) return 0;
  // 16 slots of (2-byte length, text).
  uint32_t at = 0;
  for (UINT slot = 0; slot < 16; ++slot) {
    if (at + 2 > f.size) return 0;
    uint32_t len = rt::res::Read16(f.data + at);
    at += 2;
    // at is no larger than f.size here, so the subtraction cannot wrap.
    if (len > f.size - at) return 0;
    if (slot == (id & 15)) {
      // Too long a text is cut to leave room for the zero: "Hello" with size 4 gives "Hel" and
      // returns 3.
      size_t n = std::min<size_t>(len, static_cast<size_t>(size - 1));
      std::memcpy(buffer, f.data + at, n);
      buffer[n] = '\0';
      return static_cast<int>(n);
    }
    at += len;
  }
  return 0;
}

HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name) {
  rt::res::Found f;
  if (!rt::res::Find(instance, name, RT_BITMAP, &f)) return 0;
  return rt::LoadPackedDib(f.data, f.size);
}

namespace rt {

// Gives a pointer into the module's own block, unlike LoadResource, so it is good only while that
// block stays loaded. Either output may be null if it is not wanted.
bool FindResourceData(HINSTANCE instance, LPCSTR name, LPCSTR type, const void** data, DWORD* size) {
  res::Found f;
  if (!res::Find(instance, name, type, &f)) return false;
  if (data) *data = f.data;
  if (size) *size = f.size;
  return true;
}

}  // namespace rt
