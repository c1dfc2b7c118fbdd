// TbxIndex: search, navigation, insertion with splits, deletion with borrowing and merging,
// and the bulk rebuild through SortBuffer.
//
// The position is the current record number, the path of pages from the root (level 1)
// and the level of the current entry; the entry is found in its page by its record
// number. Pages are reached through GetPage only; a buffer that must survive further
// GetPage calls is pinned for that time.
//
// Whether an inserted key goes before or after entry 1 is decided by the comparison searches
// use, so that a key of exactly 23 characters lands before a longer key that shares them,
// where searches look for it.
#include <cstring>
#include <utility>

#include "Bytes.h"
#include "TbxPage.h"
#include "tables/DbError.h"
#include "tables/DbfFile.h"
#include "tables/IndexKeys.h"
#include "tables/SortBuffer.h"
#include "tables/TbxIndex.h"

using namespace tables;
using namespace tables::tbx;

bool TbxIndex::Usable(bool evenDamaged) {
  if (!IsOpen() || !cacheBuilt_) {
    Fail(dbeNotOpen, name_);
    return false;
  }
  if (damaged_ && !evenDamaged) {
    Fail(dbeIndexDamaged, name_);
    return false;
  }
  return true;
}

TbxIndex::Position TbxIndex::Save() const {
  Position p;
  p.current = current_;
  std::memcpy(p.path, path_, sizeof path_);
  p.level = level_;
  p.bof = bof_;
  p.eof = eof_;
  return p;
}

void TbxIndex::Restore(const Position& p) {
  current_ = p.current;
  std::memcpy(path_, p.path, sizeof path_);
  level_ = p.level;
  bof_ = p.bof;
  eof_ = p.eof;
}

// Compares entry i of a page with a key. A stored key of 23 characters that equals the
// key's first 23 stands for a longer text: the entry's full key is read from its record.
int TbxIndex::CompareEntry(const uint8_t* page, int i, std::string_view key) {
  std::string_view stored = StoredKey(page, i);
  if (stored.size() == kStoredKey && key.size() >= kStoredKey &&
      std::memcmp(stored.data(), key.data(), kStoredKey) == 0) {
    std::string full = KeyOf(static_cast<int32_t>(Rec(page, i)));
    return CompareKeys(full, key);
  }
  return CompareKeys(stored, key);
}

// From the page at path[level] down to a leaf along the leftmost (or last) children; the
// current entry becomes that leaf's first (or last) entry.
bool TbxIndex::Descend(bool leftmost) {
  for (;;) {
    CachedPage* e = GetPage(path_[level_]);
    if (!e) return false;
    int count = Count(e->data);
    if (count == 0) {
      Damaged();
      return false;
    }
    if (IsLeaf(e->data)) {
      current_ = static_cast<int32_t>(Rec(e->data, leftmost ? 1 : count));
      return true;
    }
    uint32_t child = Child(e->data, leftmost ? 0 : count);
    if (level_ >= kMaxLevels || !ValidChild(child)) {
      Damaged();
      return false;
    }
    path_[++level_] = child;
  }
}

// ---- search --------------------------------------------------------------------------

void TbxIndex::Seek(std::string_view key) { Search(key, false); }
void TbxIndex::SeekLast(std::string_view key) { Search(key, true); }

