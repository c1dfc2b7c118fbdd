// TbxIndex: search, navigation, insertion with splits, deletion with borrowing and merging,
// and the rebuild, which builds the tree bottom up from the sorted keys.
//
// The position is the current record number, the path of pages from the root (level 1)
// and the level of the current entry; the entry is found in its page by its record
// number. Changes reach their pages through GetPage only; a buffer that must survive
// further GetPage calls is pinned for that time. Searches and walks read through
// PageToRead: a cached page where it is, any other where the file's mapping holds it, under
// the guard against a file cut behind the mapping (InPlace).
//
// Whether an inserted key goes before or after entry 1 is decided by the comparison searches
// use, so that a key of exactly 23 characters lands before a longer key that shares them,
// where searches look for it.
#include <algorithm>
#include <cassert>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "Bytes.h"
#include "MappedCopy.h"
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
  p.slot = slot_;
  p.bof = bof_;
  p.eof = eof_;
  return p;
}

void TbxIndex::Restore(const Position& p) {
  current_ = p.current;
  std::memcpy(path_, p.path, sizeof path_);
  level_ = p.level;
  slot_ = p.slot;
  bof_ = p.bof;
  eof_ = p.eof;
}

template <typename Work>
bool TbxIndex::InPlace(Work&& work) {
  Position saved = Save();
  auto run = [](void* w) { (*static_cast<Work*>(w))(); };
  if (ReadMappingInPlace(run, &work)) return true;
  Restore(saved);
  MappingLost();
  Damaged();
  return false;
}

const uint8_t* TbxIndex::PageToRead(uint32_t p) {
  // A cached page is read where it is, without moving up in the recency list: reads no
  // longer need the cache (they are served in place), changes do, and a page only read
  // gives way first.
  if (CachedPage* e = byPage_.Get(p)) return e->data;
  if (p == 0 || p > PageCount()) {
    Damaged();
    return nullptr;
  }
  // A page that is not cached is on the disk as it is: read where the mapping shows it,
  // it costs no copy and no buffer.
  if (const uint8_t* m = MappedInPlace(uint64_t(p) * kPageSize, kPageSize)) {
    if (p < checked_.size() && checked_[p]) return m;
    if (!ValidPage(p, m)) {
      Damaged();
      return nullptr;
    }
    if (p >= checked_.size()) checked_.resize(std::max<size_t>(p + 1, checked_.size() * 2));
    checked_[p] = true;
    return m;
  }
  CachedPage* e = ReadPage(p);
  return e ? e->data : nullptr;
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
    const uint8_t* page = PageToRead(path_[level_]);
    if (!page) return false;
    int count = Count(page);
    if (count == 0 || count > kMaxEntries) {  // (changed on the disk since it was checked)
      Damaged();
      return false;
    }
    if (IsLeaf(page)) {
      slot_ = leftmost ? 1 : count;
      current_ = static_cast<int32_t>(Rec(page, slot_));
      return true;
    }
    uint32_t child = Child(page, leftmost ? 0 : count);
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
  InPlace([&] { SearchInPlace(key, last); });
}

void TbxIndex::SearchInPlace(std::string_view key, bool last) {
  if (!Ready() || !Usable()) return;
  bof_ = eof_ = false;
  if (empty_) return Fail(dbeIndexEmpty, name_);
  Position saved = Save();
  level_ = 1;
  path_[1] = RootPage();
  int foundLevel = 0;
  ProbeKey probe = MakeProbeKey(key);
  for (;;) {
    const uint8_t* page = PageToRead(path_[level_]);
    if (!page) return Restore(saved);
    int count = Count(page);
    if (count == 0 || count > kMaxEntries) {  // (changed on the disk since it was checked)
      Damaged();
      return Restore(saved);
    }
    // How many entries lie before the key: less than it (Seek), not greater (SeekLast).
    int before = EntriesBefore(page, count, probe, key, last);
    if (DbError) return Restore(saved);
    bool hit = last ? before >= 1 : before < count;
    int mid = last ? before : before + 1;  // the entry looked for, when hit
    if (hit) {
      current_ = static_cast<int32_t>(Rec(page, mid));
      slot_ = mid;
      foundLevel = level_;
      std::memcpy(storedKey_, Slot(page, mid), 24);
      storedFor_ = current_;
    }
    if (IsLeaf(page)) {
      // The table reads the record next: it is asked for now, so that the wait for it
      // starts before the search has returned.
      if (hit) data_->PrefetchRecord(current_);
      if (!hit) {
        if (foundLevel) {
          level_ = foundLevel;
        } else {
          slot_ = last ? 1 : count;
          current_ = static_cast<int32_t>(Rec(page, slot_));
        }
      }
      return;
    }
    uint32_t child = Child(page, before);
    if (level_ >= kMaxLevels || !ValidChild(child)) {
      Damaged();
      return Restore(saved);
    }
    path_[++level_] = child;
  }
}

