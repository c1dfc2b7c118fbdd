// The global heap: 16-bit handles over malloc'd blocks.
//
// Handles are slot numbers offset by kFirstHandle. Every slot is used once
// before a freed one comes back, the longest freed first, so that a stale
// handle (freed twice, or read after its owner let it go) stays invalid for as
// long as possible instead of naming the next block.
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "runtime/memory.h"

namespace {

constexpr HGLOBAL kFirstHandle = 0x0100;
constexpr size_t kMaxSlots = 0xFFFF - kFirstHandle;
// Far more than any block the programs ask for; a size beyond it is a fault
// of the caller and is refused rather than tried.
constexpr DWORD kMaxBlock = 256u << 20;

struct Block {
  bool used = false;
  unsigned char* data = nullptr;   // null when discarded
  DWORD size = 0;
  UINT flags = 0;                  // GMEM_MOVEABLE | GMEM_DISCARDABLE | GMEM_DDESHARE as given
  UINT locks = 0;
};

class GlobalHeap {
 public:
  HGLOBAL Alloc(UINT flags, DWORD bytes) {
    if (bytes > kMaxBlock) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    size_t slot;
    if (blocks_.size() < kMaxSlots) {
      slot = blocks_.size();
      blocks_.emplace_back();
    } else if (!free_.empty()) {
      slot = free_.front();
      free_.pop_front();
    } else {
      return 0;
    }
    Block& b = blocks_[slot];
    unsigned char* data = nullptr;
    if (bytes > 0 || !(flags & GMEM_MOVEABLE)) {
      // A fixed block of 0 bytes still gets an address of its own.
      size_t n = bytes ? bytes : 1;
      data = static_cast<unsigned char*>((flags & GMEM_ZEROINIT) ? std::calloc(1, n) : std::malloc(n));
      if (!data) {
        free_.push_back(slot);
        return 0;
      }
      byAddress_[data] = static_cast<HGLOBAL>(slot + kFirstHandle);
    }
    b = Block{true, data, bytes, flags & (GMEM_MOVEABLE | GMEM_DISCARDABLE | GMEM_DDESHARE), 0};
    return static_cast<HGLOBAL>(slot + kFirstHandle);
  }

  HGLOBAL ReAlloc(HGLOBAL h, DWORD bytes, UINT flags) {
    std::lock_guard<std::mutex> lock(mutex_);
    Block* b = Find(h);
    if (!b) return 0;
    if (flags & GMEM_MODIFY) {
      b->flags = (b->flags & ~(GMEM_MOVEABLE | GMEM_DISCARDABLE)) | (flags & (GMEM_MOVEABLE | GMEM_DISCARDABLE));
      return h;
    }
    if (bytes > kMaxBlock) return 0;
    if (bytes == 0 && (flags & GMEM_MOVEABLE)) {   // discard
      if (b->locks > 0) return 0;
      Drop(b);
      b->size = 0;
      return h;
    }
    size_t n = bytes ? bytes : 1;
    if (!b->data) {
      auto* data = static_cast<unsigned char*>((flags & GMEM_ZEROINIT) ? std::calloc(1, n) : std::malloc(n));
      if (!data) return 0;
      b->data = data;
      b->size = bytes;
      byAddress_[data] = h;
      return h;
    }
    size_t old = b->size ? b->size : 1;
    if (b->locks > 0 && !(flags & GMEM_MOVEABLE)) {
      // A locked block may not move under its user's pointer, and realloc may
      // move it: shrink in place, refuse to grow.
      if (n > old) return 0;
      b->size = bytes;
      return h;
    }
    auto* data = static_cast<unsigned char*>(std::realloc(b->data, n));
    if (!data) return 0;
    if (data != b->data) {
      byAddress_.erase(b->data);
      byAddress_[data] = h;
      b->data = data;
    }
    if ((flags & GMEM_ZEROINIT) && bytes > b->size) std::memset(data + b->size, 0, bytes - b->size);
    b->size = bytes;
    return h;
  }

  HGLOBAL Free(HGLOBAL h) {
    std::lock_guard<std::mutex> lock(mutex_);
    Block* b = Find(h);
    if (!b) return h;
    Drop(b);
    *b = Block{};
    free_.push_back(h - kFirstHandle);
    return 0;
  }