// Seek (last = false) ends on the first entry whose key is not less than the key, or on the
// last entry when all keys are smaller; SeekLast mirrors it: the last entry not greater,
// or the first when all are greater. An entry "hits" when it lies on the side looked for.
void TbxIndex::Search(std::string_view key, bool last) {
  if (!Ready() || !Usable()) return;
  bof_ = eof_ = false;
  if (empty_) return Fail(dbeIndexEmpty, name_);
  Position saved = Save();
  level_ = 1;
  path_[1] = RootPage();
  int foundLevel = 0;
  for (;;) {
    CachedPage* e = GetPage(path_[level_]);
    if (!e) return Restore(saved);
    const uint8_t* page = e->data;
    int count = Count(page);
    if (count == 0) {
      Damaged();
      return Restore(saved);
    }
    int lo = 1, hi = count, mid = 1;
    bool hit = false;
    auto middle = [&] { return last ? (lo + hi + 1) / 2 : (lo + hi) / 2; };
    do {
      mid = middle();
      for (;;) {
        int c = CompareEntry(page, mid, key);
        if (DbError) return Restore(saved);
        hit = last ? c <= 0 : c >= 0;
        if (hit) {
          (last ? lo : hi) = mid;
        } else if (mid == (last ? hi : lo)) {
          last ? --hi : ++lo;
          mid = middle();
          continue;
        } else {
          (last ? hi : lo) = mid;
        }
        break;
      }
    } while (hi > lo);
    if (hit) {
      current_ = static_cast<int32_t>(Rec(page, mid));
      foundLevel = level_;
    }
    if (IsLeaf(page)) {
      if (!hit) {
        if (foundLevel) level_ = foundLevel;
        else current_ = static_cast<int32_t>(Rec(page, last ? 1 : count));
      }
      return;
    }
    uint32_t child = last ? Child(page, hit ? mid : 0) : Child(page, hit ? mid - 1 : mid);
    if (level_ >= kMaxLevels || !ValidChild(child)) {
      Damaged();
      return Restore(saved);
    }
    path_[++level_] = child;
  }
}

// ---- navigation ----------------------------------------------------------------------

void TbxIndex::First() { ToEnd(true); }
void TbxIndex::Last() { ToEnd(false); }

void TbxIndex::ToEnd(bool first) {
  if (!Ready() || !Usable()) return;
  if (empty_) return Fail(dbeIndexEmpty, name_);
  Position saved = Save();
  level_ = 1;
  path_[1] = RootPage();
  if (!Descend(first)) return Restore(saved);
  bof_ = eof_ = false;
}

void TbxIndex::Next() { Step(true); }
void TbxIndex::Prev() { Step(false); }

// One entry on in key order (forward) or back. At the end the position stays and EOF (or
// BOF) is set.
void TbxIndex::Step(bool forward) {
  if (!Ready() || !Usable()) return;
  if (empty_) return Fail(dbeIndexEmpty, name_);
  if (current_ == 0) return Fail(dbeNoEntry, name_);
  bof_ = eof_ = false;
  Position saved = Save();
  CachedPage* e = GetPage(path_[level_]);
  if (!e) return Restore(saved);
  int i = FindEntry(e->data, static_cast<uint32_t>(current_));
  if (i == 0) {
    Damaged();
    return Restore(saved);
  }
  if (!IsLeaf(e->data)) {
    // Into the subtree beside the entry, then down its near edge.
    uint32_t child = Child(e->data, forward ? i : i - 1);
    if (level_ >= kMaxLevels || !ValidChild(child)) {
      Damaged();
      return Restore(saved);
    }
    path_[++level_] = child;
    if (!Descend(forward)) return Restore(saved);
    return;
  }
  if (forward ? i < Count(e->data) : i > 1) {
    current_ = static_cast<int32_t>(Rec(e->data, forward ? i + 1 : i - 1));
    return;
  }
  // Up until a parent has an entry on that side of the page we came from.
  for (;;) {
    if (level_ == 1) {
      Restore(saved);
      eof_ = forward;
      bof_ = !forward;
      return;
    }
    uint32_t left = path_[level_--];
    CachedPage* up = GetPage(path_[level_]);
    if (!up) return Restore(saved);
    int j = FindChild(up->data, left);
    if (j < 0) {
      Damaged();
      return Restore(saved);
    }
    if (forward ? j < Count(up->data) : j >= 1) {
      current_ = static_cast<int32_t>(Rec(up->data, forward ? j + 1 : j));
      return;
    }
  }
}

int32_t TbxIndex::RecNo() { return (!Ready() || empty_) ? 0 : current_; }

