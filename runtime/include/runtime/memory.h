// Global and local memory blocks, atoms and procedure ids.
//
// Memory handles are 16-bit values, so that a block's handle fits the high word
// of a DDE lParam and the handle fields of the resource-editor blocks. Blocks
// never move while locked; a block may move when it is reallocated unlocked (or
// locked with GMEM_MOVEABLE), so a pointer from GlobalLock is good until the
// matching GlobalUnlock. Every failure answers 0. All functions may be called
// from any thread.
//
// Procedure ids: the 32-bit "far pointers" of binary interfaces (the
// resource-editor blocks) are ids the runtime issues for function pointers; the
// receiver resolves them before calling. An id is the same for the same
// function, never 0, has a non-zero high word (so it is never mistaken for an
// integer resource name) and stays valid for the life of the process.
#pragma once

#include "runtime/export.h"
#include "runtime/types.h"

RT_API_BEGIN

using HLOCAL = HANDLE;
using FARPROC = void (*)();

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_NOCOMPACT = 0x0010;
constexpr UINT GMEM_NODISCARD = 0x0020;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_MODIFY = 0x0080;
constexpr UINT GMEM_DISCARDABLE = 0x0100;
constexpr UINT GMEM_NOT_BANKED = 0x1000;
constexpr UINT GMEM_LOWER = GMEM_NOT_BANKED;
constexpr UINT GMEM_SHARE = 0x2000;
constexpr UINT GMEM_DDESHARE = 0x2000;
constexpr UINT GMEM_NOTIFY = 0x4000;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;
// GlobalFlags answers the lock count in the low byte and these bits.
constexpr UINT GMEM_DISCARDED = 0x4000;
constexpr UINT GMEM_LOCKCOUNT = 0x00FF;

constexpr UINT LMEM_FIXED = 0x0000;
constexpr UINT LMEM_MOVEABLE = 0x0002;
constexpr UINT LMEM_NOCOMPACT = 0x0010;
constexpr UINT LMEM_NODISCARD = 0x0020;
constexpr UINT LMEM_ZEROINIT = 0x0040;
constexpr UINT LMEM_MODIFY = 0x0080;
constexpr UINT LMEM_DISCARDABLE = 0x0F00;
constexpr UINT LHND = LMEM_MOVEABLE | LMEM_ZEROINIT;
constexpr UINT LPTR = LMEM_FIXED | LMEM_ZEROINIT;
constexpr UINT LMEM_DISCARDED = 0x4000;
constexpr UINT LMEM_LOCKCOUNT = 0x00FF;

// ---- Global memory ----
// A block of 0 bytes allocated moveable is a discarded block: it has a handle,
// GlobalLock gives 0, GlobalReAlloc can give it a size again.
HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);
// Resizes (keeping the contents; GMEM_ZEROINIT clears what is added), discards
// (0 bytes with GMEM_MOVEABLE, unlocked blocks only) or, with GMEM_MODIFY,
// changes the GMEM_MOVEABLE / GMEM_DISCARDABLE flags only. A locked block is
// moved only when `flags` has GMEM_MOVEABLE. Answers the handle, 0 on failure
// (the block is then unchanged).
HGLOBAL GlobalReAlloc(HGLOBAL mem, DWORD bytes, UINT flags);
HGLOBAL GlobalFree(HGLOBAL mem);        // 0 when freed, the handle when it is not a block
void* GlobalLock(HGLOBAL mem);          // 0 for an unknown or discarded block
BOOL GlobalUnlock(HGLOBAL mem);         // TRUE while the block stays locked
DWORD GlobalSize(HGLOBAL mem);          // the size asked for; 0 for unknown or discarded
UINT GlobalFlags(HGLOBAL mem);
HGLOBAL GlobalHandle(const void* p);    // the block `p` points into, 0 if none
HGLOBAL GlobalDiscard(HGLOBAL mem);

// ---- Local memory: the same blocks under the local names ----
HLOCAL LocalAlloc(UINT flags, UINT bytes);
HLOCAL LocalReAlloc(HLOCAL mem, UINT bytes, UINT flags);
HLOCAL LocalFree(HLOCAL mem);
void* LocalLock(HLOCAL mem);
BOOL LocalUnlock(HLOCAL mem);
UINT LocalSize(HLOCAL mem);
UINT LocalFlags(HLOCAL mem);
HLOCAL LocalHandle(const void* p);

// ---- Atoms ----
// Names of 1 to 255 characters, compared without regard to case; the first
// spelling added is kept. String atoms are 0xC000..0xFFFF and counted: each
// Add needs a Delete. "#123" and MAKEINTATOM(123) name the integer atom 123
// (1..0xBFFF), which is never stored. Delete answers 0 on success, else the atom.
ATOM GlobalAddAtom(LPCSTR name);
ATOM GlobalFindAtom(LPCSTR name);
ATOM GlobalDeleteAtom(ATOM atom);
UINT GlobalGetAtomName(ATOM atom, LPSTR buffer, int size);   // characters copied
// The module's own table, apart from the global one.
BOOL InitAtomTable(int size);
ATOM AddAtom(LPCSTR name);
ATOM FindAtom(LPCSTR name);
ATOM DeleteAtom(ATOM atom);
UINT GetAtomName(ATOM atom, LPSTR buffer, int size);

// ---- Procedure instances and ids ----
// Callbacks need no data-segment thunk here: MakeProcInstance answers the
// procedure itself and FreeProcInstance does nothing.
template <typename F>
F MakeProcInstance(F proc, HINSTANCE) { return proc; }
template <typename F>
void FreeProcInstance(F) {}

namespace rt {

DWORD IssueProcIdFor(const void* proc);
const void* ProcFromId(DWORD id);        // 0 for 0 or an id never issued

template <typename R, typename... A>
DWORD IssueProcId(R (*proc)(A...)) {
  return IssueProcIdFor(reinterpret_cast<const void*>(proc));
}
inline void* ResolveProcId(DWORD id) { return const_cast<void*>(ProcFromId(id)); }
// The procedure behind an id as the type the interface declares, e.g.
// rt::ResolveProcIdAs<WORD (*)(LPCSTR, LPCSTR)>(id); 0 for an unknown id.
template <typename F>
F ResolveProcIdAs(DWORD id) {
  return reinterpret_cast<F>(ResolveProcId(id));
}

}  // namespace rt

RT_API_END
