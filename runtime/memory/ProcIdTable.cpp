// Procedure ids: 0x7F000001, 0x7F000002, ... one for each function handed out.
// The fixed high byte keeps them clear of integer resource names (high word
// 0) and recognisable in a dump of an interface block.
#include <mutex>
#include <unordered_map>
#include <vector>

#include "runtime/memory.h"

namespace rt {
namespace {

constexpr DWORD kFirstId = 0x7F000001;
constexpr size_t kMaxIds = 0x00FFFFFF;

struct ProcIds {
  std::mutex mutex;
  std::unordered_map<const void*, DWORD> byProc;
  std::vector<const void*> procs;
};

ProcIds& Table() {
  static ProcIds* t = new ProcIds;
  return *t;
}

}  // namespace

DWORD IssueProcIdFor(const void* proc) {
  if (!proc) return 0;
  ProcIds& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.byProc.find(proc);
  if (it != t.byProc.end()) return it->second;
  if (t.procs.size() >= kMaxIds) return 0;
  DWORD id = kFirstId + static_cast<DWORD>(t.procs.size());
  t.procs.push_back(proc);
  t.byProc[proc] = id;
  return id;
}

const void* ProcFromId(DWORD id) {
  if (id < kFirstId) return nullptr;
  ProcIds& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  size_t i = id - kFirstId;
  return i < t.procs.size() ? t.procs[i] : nullptr;
}

}  // namespace rt