std::string TbxIndex::CurrentStoredKey() {
  if (!Ready() || !Usable()) return std::string();
  if (empty_) {
    Fail(dbeIndexEmpty, name_);
    return std::string();
  }
  if (current_ == 0) {
    Fail(dbeNoEntry, name_);
    return std::string();
  }
  CachedPage* e = GetPage(path_[level_]);
  if (!e) return std::string();
  int i = FindEntry(e->data, static_cast<uint32_t>(current_));
  if (i == 0) {
    Damaged();
    return std::string();
  }
  return std::string(StoredKey(e->data, i));
}
bool TbxIndex::Bof() { return Ready() && (empty_ || bof_); }
bool TbxIndex::Eof() { return Ready() && (empty_ || eof_); }

// ---- insertion -----------------------------------------------------------------------

// A rebuild inserts sorted runs: a key that falls inside the range of the leaf that took the
// previous key (its first entry <= the key < its last) belongs in that leaf, right after its
// last entry not greater than the key, which is where SeekLast would have ended. The leaf
// and its path hold as long as no insertion split a page since.
bool TbxIndex::InsertPositionInHintLeaf(std::string_view key, int& pos) {
  CachedPage* h = byPage_.Get(hintLeaf_);
  if (!h || !IsLeaf(h->data)) return false;
  int n = Count(h->data);
  if (n < 2) return false;
  int first = CompareEntry(h->data, 1, key);
  if (DbError || first > 0) return false;
  int last = CompareEntry(h->data, n, key);
  if (DbError || last <= 0) return false;
  int lo = 1, hi = n - 1;  // entry lo <= key, entry hi + 1 > key
  while (lo < hi) {
    int mid = (lo + hi + 1) / 2;
    int c = CompareEntry(h->data, mid, key);
    if (DbError) return false;
    if (c <= 0) lo = mid; else hi = mid - 1;
  }
  std::memcpy(path_, hintPath_, sizeof path_);
  level_ = hintLevel_;
  pos = lo + 1;
  return GetPage(hintLeaf_) == h;
}

void TbxIndex::Insert(std::string_view fullKey, int32_t r) {
  if (!Ready() || !Usable()) return;
  int pos = 1;
  bool hinted = bulk_ && !empty_ && hintLeaf_ != 0 && InsertPositionInHintLeaf(fullKey, pos);
  if (DbError) return;
  hintLeaf_ = 0;
  if (hinted) {
  } else if (empty_) {
    level_ = 1;
    path_[1] = RootPage();
  } else {
    SeekLast(fullKey);
    if (DbError) return;
  }
  CachedPage* pe = GetPage(path_[level_]);
  if (!pe) return;
  bool split = false;
  if (!empty_ && !hinted) {
    if (IsLeaf(pe->data)) {
      int i = FindEntry(pe->data, static_cast<uint32_t>(current_));
      if (i == 0) return Damaged();
      if (i == 1) {
        // Before or after the first entry: SeekLast also ends there when every key is
        // greater. The comparison is the one searches use, so that a key of exactly 23
        // characters goes before a longer key that shares them (compared as stored keys
        // alone, the two would tie and the shorter key would land behind the longer one,
        // where no search could find it).
        int c = CompareEntry(pe->data, 1, fullKey);
        if (DbError) return;
        pos = c <= 0 ? 2 : 1;
      } else {
        pos = i + 1;
      }
    } else {
      Next();  // to the entry after it, which lies in a leaf
      if (DbError) return;
      pe = GetPage(path_[level_]);
      if (!pe) return;
      pos = 1;
    }
  }
  SetPinned(pe, true);
  std::string key(fullKey.substr(0, kStoredKey));
  uint32_t rec = static_cast<uint32_t>(r);
  uint32_t child = 0;
  auto fail = [this]() { UnpinAllButRoot(); };
  while (Count(pe->data) >= kMaxEntries) {
    split = true;
    if (level_ == 1) {
      // The root splits in place: its entries move to a new page below it.
      CachedPage* moved = NewPage();
      if (!moved) return fail();
      std::memcpy(moved->data, pe->data, kPageSize);
      std::memset(pe->data, 0, kPageSize);
      SetChild(pe->data, 0, moved->page);
      SetClean(pe, false);
      path_[2] = moved->page;
      level_ = 2;
      pe = moved;
      SetPinned(pe, true);
    }
    CachedPage* se = NewPage();
    if (!se) return fail();
    SetClean(pe, false);
    SetPinned(pe, false);
    uint8_t* P = pe->data;
    uint8_t* S = se->data;
    if (pos <= 16) {
      std::memcpy(Slot(S, 1), Slot(P, 16), 15 * kSlot);
      std::memmove(Slot(P, pos + 1), Slot(P, pos), (16 - pos) * kSlot);
      PutEntry(P, pos, key, rec, child);
    } else {
      std::memcpy(Slot(S, 1), Slot(P, 17), 14 * kSlot);
      pos -= 16;
      std::memmove(Slot(S, pos + 1), Slot(S, pos), (15 - pos) * kSlot);
      PutEntry(S, pos, key, rec, child);
    }
    SetCount(P, 15);
    SetCount(S, 15);
    SetChild(S, 0, Child(P, 16));
    key.assign(StoredKey(P, 16));
    rec = Rec(P, 16);
    child = se->page;
    SetClean(se, false);
    uint32_t split = path_[level_];
    CachedPage* parent = GetPage(path_[level_ - 1]);
    if (!parent) return fail();
    SetPinned(parent, true);
    int j = FindChild(parent->data, split);
    if (j < 0) {
      fail();
      return Damaged();
    }
    pos = j + 1;
    --level_;
    pe = parent;
  }
  uint8_t* P = pe->data;
  int count = Count(P);
  std::memmove(Slot(P, pos + 1), Slot(P, pos), (count - pos + 1) * kSlot);
  PutEntry(P, pos, key, rec, child);
  SetCount(P, count + 1);
  SetClean(pe, false);
  if (level_ != 1) SetPinned(pe, false);
  if (bulk_ && !split && IsLeaf(P)) {
    hintLeaf_ = pe->page;
    std::memcpy(hintPath_, path_, sizeof path_);
    hintLevel_ = level_;
  }
  if (!split) {
    // Without a split path_ still leads to the leaf that took the entry. (SetClean above
    // forgot the previous one.)
    inserted_ = r;
    std::memcpy(insertedPath_, path_, sizeof path_);
    insertedLevel_ = level_;
  }
  empty_ = false;
  bof_ = eof_ = false;
  current_ = 0;
}

