// Global memory blocks, atoms and procedure ids.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "runtime/memory.h"

namespace {

TEST(GlobalMemory, ZeroInitSharedBlockRoundTripsThroughItsHandle) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, 66);
  ASSERT_NE(h, 0);
  EXPECT_EQ(GlobalSize(h), 66u);
  auto* p = static_cast<unsigned char*>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 66; ++i) ASSERT_EQ(p[i], 0) << i;
  p[0] = 2;
  EXPECT_EQ(GlobalHandle(p), h);
  // Offset 65 is the last byte of the 66.
  EXPECT_EQ(GlobalHandle(p + 65), h);     // any byte of the block
  // One lock is held at this point, so the count in the flags is 1.
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 1u);
  EXPECT_TRUE(GlobalFlags(h) & GMEM_DDESHARE);
  EXPECT_FALSE(GlobalUnlock(h));           // no lock left
  EXPECT_FALSE(GlobalUnlock(h));           // and none to take off
  auto* again = static_cast<unsigned char*>(GlobalLock(h));
  // The byte written under the first lock must survive the time in which the block was unlocked.
  EXPECT_EQ(again[0], 2);
  GlobalUnlock(h);
  // GlobalFree returns 0 on success and the handle itself on failure, as the refused second free
  // below shows.
  EXPECT_EQ(GlobalFree(h), 0);
  EXPECT_EQ(GlobalLock(h), nullptr);      // gone
  EXPECT_EQ(GlobalSize(h), 0u);
  EXPECT_EQ(GlobalFree(h), h);            // a second free is refused
}

TEST(GlobalMemory, LockCountsNestAndHandlesFitSixteenBits) {
  HGLOBAL h = GlobalAlloc(GHND, 10);
  void* a = GlobalLock(h);
  void* b = GlobalLock(h);
  EXPECT_EQ(a, b);
  // The result tells whether a lock remains: true after the first of two unlocks, false after the
  // last.
  EXPECT_TRUE(GlobalUnlock(h));            // still locked once
  EXPECT_FALSE(GlobalUnlock(h));
  GlobalFree(h);

  // The 2000 blocks are kept alive together, since handles can be compared for uniqueness only
  // while none has been given back.
  std::set<HGLOBAL> live;
  std::vector<HGLOBAL> all;
  for (int i = 0; i < 2000; ++i) {
    HGLOBAL x = GlobalAlloc(GMEM_MOVEABLE, 4);
    ASSERT_NE(x, 0);
    EXPECT_TRUE(live.insert(x).second) << "handle issued twice";
    all.push_back(x);
  }
  for (HGLOBAL x : all) EXPECT_EQ(GlobalFree(x), 0);
}

TEST(GlobalMemory, AFreedHandleStaysDeadWhileOtherBlocksComeAndGo) {
  // A handle freed twice, or read after its owner let it go, must not reach
  // the next block: a DDE command is allocated and freed for every exchange.
  HGLOBAL stale = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 16);
  ASSERT_NE(stale, 0);
  ASSERT_EQ(GlobalFree(stale), 0);
  // One block is alive at a time, so an allocator that simply took the first free slot would hand
  // out the stale value in the first round.
  for (int i = 0; i < 3000; ++i) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 16);
    ASSERT_NE(h, 0);
    ASSERT_NE(h, stale) << "after " << i << " rounds";
    ASSERT_EQ(GlobalFree(h), 0);
  }
  EXPECT_EQ(GlobalLock(stale), nullptr);
  EXPECT_EQ(GlobalFree(stale), stale);
}

TEST(GlobalMemory, ReAllocKeepsContentsAndZeroesTheGrowth) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 4);
  std::memcpy(GlobalLock(h), "abcd", 4);
  GlobalUnlock(h);
  // The handle must stay the same although the block grows from 4 to 100000 bytes. The zeroing
  // applies to bytes 4 onwards and must leave "abcd" alone.
  ASSERT_EQ(GlobalReAlloc(h, 100000, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
  // Locked anew because a resize may move the block; an address from before it must not be used.
  auto* p = static_cast<char*>(GlobalLock(h));
  EXPECT_EQ(std::string(p, 4), "abcd");
  for (int i = 4; i < 100000; ++i) ASSERT_EQ(p[i], 0) << i;
  EXPECT_EQ(GlobalSize(h), 100000u);
  GlobalUnlock(h);
  ASSERT_EQ(GlobalReAlloc(h, 2, 0), h);
  EXPECT_EQ(GlobalSize(h), 2u);
  EXPECT_EQ(std::string(static_cast<char*>(GlobalLock(h)), 2), "ab");
  GlobalUnlock(h);
  GlobalFree(h);
}

TEST(GlobalMemory, LockedBlockDoesNotMoveUnlessAllowed) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 16);
  void* p = GlobalLock(h);
  EXPECT_EQ(GlobalReAlloc(h, 1 << 20, 0), 0);          // growing might move it: refused
  EXPECT_EQ(GlobalSize(h), 16u);
  EXPECT_EQ(GlobalReAlloc(h, 8, 0), h);                // shrinking stays in place
  // The same address proves the block did not move. This is a second lock, so the unlock below
  // leaves one held.
  EXPECT_EQ(GlobalLock(h), p);
  GlobalUnlock(h);
  // The block is still locked once here, so it is the flag that permits the resize. After it p may
  // no longer be valid.
  EXPECT_EQ(GlobalReAlloc(h, 1 << 20, GMEM_MOVEABLE), h);   // the caller allows the move
  GlobalUnlock(h);
  GlobalFree(h);
}