// The entries of a page ascend, so those before the key are a run from entry 1. Its length
// is counted rather than searched for: each entry's first eight characters, as one
// big-endian word, are set against the key's at once, without branches (a binary search's
// branches on key bytes are mispredicted half the time, and each of its probes waits for
// the one before); only the entries whose first eight characters equal the key's are
// compared whole, and only a stored key that ties with the key's first 23 characters
// takes the comparison that reads the record.
int TbxIndex::EntriesBefore(const uint8_t* page, int count, const ProbeKey& probe, std::string_view key,
                            bool last) {
  auto word = [page](int i) { return StoredFirstWord(Slot(page, i)); };
  const uint64_t first = probe.word[0];
  int less = 0;
  for (int i = 1; i <= count; ++i) less += word(i) < first;
  int before = less;
  for (int i = less + 1; i <= count && word(i) == first; ++i) {
    bool tie;
    int c = CompareStored(page, i, probe, tie);
    if (tie) c = CompareEntry(page, i, key);
    if (last ? c > 0 : c >= 0) break;
    ++before;
  }
  return before;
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
  if (!InPlace([&] { Descend(first); }) || DbError) return Restore(saved);
  bof_ = eof_ = false;
}

void TbxIndex::Next() { Step(true); }
void TbxIndex::Prev() { Step(false); }

// One entry on in key order (forward) or back. At the end the position stays and EOF (or
// BOF) is set.
void TbxIndex::Step(bool forward) {
  InPlace([&] { StepInPlace(forward); });
}

void TbxIndex::StepInPlace(bool forward) {
  if (!Ready() || !Usable()) return;
  if (empty_) return Fail(dbeIndexEmpty, name_);
  if (current_ == 0) return Fail(dbeNoEntry, name_);
  bof_ = eof_ = false;
  Position saved = Save();
  const uint8_t* page = PageToRead(path_[level_]);
  if (!page) return Restore(saved);
  int i = Count(page) <= kMaxEntries ? CurrentSlot(page) : 0;
  if (i == 0) {
    Damaged();
    return Restore(saved);
  }
  if (!IsLeaf(page)) {
    // Into the subtree beside the entry, then down its near edge.
    uint32_t child = Child(page, forward ? i : i - 1);
    if (level_ >= kMaxLevels || !ValidChild(child)) {
      Damaged();
      return Restore(saved);
    }
    path_[++level_] = child;
    if (!Descend(forward)) return Restore(saved);
    return;
  }
  if (forward ? i < Count(page) : i > 1) {
    slot_ = forward ? i + 1 : i - 1;
    current_ = static_cast<int32_t>(Rec(page, slot_));
    // A walk reads the records in key order, scattered over the table: the one two steps
    // on is asked for now, so that its read overlaps this step's.
    PrefetchRecordAt(page, forward ? i + 3 : i - 3);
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
    const uint8_t* up = PageToRead(path_[level_]);
    if (!up) return Restore(saved);
    int j = Count(up) <= kMaxEntries ? FindChild(up, left) : -1;
    if (j < 0) {
      Damaged();
      return Restore(saved);
    }
    if (forward ? j < Count(up) : j >= 1) {
      slot_ = forward ? j + 1 : j;
      current_ = static_cast<int32_t>(Rec(up, slot_));
      return;
    }
  }
}

int TbxIndex::CurrentSlot(const uint8_t* page) const {
  if (slot_ >= 1 && slot_ <= Count(page) && Rec(page, slot_) == static_cast<uint32_t>(current_)) return slot_;
  return FindEntry(page, static_cast<uint32_t>(current_));
}