bool TbxIndex::StandOnInserted(int32_t r) {
  if (!Ready() || !IsOpen() || !cacheBuilt_ || damaged_ || empty_) return false;
  if (r == 0 || r != inserted_) return false;
  // Looked up in the cache only: a page that has left it is read again by the search.
  CachedPage* e = byPage_.Get(insertedPath_[insertedLevel_]);
  if (!e || !e->linked || e->page != insertedPath_[insertedLevel_]) return false;
  if (FindEntry(e->data, static_cast<uint32_t>(r)) == 0) return false;
  current_ = r;
  std::memcpy(path_, insertedPath_, sizeof path_);
  level_ = insertedLevel_;
  bof_ = eof_ = false;
  return true;
}

// ---- deletion ------------------------------------------------------------------------

void TbxIndex::DeleteCurrent() {
  if (!Ready() || !Usable()) return;
  if (empty_) return Fail(dbeIndexEmpty, name_);
  if (current_ == 0) return Fail(dbeNoEntry, name_);
  auto fail = [this]() { UnpinAllButRoot(); };
  CachedPage* pe = GetPage(path_[level_]);
  if (!pe) return;
  SetClean(pe, false);
  int pos = FindEntry(pe->data, static_cast<uint32_t>(current_));
  if (pos == 0) return Damaged();
  if (!IsLeaf(pe->data)) {
    // An inner entry is replaced by its successor, which is taken out of its leaf.
    SetPinned(pe, true);
    Next();
    if (DbError) return fail();
    CachedPage* leaf = GetPage(path_[level_]);
    if (!leaf) return fail();
    SetClean(leaf, false);
    if (pe->page != RootPage()) SetPinned(pe, false);
    CopyKeyAndRecord(Slot(pe->data, pos), Slot(leaf->data, 1));
    pe = leaf;
    pos = 1;
  }
  for (;;) {
    uint8_t* P = pe->data;
    int count = Count(P);
    std::memmove(Slot(P, pos), Slot(P, pos + 1), (count - pos) * kSlot);
    SetCount(P, --count);
    SetClean(pe, false);
    if (level_ == 1) {
      if (count == 0) empty_ = true;
      break;
    }
    if (count != 14) break;
    // Underflow: borrow from a sibling or merge with it.
    SetPinned(pe, true);
    CachedPage* parent = GetPage(path_[level_ - 1]);
    if (!parent) return fail();
    SetClean(parent, false);
    SetPinned(parent, true);
    int j = FindChild(parent->data, pe->page);
    if (j < 0) {
      fail();
      return Damaged();
    }
    CachedPage* left;
    if (j == 0) {
      // The leftmost child first takes all that its right sibling can spare; then the
      // right sibling is the page in underflow.
      CachedPage* right = GetPage(Child(parent->data, 1));
      if (!right) return fail();
      SetClean(right, false);
      SetPinned(pe, false);
      uint8_t* R = right->data;
      uint8_t* A = parent->data;
      int k = Count(R) - 14;
      if (k < 1) {
        fail();
        return Damaged();
      }
      PutEntry(P, 15, StoredKey(A, 1), Rec(A, 1), Child(R, 0));
      std::memcpy(Slot(P, 16), Slot(R, 1), (k - 1) * kSlot);
      SetCount(P, 14 + k);
      CopyKeyAndRecord(Slot(A, 1), Slot(R, k));
      SetChild(R, 0, Child(R, k));
      std::memmove(Slot(R, 1), Slot(R, k + 1), (Count(R) - k) * kSlot);
      SetCount(R, Count(R) - k);
      path_[level_] = right->page;
      pe = right;
      j = 1;
    }
    left = GetPage(Child(parent->data, j - 1));
    if (!left) return fail();
    SetClean(left, false);
    SetPinned(pe, false);
    bool parentIsRoot = parent->page == RootPage();
    if (!parentIsRoot) SetPinned(parent, false);
    uint8_t* L = left->data;
    uint8_t* A = parent->data;
    P = pe->data;
    int lcount = Count(L);
    if (lcount < 15) {
      fail();
      return Damaged();
    }
    if (lcount == 15) {
      // Merge: separator and the page's 14 entries go to the left sibling.
      PutEntry(L, 16, StoredKey(A, j), Rec(A, j), Child(P, 0));
      std::memcpy(Slot(L, 17), Slot(P, 1), 14 * kSlot);
      SetCount(L, 30);
      FreePage(pe->page);
      if (DbError) return fail();
      if (parentIsRoot && Count(A) == 1) {
        // The root collapses onto the merged page and keeps its page number.
        std::swap(parent->data, left->data);
        SetClean(parent, false);
        FreePage(left->page);
        if (DbError) return fail();
        break;
      }
      --level_;
      pos = j;
      pe = parent;
      continue;
    }
    // Borrow: the left sibling's last k entries pass through the separator.
    int k = (lcount - 14) / 2;
    std::memmove(Slot(P, k + 2), Slot(P, 1), 14 * kSlot);
    PutEntry(P, k + 1, StoredKey(A, j), Rec(A, j), Child(P, 0));
    std::memcpy(Slot(P, 1), Slot(L, lcount - k + 1), k * kSlot);
    CopyKeyAndRecord(Slot(A, j), Slot(P, 1));
    SetChild(P, 0, Child(P, 1));
    std::memmove(Slot(P, 1), Slot(P, 2), (k + 14) * kSlot);
    SetCount(P, 14 + k);
    SetCount(L, lcount - k);
    break;
  }
  bof_ = eof_ = false;
  current_ = 0;
}