TEST(GlobalMemory, DiscardedBlocksKeepTheirHandle) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 0);   // allocated discarded
  ASSERT_NE(h, 0);
  EXPECT_EQ(GlobalLock(h), nullptr);
  EXPECT_TRUE(GlobalFlags(h) & GMEM_DISCARDED);
  // Giving a discarded block a size makes it usable again under its old handle.
  ASSERT_EQ(GlobalReAlloc(h, 8, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
  EXPECT_NE(GlobalLock(h), nullptr);
  EXPECT_EQ(GlobalDiscard(h), 0);              // locked blocks are not discarded
  GlobalUnlock(h);
  EXPECT_EQ(GlobalDiscard(h), h);
  EXPECT_EQ(GlobalLock(h), nullptr);
  EXPECT_EQ(GlobalSize(h), 0u);
  // Discarding drops the contents but not the handle, so it still has to be freed, and that
  // succeeds.
  EXPECT_EQ(GlobalFree(h), 0);
}

TEST(GlobalMemory, NonsenseIsRefusedWithZero) {
  EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 0xFFFFFFFFu), 0);
  EXPECT_EQ(GlobalLock(0), nullptr);
  EXPECT_EQ(GlobalLock(0x7777), nullptr);
  EXPECT_EQ(GlobalReAlloc(0x7777, 4, 0), 0);
  EXPECT_EQ(GlobalHandle(nullptr), 0);
  int onTheStack = 0;
  // An address that lies in no global block has no handle.
  EXPECT_EQ(GlobalHandle(&onTheStack), 0);
  HLOCAL l = LocalAlloc(LPTR, 3);
  ASSERT_NE(l, 0);
  EXPECT_EQ(static_cast<char*>(LocalLock(l))[2], 0);
  LocalUnlock(l);
  EXPECT_EQ(LocalFree(l), 0);
}

TEST(Atoms, CountedCaseInsensitiveNamesKeepTheirFirstSpelling) {
  ATOM a = GlobalAddAtom("PROGMAN");
  ATOM b = GlobalAddAtom("progman");
  EXPECT_EQ(a, b);
  // Named atoms start at 0xC000; smaller values are left to integer atoms.
  EXPECT_GE(a, 0xC000);
  char name[32];
  EXPECT_EQ(GlobalGetAtomName(a, name, sizeof name), 7u);
  EXPECT_STREQ(name, "PROGMAN");
  // Four bytes hold three characters and the NUL, and the returned length leaves the NUL out.
  EXPECT_EQ(GlobalGetAtomName(a, name, 4), 3u);   // cut to the buffer
  EXPECT_STREQ(name, "PRO");
  EXPECT_EQ(GlobalFindAtom("ProgMan"), a);
  // The two adds above share one atom with a count of 2, so it takes two deletes to remove it.
  EXPECT_EQ(GlobalDeleteAtom(a), 0);
  EXPECT_EQ(GlobalFindAtom("PROGMAN"), a);         // one add is left
  EXPECT_EQ(GlobalDeleteAtom(b), 0);
  EXPECT_EQ(GlobalFindAtom("PROGMAN"), 0);
  EXPECT_EQ(GlobalDeleteAtom(a), a);               // no longer an atom
  EXPECT_EQ(FindAtom("PROGMAN"), 0);               // the local table is apart
}

TEST(Atoms, IntegerAtomsAndBadNames) {
  EXPECT_EQ(GlobalAddAtom("#123"), 123);
  // A pointer whose value is this small is taken as the number itself and not read as a string.
  EXPECT_EQ(GlobalAddAtom(reinterpret_cast<LPCSTR>(uintptr_t{77})), 77);
  char name[16];
  GlobalGetAtomName(123, name, sizeof name);
  EXPECT_STREQ(name, "#123");
  EXPECT_EQ(GlobalDeleteAtom(123), 0);
  EXPECT_EQ(GlobalAddAtom(""), 0);
  // Names may have up to 255 characters: 256 is refused and 255 accepted.
  EXPECT_EQ(GlobalAddAtom(std::string(256, 'x').c_str()), 0);
  EXPECT_NE(GlobalAddAtom(std::string(255, 'x').c_str()), 0);
  EXPECT_EQ(GlobalAddAtom(nullptr), 0);
}

// Two procedures of different signatures, so the test covers ids that do not depend on one
// function type.
WORD Callback(LPCSTR, LPCSTR) { return 42; }
int Other(int v) { return v + 1; }

TEST(ProcIds, StableNonZeroIdsWithAHighWordResolveToTheProcedure) {
  DWORD id = rt::IssueProcId(&Callback);
  EXPECT_EQ(rt::IssueProcId(&Callback), id);
  EXPECT_NE(HIWORD(id), 0);   // never mistaken for an integer resource name
  DWORD other = rt::IssueProcId(&Other);
  EXPECT_NE(other, id);
  // The id carries no type, so the caller must name the procedure's exact signature; calling
  // through another type is undefined.
  EXPECT_EQ(rt::ResolveProcIdAs<WORD (*)(LPCSTR, LPCSTR)>(id)(nullptr, nullptr), 42);
  EXPECT_EQ(rt::ResolveProcIdAs<int (*)(int)>(other)(1), 2);
  EXPECT_EQ(rt::ResolveProcId(0), nullptr);
  EXPECT_EQ(rt::ResolveProcId(other + 1000), nullptr);
  EXPECT_EQ(rt::ResolveProcId(0x00010002), nullptr);
  // The result can be called directly as the original function: 4 + 1 = 5.
  EXPECT_EQ(MakeProcInstance(&Other, 0)(4), 5);
}

}  // namespace