  void* Lock(HGLOBAL h) {
    std::lock_guard<std::mutex> lock(mutex_);
    Block* b = Find(h);
    if (!b || !b->data) return nullptr;
    if (b->locks < GMEM_LOCKCOUNT) ++b->locks;
    return b->data;
  }

  BOOL Unlock(HGLOBAL h) {
    std::lock_guard<std::mutex> lock(mutex_);
    Block* b = Find(h);
    if (!b || b->locks == 0) return FALSE;
    return --b->locks > 0;
  }

  DWORD Size(HGLOBAL h) {
    std::lock_guard<std::mutex> lock(mutex_);
    Block* b = Find(h);
    return b && b->data ? b->size : 0;
  }

  UINT Flags(HGLOBAL h) {
    std::lock_guard<std::mutex> lock(mutex_);
    Block* b = Find(h);
    if (!b) return 0;
    return b->locks | (b->flags & (GMEM_DISCARDABLE | GMEM_DDESHARE)) | (b->data ? 0 : GMEM_DISCARDED);
  }

  HGLOBAL Handle(const void* p) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto* q = static_cast<const unsigned char*>(p);
    auto it = byAddress_.upper_bound(q);
    if (it == byAddress_.begin()) return 0;
    --it;
    Block* b = Find(it->second);
    size_t extent = b->size ? b->size : 1;
    return q < it->first + extent ? it->second : 0;
  }

 private:
  Block* Find(HGLOBAL h) {
    if (h < kFirstHandle) return nullptr;
    size_t slot = h - kFirstHandle;
    if (slot >= blocks_.size() || !blocks_[slot].used) return nullptr;
    return &blocks_[slot];
  }
  void Drop(Block* b) {
    if (!b->data) return;
    byAddress_.erase(b->data);
    std::free(b->data);
    b->data = nullptr;
    b->locks = 0;
  }

  std::mutex mutex_;
  std::vector<Block> blocks_;
  std::deque<size_t> free_;
  std::map<const unsigned char*, HGLOBAL> byAddress_;
};

GlobalHeap& Heap() {
  static GlobalHeap* heap = new GlobalHeap;   // never destroyed: blocks may be freed during exit
  return *heap;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes) { return Heap().Alloc(flags, bytes); }
HGLOBAL GlobalReAlloc(HGLOBAL mem, DWORD bytes, UINT flags) { return Heap().ReAlloc(mem, bytes, flags); }
HGLOBAL GlobalFree(HGLOBAL mem) { return Heap().Free(mem); }
void* GlobalLock(HGLOBAL mem) { return Heap().Lock(mem); }
BOOL GlobalUnlock(HGLOBAL mem) { return Heap().Unlock(mem); }
DWORD GlobalSize(HGLOBAL mem) { return Heap().Size(mem); }
UINT GlobalFlags(HGLOBAL mem) { return Heap().Flags(mem); }
HGLOBAL GlobalHandle(const void* p) { return p ? Heap().Handle(p) : 0; }
HGLOBAL GlobalDiscard(HGLOBAL mem) { return Heap().ReAlloc(mem, 0, GMEM_MOVEABLE); }

HLOCAL LocalAlloc(UINT flags, UINT bytes) { return Heap().Alloc(flags & ~LMEM_DISCARDABLE, bytes); }
HLOCAL LocalReAlloc(HLOCAL mem, UINT bytes, UINT flags) {
  return Heap().ReAlloc(mem, bytes, flags & ~LMEM_DISCARDABLE);
}
HLOCAL LocalFree(HLOCAL mem) { return Heap().Free(mem); }
void* LocalLock(HLOCAL mem) { return Heap().Lock(mem); }
BOOL LocalUnlock(HLOCAL mem) { return Heap().Unlock(mem); }
UINT LocalSize(HLOCAL mem) { return Heap().Size(mem); }
UINT LocalFlags(HLOCAL mem) { return Heap().Flags(mem) & (LMEM_LOCKCOUNT | LMEM_DISCARDED); }
HLOCAL LocalHandle(const void* p) { return p ? Heap().Handle(p) : 0; }