// ---- rebuild -------------------------------------------------------------------------
//
// SortBuffer during a rebuild: 6-byte entries from the front (entry k at (k - 1) x 6:
// 16-bit offset of its key text, 32-bit record number); key texts, a length byte and the
// characters, from the back towards the front.

namespace {

std::string_view RunKey(int entry) {
  const uint8_t* e = SortBuffer + (entry - 1) * 6;
  const uint8_t* text = SortBuffer + Get16(e);
  return std::string_view(reinterpret_cast<const char*>(text + 1), text[0]);
}

void SwapEntries(int a, int b) {
  uint8_t t[6];
  std::memcpy(t, SortBuffer + (a - 1) * 6, 6);
  std::memcpy(SortBuffer + (a - 1) * 6, SortBuffer + (b - 1) * 6, 6);
  std::memcpy(SortBuffer + (b - 1) * 6, t, 6);
}

}  // namespace

// Quicksort with Hoare's partition; the smaller side recurses, the larger one loops,
// which sorts the same way with a bounded stack.
void TbxIndex::SortRun(int lo, int hi) {
  while (lo < hi) {
    // Only the entries move; the key texts stay where they are.
    std::string_view pivot = RunKey((lo + hi) / 2);
    int i = lo, j = hi;
    do {
      while (CompareKeys(RunKey(i), pivot) < 0) ++i;
      while (CompareKeys(pivot, RunKey(j)) < 0) --j;
      if (i <= j) {
        SwapEntries(i, j);
        ++i;
        --j;
      }
    } while (i <= j);
    if (j - lo < hi - i) {
      if (lo < j) SortRun(lo, j);
      lo = i;
    } else {
      if (i < hi) SortRun(i, hi);
      hi = j;
    }
  }
}