void TbxIndex::PrefetchRecordAt(const uint8_t* page, int i) const {
  if (i >= 1 && i <= Count(page)) data_->PrefetchRecord(static_cast<int32_t>(Rec(page, i)));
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
bool TbxIndex::CurrentKeyEquals(std::string_view key, bool& equal) {
  if (empty_ || current_ == 0 || damaged_ || !IsOpen() || !cacheBuilt_) return false;
  uint8_t copy[kStoredKey];
  size_t length = 0;
  bool known = false;
  if (storedFor_ == current_) {
    // The entry the last search ended on, unchanged since.
    length = std::min<size_t>(storedKey_[0], kStoredKey);
    std::memcpy(copy, storedKey_ + 1, length);
    known = true;
  }
  // Else the stored key is taken out of the page under the guard; nothing else is read there.
  if (!known && !InPlace([&] {
        const uint8_t* page = PageToRead(path_[level_]);
        int i = page && Count(page) <= kMaxEntries ? CurrentSlot(page) : 0;
        if (i == 0) return;
        std::string_view s = StoredKey(page, i);
        length = s.size();
        std::memcpy(copy, s.data(), length);
        known = true;
      }))
    return false;
  if (!known) return false;
  std::string_view stored(reinterpret_cast<const char*>(copy), length);
  if (key.size() < kStoredKey) {
    equal = stored == key;
    return true;
  }
  if (stored.size() < kStoredKey || stored != key.substr(0, kStoredKey)) {
    equal = false;  // a full key of 23 or more characters begins with its stored key
    return true;
  }
  return false;
}

bool TbxIndex::Bof() { return Ready() && (empty_ || bof_); }
bool TbxIndex::Eof() { return Ready() && (empty_ || eof_); }

// ---- insertion -----------------------------------------------------------------------

// A rebuild inserts sorted runs, and appends often bring ascending keys: a key that falls
// inside the range of the leaf that took the previous key (its first entry <= the key < its
// last) belongs in that leaf, right after its last entry not greater than the key, which is
// where SeekLast would have ended; so does a key not less than the last entry of the tree's
// last leaf, at its end. The leaf and its path hold as long as only insertions without a
// split changed the tree since (a deletion, a zap, a rebuild, a close forget them).
bool TbxIndex::InsertPositionInHintLeaf(std::string_view key, int& pos) {
  CachedPage* h = byPage_.Get(hintLeaf_);
  if (!h || !IsLeaf(h->data)) return false;
  int n = Count(h->data);
  if (n < 2) return false;
  int last = CompareEntry(h->data, n, key);
  if (DbError) return false;
  if (last <= 0) {
    // Not less than the leaf's last key: its end, when the leaf is the tree's last one
    // (every separator above is smaller then). Appends of ascending keys come this way.
    for (int l = 1; l < hintLevel_; ++l) {
      CachedPage* up = byPage_.Get(hintPath_[l]);
      if (!up || Child(up->data, Count(up->data)) != hintPath_[l + 1]) return false;
    }
    std::memcpy(path_, hintPath_, sizeof path_);
    level_ = hintLevel_;
    pos = n + 1;
    return GetPage(hintLeaf_) == h;
  }
  int first = CompareEntry(h->data, 1, key);
  if (DbError || first > 0) return false;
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
  bool hinted = !empty_ && hintLeaf_ != 0 && InsertPositionInHintLeaf(fullKey, pos);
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
  if (!split && IsLeaf(P)) {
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
  hintLeaf_ = 0;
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

namespace tables::tbx {

// A rebuild's keys, as small as they go (all of a table's keys are held at once): the key
// text's first 8 bytes as a number that orders as they do (zeros behind a shorter text), the
// record number, and where the text's length byte and its bytes after the first 8 lie in a
// block of tails. Most comparisons of the sort are then one of two numbers.
struct BulkKey {
  uint64_t prefix;
  uint32_t rec;
  uint32_t at;
};

class BulkKeys {
 public:
  void Reserve(size_t n) {
    keys_.reserve(n);
    tails_.reserve(n * 2);
  }
  void Add(std::string_view key, uint32_t rec) {
    uint64_t p = 0;
    for (size_t i = 0; i < 8; ++i) p = (p << 8) | (i < key.size() ? static_cast<uint8_t>(key[i]) : 0);
    keys_.push_back(BulkKey{p, rec, static_cast<uint32_t>(tails_.size())});
    tails_ += static_cast<char>(key.size());
    if (key.size() > 8) tails_.append(key.substr(8));
  }
  // Key order; equal keys by record number.
  bool Less(const BulkKey& a, const BulkKey& b) const {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    size_t la = Length(a), lb = Length(b);
    if (la > 8 && lb > 8) {
      int c = std::memcmp(tails_.data() + a.at + 1, tails_.data() + b.at + 1, std::min(la, lb) - 8);
      if (c != 0) return c < 0;
    }
    // The first min(la, lb) bytes are equal: the shorter text comes first.
    return la != lb ? la < lb : a.rec < b.rec;
  }
  void Sort() {
    std::sort(keys_.begin(), keys_.end(), [this](const BulkKey& a, const BulkKey& b) { return Less(a, b); });
  }
  size_t Size() const { return keys_.size(); }
  uint32_t Rec(size_t i) const { return keys_[i].rec; }
  // The first up to 23 characters of key i, the part an entry stores.
  std::string_view Stored(size_t i, char* buffer) const {
    const BulkKey& k = keys_[i];
    size_t n = std::min<size_t>(Length(k), kStoredKey);
    for (size_t j = 0; j < std::min<size_t>(n, 8); ++j) buffer[j] = static_cast<char>(k.prefix >> (56 - 8 * j));
    if (n > 8) std::memcpy(buffer + 8, tails_.data() + k.at + 1, n - 8);
    return std::string_view(buffer, n);
  }

 private:
  size_t Length(const BulkKey& k) const { return static_cast<uint8_t>(tails_[k.at]); }

  std::vector<BulkKey> keys_;
  std::string tails_;
};

}  // namespace tables::tbx

namespace {

using tables::tbx::BulkKeys;

// Where the keys of one index come from: its key field, the field's type, and the keys.
struct KeySource {
  uint16_t field;
  char type;
  BulkKeys* keys;
};

// Every record's key as KeyOf gives it, for indexes without a stand-in key, in one pass
// over the table: the records are read in blocks (the bytes KeyOf reads a field at a
// time), and each key is made in one buffer.
bool CollectKeys(DbfFile& data, const std::vector<KeySource>& sources) {
  const int32_t records = data.Count();
  const size_t length = data.RecordLength();
  const uint64_t first = data.HeaderLength();
  const int32_t perBlock = static_cast<int32_t>(std::max<size_t>(1, (64 * 1024) / std::max<size_t>(length, 1)));
  std::vector<char> block(static_cast<size_t>(perBlock) * length);
  std::string key;
  for (int32_t r = 1; r <= records; r += perBlock) {
    int32_t n = std::min(perBlock, records - r + 1);
    if (!data.ReadAt(first + uint64_t(r - 1) * length, block.data(), size_t(n) * length)) return false;
    for (const KeySource& source : sources) {
      const FieldDescriptor& field = data.Field(source.field);
      const size_t offset = field.Offset(), width = field.Length();
      for (int32_t k = 0; k < n; ++k) {
        key.assign(block.data() + size_t(k) * length + offset, width);
        if (source.type == 'N') key = NumericKeyInPlace(std::move(key));
        else if (source.type == 'C') key = CharacterKeyInPlace(std::move(key));
        source.keys->Add(key, static_cast<uint32_t>(r + k));
      }
    }
  }
  return true;
}

// Most entries a subtree of the given height (1: a leaf) holds, and fewest when it is not
// the root (every page but the root holds 15..30 entries).
uint64_t MostEntries(int height) { return height <= 1 ? 30 : 30 + 31 * MostEntries(height - 1); }
uint64_t FewestEntries(int height) { return height <= 1 ? 15 : 15 + 16 * FewestEntries(height - 1); }

// Builds the tree bottom up from the sorted keys: each subtree gets as few children as hold
// its entries (but 16 at least below the root, 2 at the root), its entries shared out evenly
// between them, so pages are filled up to 30 and never below 15. Pages are written in the
// order they are completed (children before their parent), numbered from 2 up; the root
// goes to page 1.
class TreeBuilder {
 public:
  TreeBuilder(const BulkKeys& keys, DbFile& file, const std::function<void()>& progress)
      : keys_(keys), file_(file), progress_(progress) {}

  // The root page's bytes into root; false (DbError set) when a write failed.
  bool Build(uint8_t* root, uint32_t& pageCount) {
    uint64_t n = keys_.Size();
    int height = 1;
    while (MostEntries(height) < n) ++height;
    std::memset(root, 0, kPageSize);
    Fill(root, 0, n, height, true);
    if (!FlushPages()) return false;
    pageCount = next_ - 1;
    return ok_;
  }

 private:
  void Put(uint8_t* page, int slot, uint64_t i, uint32_t child) {
    char stored[kStoredKey];
    PutEntry(page, slot, keys_.Stored(i, stored), keys_.Rec(i), child);
    progress_();
  }
  // The subtree of entries [first, first + count) into page.
  void Fill(uint8_t* page, uint64_t first, uint64_t count, int height, bool isRoot) {
    assert(isRoot || (count >= FewestEntries(height) && count <= MostEntries(height)));
    if (height == 1) {
      for (uint64_t k = 0; k < count; ++k) Put(page, static_cast<int>(k + 1), first + k, 0);
      SetCount(page, static_cast<int>(count));
      return;
    }
    uint64_t most = MostEntries(height - 1);
    uint64_t children = std::max<uint64_t>(isRoot ? 2 : 16, (count + 1 + most) / (most + 1));
    uint64_t below = count - (children - 1);
    uint64_t each = below / children, extra = below % children;
    uint64_t at = first;
    uint8_t child[kPageSize];
    for (uint64_t c = 0; c < children; ++c) {
      uint64_t size = each + (c < extra ? 1 : 0);
      std::memset(child, 0, kPageSize);
      Fill(child, at, size, height - 1, false);
      uint32_t number = Write(child);
      at += size;
      if (c == 0) {
        SetChild(page, 0, number);
      } else {
        SetChild(page, static_cast<int>(c), number);
      }
      if (c + 1 < children) {
        Put(page, static_cast<int>(c + 1), at, 0);  // its child is the next subtree
        ++at;
      }
    }
    SetCount(page, static_cast<int>(children - 1));
  }
  uint32_t Write(const uint8_t* page) {
    uint32_t number = next_++;
    if (pending_.empty()) pendingFirst_ = number;
    pending_.insert(pending_.end(), page, page + kPageSize);
    if (pending_.size() >= 64 * kPageSize) ok_ = ok_ && FlushPages();
    return number;
  }
  bool FlushPages() {
    if (!pending_.empty() && ok_)
      ok_ = file_.WriteAt(uint64_t(pendingFirst_) * kPageSize, pending_.data(), pending_.size());
    pending_.clear();
    return ok_;
  }

  const BulkKeys& keys_;
  DbFile& file_;
  const std::function<void()>& progress_;
  uint32_t next_ = 2;
  uint32_t pendingFirst_ = 2;
  std::vector<uint8_t> pending_;
  bool ok_ = true;
};

}  // namespace

// The checks of a rebuild, and the file taken as sound from here on (it is about to be
// written anew); false (DbError set) when it cannot be rebuilt.
bool TbxIndex::BeginRebuild() {
  if (!Ready()) return false;
  if (!data_->IsOpen()) {
    Fail(dbeNotOpen, data_->FileName());
    return false;
  }
  if (!Usable(true)) return false;
  if (!SortBuffer || SortBufferSize < 6 + 256) {
    Fail(dbeNoMemory);
    return false;
  }
  rebuildWasDamaged_ = damaged_;
  damaged_ = false;  // a damaged file is written again from here on
  return true;
}

void TbxIndex::Rebuild() {
  if (!BeginRebuild()) return;
  if (!MarkChanging()) {
    damaged_ = rebuildWasDamaged_;
    return;
  }
  if (!BuildTree()) return;
  Close();
  Open();
}

// The tree made anew from the table's records, its change mark committed before (the pages
// are written without further commits). The root is left changed in the cache, for the
// flush that follows.
bool TbxIndex::BuildTree(BulkKeys* given) {
  CachedPage* root = byPage_.Get(RootPage()) ? byPage_.Get(RootPage()) : mru_;
  uint8_t saved[32];
  std::memcpy(saved, root->data, 32);
  SetCount(root->data, 0);
  SetChild(root->data, 0, 0);
  if (!MarkChanging() || !WriteAt(kPageSize, root->data, kPageSize)) {
    std::memcpy(root->data, saved, 32);
    damaged_ = rebuildWasDamaged_;
    return false;
  }
  stale_ = false;
  ResetToEmptyRoot(root);
  // From here on the file holds neither the old tree nor the new one: a failure leaves it
  // damaged (its mark stays set), not an empty index taken for sound.
  auto broken = [this] {
    damaged_ = true;
    inserted_ = 0;
    return false;
  };
  int32_t records = data_->Count();
  // Every record's full key, sorted (equal keys by record number), then the tree built from
  // them bottom up: a run of Insert calls would descend from the root for every key.
  BulkKeys own;
  BulkKeys& keys = given ? *given : own;
  if (!given) {
    keys.Reserve(static_cast<size_t>(records));
    if (standInRecord_ != 0) {
      for (int32_t r = 1; r <= records; ++r) {
        std::string key = KeyOf(r);
        if (DbError) return broken();
        keys.Add(key, static_cast<uint32_t>(r));
      }
    } else if (!CollectKeys(*data_, {KeySource{KeyFieldNumber(), static_cast<char>(header_[43]), &keys}})) {
      return broken();
    }
  }
  keys.Sort();
  bool ok = true;
  if (keys.Size() > 0) {
    int32_t inserted = 0;
    std::function<void()> progress = [this, &inserted]() { Progress(++inserted); };
    TreeBuilder builder(keys, *this, progress);
    uint32_t pages = 1;
    ok = builder.Build(root->data, pages);
    if (ok) {
      SetPageCount(pages);
      SetClean(root, false);
      empty_ = false;
    }
  }
  hintLeaf_ = 0;
  if (!ok) return broken();
  // Pages of the old tree beyond the new one go; cut after the build rather than before
  // it, so that the pages the new tree takes over are overwritten, not freed and taken
  // anew from the file system.
  uint64_t length = (uint64_t(PageCount()) + 1) * kPageSize;
  int64_t size = Size();
  if (size < 0 || (uint64_t(size) > length && !Truncate(length))) return broken();
  return true;
}

void TbxIndex::RebuildTogether(const std::vector<std::unique_ptr<TbxIndex>>& indexes) {
  // Those not rebuilt after a failure are as they were, a damaged one damaged.
  size_t begun = 0;
  auto giveUp = [&indexes, &begun](size_t from) {
    for (size_t i = from; i < begun; ++i) indexes[i]->damaged_ = indexes[i]->rebuildWasDamaged_;
  };
  for (auto& x : indexes) {
    x->Open();
    if (DbError || !x->BeginRebuild()) return giveUp(0);
    ++begun;
  }
  if (!MarkTogether(indexes)) return giveUp(0);
  for (auto& x : indexes) x->ReleaseCleanPages();
  // The keys of all indexes from one pass over the table's records (an index reading a
  // stand-in key gets its own).
  std::vector<BulkKeys> keys(indexes.size());
  std::vector<KeySource> sources;
  for (size_t i = 0; i < indexes.size(); ++i) {
    TbxIndex* x = indexes[i].get();
    if (x->standInRecord_ != 0) continue;
    keys[i].Reserve(static_cast<size_t>(x->data_->Count()));
    sources.push_back(KeySource{x->KeyFieldNumber(), static_cast<char>(x->header_[43]), &keys[i]});
  }
  if (!sources.empty() && !CollectKeys(*indexes[0]->data_, sources)) return giveUp(0);
  for (size_t i = 0; i < indexes.size(); ++i) {
    TbxIndex* x = indexes[i].get();
    if (!x->BuildTree(x->standInRecord_ != 0 ? nullptr : &keys[i])) return giveUp(i + 1);
    keys[i] = BulkKeys();  // its memory goes back before the next tree is built
  }
  // The cache holds the new root and nothing else: the indexes stay open as they are.
  FlushTogether(indexes);
}