bool TbxIndex::InsertRun(int entries, bool forward, int32_t& inserted) {
  SortRun(1, entries);
  for (int n = 0; n < entries; ++n) {
    int k = forward ? n + 1 : entries - n;
    Insert(RunKey(k), static_cast<int32_t>(Get32(SortBuffer + (k - 1) * 6 + 2)));
    if (DbError) return false;
    Progress(++inserted);
  }
  return true;
}

void TbxIndex::Rebuild() {
  if (!Ready()) return;
  if (!data_->IsOpen()) return Fail(dbeNotOpen, data_->FileName());
  if (!Usable(true)) return;
  if (!SortBuffer || SortBufferSize < 6 + 256) return Fail(dbeNoMemory);
  CachedPage* root = byPage_.Get(RootPage()) ? byPage_.Get(RootPage()) : mru_;
  bool wasDamaged = damaged_;
  damaged_ = false;  // a damaged file is written again from here on
  uint8_t saved[32];
  std::memcpy(saved, root->data, 32);
  SetCount(root->data, 0);
  SetChild(root->data, 0, 0);
  if (!MarkChanging() || !WriteAt(kPageSize, root->data, kPageSize) || !Truncate(2 * kPageSize)) {
    std::memcpy(root->data, saved, 32);
    damaged_ = wasDamaged;
    return;
  }
  stale_ = false;
  ResetToEmptyRoot(root);
  bulk_ = true;
  hintLeaf_ = 0;
  int32_t records = data_->Count();
  int entries = 0;
  size_t texts = 0;
  int run = 0;
  int32_t inserted = 0;
  bool ok = true;
  for (int32_t r = 1; r <= records && ok; ++r) {
    std::string key = KeyOf(r);
    if (DbError) {
      ok = false;
      break;
    }
    if ((entries + 1) * 6 + texts + key.size() + 1 > SortBufferSize) {
      ok = InsertRun(entries, ++run % 2 == 1, inserted);
      entries = 0;
      texts = 0;
      if (!ok) break;
    }
    texts += key.size() + 1;
    size_t at = SortBufferSize - texts;
    SortBuffer[at] = static_cast<uint8_t>(key.size());
    std::memcpy(SortBuffer + at + 1, key.data(), key.size());
    uint8_t* e = SortBuffer + entries * 6;
    Put16(e, static_cast<uint16_t>(at));
    Put32(e + 2, static_cast<uint32_t>(r));
    ++entries;
  }
  if (ok && entries > 0) ok = InsertRun(entries, ++run % 2 == 1, inserted);
  bulk_ = false;
  hintLeaf_ = 0;
  if (!ok) return;
  Close();
  Open();
}
