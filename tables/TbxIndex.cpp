// TbxIndex: the index file, its header and its cache of pages.
//
// INDEX FILE FORMAT (all integers little-endian)
//
// Pages of 1024 bytes; page p starts at p x 1024. Page 0 is the header, page 1 the root
// when the file is created. A valid file is at least 2048 bytes long.
//
// Header (page 0; bytes 64..1023 zero):
//   0   3  magic "TBX"
//   3   2  longest key text built: 255
//   5   2  page size: 1024
//   7   2  stored key length: 23
//   9   2  entries per page: 30
//  11   4  root page (1; the root keeps its number for the life of the file)
//  15   4  first free page, 0 = none
//  19   4  page count: the highest page number allocated so far, free pages included
//  23   2  key field number in the table, from 1
//  25   1  zero while the file agrees with its table; 1 while it is being changed
//  26   6  zero
//  32  32  the key field's FieldDescriptor, in-memory form (type letter at byte 43)
// Only magic, root, free head, page count, key field number, type letter and byte 25 are
// read back.
//
// Byte 25, the change mark. Between two flushes the cache writes pages back in the middle
// of operations and the header lags behind, and the table's records change before their
// keys do; a program that dies then leaves a file that no longer describes its table. So
// before the first change after a flush, whether to a page of the file or to the table it
// orders, byte 25 is set to 1 and committed; the flush that has written and committed every
// changed page, after the table's own commit, writes the header with it back at 0 (that
// write is not committed apart: lost, it leaves a file marked, which is rebuilt). A file
// found with byte 25 set is damaged (355) until a rebuild or zap writes it anew. After a
// pack the mark stays set until the rebuild that follows it. Files written by other
// programs leave the byte zero and open as before. The indexes of one table are marked,
// flushed and rebuilt together: all marks are written, then committed at once, before any
// of the table or of their pages changes; all pages are written, then committed at once,
// before any header clears its mark. Each file keeps the order above; only the waits for
// the disk are shared.
//
// Tree page; slot i (0..31) is the 32 bytes at i x 32:
//   24   4  leftmost child page, 0 in a leaf
//   28   2  entry count, 0..30
//   32i 32  entry i, i = 1..count
// Entry:
//    0   1  stored key length, 0..23
//    1  23  the first 23 characters of the key text
//   24   4  child holding the keys between this entry and the next (0 in a leaf)
//   28   4  record number
// The rest of slot 0 and slot 31 have no meaning.
//
// Free page: bytes 0..3 hold the next free page (0 = last); the rest has no meaning.
//
// Invariants: every record of the table has exactly one entry, inner entries included.
// Entries of a page ascend; the subtree left of entry i holds keys <= it, the subtree of
// its child keys >= it. Every page but the root holds 15..30 entries. The bounds checked:
// root, free head and page count within the file (a free last page may hold only its
// link), at most 30 entries, stored keys of at most 23, child pages in range, no record
// number and no child page twice in one page. A file that is no index of the table (too
// short, no magic, a key field the table lacks) is refused with 352. One whose header,
// root or any page breaks the bounds is damaged: every use gives 355 and it is never
// written, until Rebuild or Zap makes it anew, so that reindexing repairs what a full disk
// or a crash left half-written.
//
// The cache holds the pages that changes are made in: up to 2048 buffers, allocated as
// pages are first needed, most recently used first; the root stays pinned. Pages an
// operation still needs while it reads others are pinned. Searches and walks read a page
// that is not cached where the file's mapping holds it, without a copy (TbxIndexTree.cpp).
// A page is checked against the bounds when it is first read, not each time it is read
// again. A rebuild writes the tree's pages itself, in one pass. Flush writes changed pages
// in ascending order, then the header; the clean pages then give up their buffers.
#include "tables/TbxIndex.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>

#include "Bytes.h"
#include "TbxPage.h"
#include "tables/DbError.h"
#include "tables/DbfFile.h"
#include "tables/IndexKeys.h"

using namespace tables;
using namespace tables::tbx;

namespace {
constexpr uint8_t kChangeMark = 1;
}

// ---- header fields -------------------------------------------------------------------

void TbxIndex::SetRootPage(uint32_t p) { Put32(header_ + 11, p); }
void TbxIndex::SetFreeListHead(uint32_t p) { Put32(header_ + 15, p); }
void TbxIndex::SetPageCount(uint32_t n) { Put32(header_ + 19, n); }

// ---- construction --------------------------------------------------------------------

bool TbxIndex::Prepare(const std::string& name, DbfFile* data) {
  if (!Init(name, ".TBX")) return false;
  if (!data) {
    Fail(dbeNoDataFile, name_);
    return false;
  }
  data_ = data;
  return true;
}

std::unique_ptr<TbxIndex> TbxIndex::Create(const std::string& name, const std::string& keyField,
                                           DbfFile* data) {
  std::unique_ptr<TbxIndex> x(new TbxIndex());
  if (!x->CreateFile(name, keyField, data)) return nullptr;
  return x;
}

std::unique_ptr<TbxIndex> TbxIndex::OpenExisting(const std::string& name, DbfFile* data) {
  std::unique_ptr<TbxIndex> x(new TbxIndex());
  if (!x->OpenExistingFile(name, data)) return nullptr;
  return x;
}

bool TbxIndex::CreateFile(const std::string& name, const std::string& keyField, DbfFile* data) {
  if (!Ready()) return false;
  TbxIndex* x = this;
  if (!x->Prepare(name, data)) return false;
  std::string wanted = keyField.substr(0, 10);
  for (auto& c : wanted)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  uint16_t number = 0;
  for (uint16_t n = 1; n <= data->Fields(); ++n)
    if (data->Field(n).Name() == wanted) {
      number = n;
      break;
    }
  if (number == 0) {
    Fail(dbeNoSuchField);
    return false;
  }
  uint8_t* h = x->header_;
  std::memcpy(h, "TBX", 3);
  Put16(h + 3, 255);
  Put16(h + 5, kPageSize);
  Put16(h + 7, kStoredKey);
  Put16(h + 9, kMaxEntries);
  x->SetRootPage(1);
  x->SetFreeListHead(0);
  x->SetPageCount(1);
  Put16(h + 23, number);
  std::memcpy(h + 32, data->Field(number).bytes.data(), 32);
  std::vector<uint8_t> image(2 * kPageSize, 0);
  std::memcpy(image.data(), h, 64);
  if (!x->CreateOnDisk() || !x->WriteAt(0, image.data(), image.size())) {
    x->RemoveFromDisk();
    return false;
  }
  x->DbFile::Close();
  if (DbError) {
    x->RemoveFromDisk();
    return false;
  }
  std::memcpy(x->diskHeader_, h, 64);
  x->empty_ = true;
  x->current_ = 0;
  x->path_[1] = 1;
  x->level_ = 1;
  return true;
}

bool TbxIndex::OpenExistingFile(const std::string& name, DbfFile* data) {
  if (!Ready()) return false;
  TbxIndex* x = this;
  if (!x->Prepare(name, data)) return false;
  // Every reason to refuse the file is reported the same way, as the file not being an
  // index; nothing is ever written to a refused file.
  auto refuse = [x]() {
    x->ForceClose();
    DbError = 0;
    Fail(dbeBadIndex, x->name_);
    return false;
  };
  x->DbFile::Open();
  if (DbError) return refuse();
  int64_t size = x->Size();
  if (DbError || size < 2 * kPageSize) return refuse();
  uint8_t page[kPageSize];
  if (!x->ReadAt(0, x->header_, 64) || std::memcmp(x->header_, "TBX", 3) != 0) return refuse();
  uint32_t root = x->RootPage(), count = x->PageCount(), head = x->FreeListHead();
  uint16_t field = x->KeyFieldNumber();
  if (field < 1 || field > data->Fields()) return refuse();  // not an index of this table
  // A header or root that breaks the bounds is most likely a file that a full disk or a
  // crash left half-written. It is taken, but as damaged: every use reports 355 and nothing
  // is written, until a rebuild (the host's reindex) or a zap writes it anew.
  bool marked = x->header_[25] != 0;
  x->header_[25] = 0;
  std::memcpy(x->diskHeader_, x->header_, 64);
  // A file left with its change mark set was being changed when its program died.
  bool sound = !marked && count >= 1 && root >= 1 && root <= count && head <= count &&
               head != root && uint64_t(count) * kPageSize + 4 <= uint64_t(size);
  if (sound && !x->ReadAt(uint64_t(root) * kPageSize, page, kPageSize)) return refuse();
  sound = sound && x->ValidPage(root, page);
  x->DbFile::Close();
  if (DbError) return refuse();
  x->damaged_ = !sound;
  x->empty_ = sound && Count(page) == 0;
  x->current_ = 0;
  x->path_[1] = root;
  x->level_ = 1;
  return true;
}

TbxIndex::~TbxIndex() {
  // Whatever error is pending, what this index changed is written back: the file must not
  // be left as a mix of old and new pages.
  if (cacheBuilt_ && IsOpen()) {
    uint16_t saved = DbError;
    std::string savedFile = DbErrorFile;
    int savedPending = PendingIo;
    DbError = 0;
    PendingIo = 0;
    Close();
    DbError = saved ? saved : DbError;
    if (saved) DbErrorFile = savedFile;
    if (savedPending) PendingIo = savedPending;
  }
  ReleaseCache();
  ForceClose();
}

// ---- open, flush, close --------------------------------------------------------------

void TbxIndex::Open() {
  if (!Ready()) return;
  if (cacheBuilt_) return;
  DbFile::Open();
  if (DbError) return;
  if (!BuildCache()) {
    ReleaseCache();
    ForceClose();
    return;
  }
  bof_ = eof_ = false;
}

bool TbxIndex::BuildCache() {
  for (int i = 0; i < kFirstBuffers; ++i)
    if (!AddElement()) {
      Fail(dbeNoMemory, name_);
      return false;
    }
  cacheBuilt_ = true;
  if (damaged_) {
    // The root is not read: a rebuild or zap only needs a buffer to make it in.
    CachedPage* root = spare_.back();
    spare_.pop_back();
    ++inUse_;
    root->page = 1;
    Link(root);
    ++cleanUnpinned_;  // linked, clean, unpinned, until pinned below
    byPage_.Set(1, root);
    SetClean(root, true);
    SetPinned(root, true);
    return true;
  }
  CachedPage* root = GetPage(RootPage());
  if (!root) return false;
  SetPinned(root, true);
  return true;
}

TbxIndex::CachedPage* TbxIndex::AddElement() {
  auto* data = static_cast<uint8_t*>(std::calloc(1, kPageSize));
  if (!data) return nullptr;
  auto e = std::make_unique<CachedPage>();
  e->data = data;
  spare_.push_back(e.get());
  elements_.push_back(std::move(e));
  return elements_.back().get();
}

void TbxIndex::ReleaseCache() {
  for (auto& e : elements_) std::free(e->data);
  elements_.clear();
  spare_.clear();
  byPage_.Clear();
  checked_.clear();
  mru_ = lru_ = nullptr;
  inUse_ = 0;
  cleanUnpinned_ = 0;
  cacheBuilt_ = false;
  inserted_ = 0;
  storedFor_ = 0;
  hintLeaf_ = 0;
}

void TbxIndex::Flush() {
  if (!WriteChanges()) return;
  DbFile::Flush();
  if (DbError) return;
  FinishFlush();
}

// A flush's first half: every changed page written (the change mark committed before), not
// yet committed. False when there is nothing more to do (or DbError).
bool TbxIndex::WriteChanges() {
  if (!Ready() || !IsOpen() || !cacheBuilt_) return false;
  if (damaged_) {
    DbFile::Flush();
    return false;
  }
  std::vector<CachedPage*> dirty;
  for (CachedPage* e = mru_; e; e = e->older)
    if (!e->clean && e->page != 0) dirty.push_back(e);
  // A file that nothing changed since it was read or last flushed is left alone: a walk
  // must not rewrite and commit headers.
  if (dirty.empty() && !changing_ && std::memcmp(header_, diskHeader_, 64) == 0) {
    ReleaseCleanPages();
    return false;
  }
  if (!MarkChanging()) return false;
  std::sort(dirty.begin(), dirty.end(),
            [](const CachedPage* a, const CachedPage* b) { return a->page < b->page; });
  if (!WritePages(dirty)) return false;
  CheckCache();
  return true;
}

// Its second half, after the commit of the pages: the header clears the mark.
void TbxIndex::FinishFlush() {
  uint8_t header[64];
  std::memcpy(header, header_, 64);
  header[25] = stale_ ? kChangeMark : 0;
  // The header is not committed on its own: should the machine lose this write, the file
  // keeps its committed change mark and is rebuilt; the next change commits the mark anew.
  if (!WriteAt(0, header, 64)) return;
  std::memcpy(diskHeader_, header_, 64);
  changing_ = stale_;
  ReleaseCleanPages();
}

void TbxIndex::FlushTogether(const std::vector<std::unique_ptr<TbxIndex>>& indexes) {
  std::vector<DbFile*> going;
  for (auto& x : indexes) {
    if (x->WriteChanges()) going.push_back(x.get());
    if (DbError) return;
  }
  // Every file's pages are on the disk before any header clears its mark.
  CommitTogether(going);
  for (DbFile* f : going) {
    if (DbError) return;
    static_cast<TbxIndex*>(f)->FinishFlush();
  }
}

bool TbxIndex::MarkTogether(const std::vector<std::unique_ptr<TbxIndex>>& indexes, bool untilRebuild) {
  bool due = false;
  for (auto& x : indexes) {
    if (untilRebuild) x->stale_ = true;
    due = due || !(x->changing_ || x->damaged_);
  }
  if (!due) return true;
  if (!Ready()) return false;
  std::vector<DbFile*> marking;
  std::vector<TbxIndex*> opened;
  for (auto& x : indexes) {
    if (x->changing_ || x->damaged_) continue;
    if (!x->IsOpen()) {
      x->DbFile::Open();
      if (DbError) break;
      opened.push_back(x.get());
    }
    uint8_t mark = kChangeMark;
    if (!x->WriteAt(25, &mark, 1)) break;
    marking.push_back(x.get());
  }
  // Every mark is committed before the table or any page changes.
  if (!DbError) CommitTogether(marking);
  bool ok = DbError == 0;
  for (DbFile* f : marking) static_cast<TbxIndex*>(f)->changing_ = ok;
  for (TbxIndex* x : opened) x->DbFile::Close();
  return ok;
}

// After a flush the file holds every page as the cache does, and reads are served where the
// file's mapping holds them: clean pages give up their buffers (the pinned root stays), and
// buffers beyond the first few go back to the system. The cache then holds what changes
// between two flushes, and a program that is only reading holds next to nothing.
void TbxIndex::ReleaseCleanPages() {
  std::vector<CachedPage*> clean;
  for (CachedPage* e = mru_; e; e = e->older)
    if (e->clean && !e->pinned && e->page != 0) clean.push_back(e);
  for (CachedPage* e : clean) Detach(e);
  if (elements_.size() > size_t(kFirstBuffers)) {
    std::vector<std::unique_ptr<CachedPage>> kept;
    spare_.clear();
    for (auto& e : elements_) {
      if (e->linked) {
        kept.push_back(std::move(e));
      } else if (spare_.size() < size_t(kFirstBuffers)) {
        spare_.push_back(e.get());
        kept.push_back(std::move(e));
      } else {
        std::free(e->data);  // (a merge may have swapped buffers: each has one owner still)
      }
    }
    elements_ = std::move(kept);
  }
  CheckCache();
}

// Runs of consecutive pages go out in one write each.
bool TbxIndex::WritePages(const std::vector<CachedPage*>& sorted) {
  std::vector<uint8_t> run;
  size_t i = 0;
  while (i < sorted.size()) {
    size_t j = i + 1;
    while (j < sorted.size() && sorted[j]->page == sorted[j - 1]->page + 1 && j - i < 256) ++j;
    if (j - i == 1) {
      if (!WritePage(sorted[i])) return false;
    } else {
      run.resize((j - i) * kPageSize);
      for (size_t k = i; k < j; ++k) std::memcpy(run.data() + (k - i) * kPageSize, sorted[k]->data, kPageSize);
      if (!WriteAt(uint64_t(sorted[i]->page) * kPageSize, run.data(), run.size())) return false;
      for (size_t k = i; k < j; ++k) SetClean(sorted[k], true);
    }
    i = j;
  }
  return true;
}

bool TbxIndex::MarkChanging(bool untilRebuild) {
  if (untilRebuild) stale_ = true;
  if (changing_ || damaged_) return true;
  if (!Ready()) return false;
  bool wasOpen = IsOpen();
  if (!wasOpen) {
    DbFile::Open();
    if (DbError) return false;
  }
  uint8_t mark = kChangeMark;
  if (WriteAt(25, &mark, 1)) DbFile::Flush();
  if (!wasOpen) DbFile::Close();
  changing_ = DbError == 0;
  return changing_;
}

void TbxIndex::Close() {
  if (!Ready()) return;
  if (!IsOpen()) {
    ReleaseCache();
    return;
  }
  Flush();
  if (DbError) return;
  DbFile::Close();
  ReleaseCache();
}

// ---- the cache -----------------------------------------------------------------------

void TbxIndex::Link(CachedPage* e) {
  e->older = mru_;
  e->newer = nullptr;
  if (mru_) mru_->newer = e;
  mru_ = e;
  if (!lru_) lru_ = e;
  e->linked = true;
}

void TbxIndex::Unlink(CachedPage* e) {
  if (e->newer) e->newer->older = e->older; else mru_ = e->older;
  if (e->older) e->older->newer = e->newer; else lru_ = e->newer;
  e->newer = e->older = nullptr;
  e->linked = false;
}

void TbxIndex::SetPinned(CachedPage* e, bool pinned) {
  assert(!pinned || (e->linked && e->page != 0));
  bool was = e->linked && e->clean && !e->pinned;
  e->pinned = pinned;
  bool now = e->linked && e->clean && !e->pinned;
  cleanUnpinned_ += int(now) - int(was);
}

void TbxIndex::SetClean(CachedPage* e, bool clean) {
  assert(clean || (e->linked && e->page != 0));  // only a page in use can be changed
  if (!clean) inserted_ = 0;  // any change may move the last inserted entry
  storedFor_ = 0;
  bool was = e->linked && e->clean && !e->pinned;
  e->clean = clean;
  bool now = e->linked && e->clean && !e->pinned;
  cleanUnpinned_ += int(now) - int(was);
}

// The element gives up its page and goes back to the spare ones.
void TbxIndex::Detach(CachedPage* e) {
  if (e->page != 0) {
    if (byPage_.Get(e->page) == e) byPage_.Erase(e->page);
  }
  if (e->linked) {
    if (e->clean && !e->pinned) --cleanUnpinned_;
    Unlink(e);
    --inUse_;
    spare_.push_back(e);
  }
  e->page = 0;
  e->clean = true;
  e->pinned = false;
  CheckCache();
}

// The recency list runs both ways and holds exactly the elements in use; each holds a
// distinct page that the page map finds it by (or none, for a moment, inside TakeBuffer's
// caller); the count of clean unpinned ones is right; spare ones are unlinked, clean and
// unpinned. Walks the whole cache: debug builds only.
void TbxIndex::CheckCache() const {
#ifndef NDEBUG
  int linked = 0, cleanUnpinned = 0;
  const CachedPage* newer = nullptr;
  for (const CachedPage* e = mru_; e; e = e->older) {
    assert(e->linked && e->newer == newer);
    assert(e->page == 0 || byPage_.Get(e->page) == e);
    if (e->clean && !e->pinned) ++cleanUnpinned;
    ++linked;
    newer = e;
  }
  assert(lru_ == newer);
  assert(linked == inUse_ && cleanUnpinned == cleanUnpinned_);
  for (const CachedPage* e : spare_) assert(!e->linked && !e->pinned && e->clean && e->page == 0);
  assert(size_t(inUse_) + spare_.size() == elements_.size());
#endif
}

void TbxIndex::UnpinAllButRoot() {
  for (CachedPage* e = mru_; e; e = e->older)
    if (e->page != RootPage() && e->pinned) SetPinned(e, false);
}

bool TbxIndex::WritePage(CachedPage* e) {
  if (!MarkChanging()) return false;
  if (!WriteAt(uint64_t(e->page) * kPageSize, e->data, kPageSize)) return false;
  SetClean(e, true);
  return true;
}

bool TbxIndex::ValidPage(uint32_t page, const uint8_t* data) const {
  int count = Count(data);
  if (count > kMaxEntries || (count == 0 && page != RootPage())) return false;
  bool leaf = Child(data, 0) == 0;
  uint32_t recs[kMaxEntries], children[kMaxEntries + 1];
  for (int i = 0; i <= count; ++i) {
    if (i > 0 && (KeyLength(data, i) > kStoredKey || Rec(data, i) == 0)) return false;
    uint32_t c = Child(data, i);
    if (leaf ? (i > 0 && c != 0) : !ValidChild(c)) return false;
    if (i > 0) recs[i - 1] = Rec(data, i);
    children[i] = c;
  }
  // Entries are found in their page by record number and pages in their parent by child
  // number: a number met twice would send Next and Prev round in a circle.
  auto unique = [](uint32_t* v, int n) {
    std::sort(v, v + n);
    return std::adjacent_find(v, v + n) == v + n;
  };
  return unique(recs, count) && (leaf || unique(children, count + 1));
}

void TbxIndex::MarkDamaged() { Damaged(); }

void TbxIndex::Damaged() {
  damaged_ = true;
  inserted_ = 0;
  storedFor_ = 0;
  Fail(dbeIndexDamaged, name_);
}

TbxIndex::CachedPage* TbxIndex::GetPage(uint32_t p) {
  if (CachedPage* e = LookUpPage(p)) return e;
  if (p == 0 || p > PageCount()) {
    Damaged();
    return nullptr;
  }
  return ReadPage(p);
}

// The cached element of page p, made the most recently used; nullptr when not cached.
TbxIndex::CachedPage* TbxIndex::LookUpPage(uint32_t p) {
  CachedPage* e = byPage_.Get(p);
  if (e && e != mru_) {
    Unlink(e);
    Link(e);
  }
  return e;
}

// An element to hold a page: a spare one, or a new one while the cache is below its size,
// else one of the least recently used clean ones; else the least recently used unpinned one
// written back first
// (or, every buffer pinned, a new one). It comes back holding no page, clean, unpinned and
// most recently used; nullptr (DbError set) when a write-back fails or memory runs out.
TbxIndex::CachedPage* TbxIndex::TakeBuffer() {
  CachedPage* e = nullptr;
  if (spare_.empty() && elements_.size() < size_t(kCacheBuffers)) AddElement();  // grows as used
  if (!spare_.empty()) {
    e = spare_.back();
    spare_.pop_back();
    ++inUse_;
  } else if (cleanUnpinned_ > 0) {
    // A few of the least recently used are looked at for a clean one; a cache full of
    // changed pages writes its oldest back instead of searching the whole list.
    int looks = 32;
    for (CachedPage* c = lru_; c && looks-- > 0; c = c->newer)
      if (c->clean && !c->pinned) {
        e = c;
        break;
      }
  }
  while (!e) {
    uint32_t limit = PageCount() + 1;
    CachedPage* victim = nullptr;
    for (CachedPage* c = lru_; c && !victim; c = c->newer)
      if (!c->pinned && c->page <= limit) victim = c;
    for (CachedPage* c = lru_; c && !victim; c = c->newer)
      if (!c->clean && c->page <= limit) victim = c;
    if (!victim) {
      // Every buffer is pinned: take one more rather than fail.
      if (!AddElement()) {
        Fail(dbeNoMemory, name_);
        return nullptr;
      }
      e = spare_.back();
      spare_.pop_back();
      ++inUse_;
      break;
    }
    if (!victim->clean && !victim->pinned) {
      // The oldest changed pages go back together with it, in page order, so that pages
      // made one after another (ascending keys) leave in a few large writes; they stay
      // cached, clean, for the next buffers wanted.
      std::vector<CachedPage*> batch;
      int looks = 4 * kWriteBatch;
      for (CachedPage* c = victim; c && looks-- > 0 && batch.size() < size_t(kWriteBatch); c = c->newer)
        if (!c->clean && !c->pinned && c->page <= limit) batch.push_back(c);
      std::sort(batch.begin(), batch.end(), [](const CachedPage* a, const CachedPage* b) { return a->page < b->page; });
      if (!MarkChanging() || !WritePages(batch)) return nullptr;
      if (batch.back()->page == limit) SetPageCount(limit);
    } else if (!victim->clean) {
      if (!WritePage(victim)) return nullptr;
      if (victim->page == limit) SetPageCount(limit);
    }
    if (!victim->pinned) e = victim;
  }
  // e now gives up what it held and becomes the most recently used element.
  if (e->linked) {
    if (e->clean && !e->pinned) --cleanUnpinned_;
    Unlink(e);
  }
  if (e->page != 0) {
    if (byPage_.Get(e->page) == e) byPage_.Erase(e->page);
  }
  e->page = 0;
  e->clean = true;
  e->pinned = false;
  Link(e);
  cleanUnpinned_ += 1;  // linked, clean, unpinned
  CheckCache();
  return e;
}

// Page p read from the file into a buffer and checked; a page that breaks the bounds makes
// the index damaged.
TbxIndex::CachedPage* TbxIndex::ReadPage(uint32_t p) {
  CachedPage* e = TakeBuffer();
  if (!e) return nullptr;
  if (!ReadAt(uint64_t(p) * kPageSize, e->data, kPageSize)) {
    Detach(e);
    return nullptr;
  }
  // A page is checked the first time it is read; read again after its buffer went to
  // another page it holds what this index wrote or found sound before.
  if (p >= checked_.size() || !checked_[p]) {
    if (!ValidPage(p, e->data)) {
      Detach(e);
      Damaged();
      return nullptr;
    }
    if (p >= checked_.size()) checked_.resize(std::max<size_t>(p + 1, checked_.size() * 2));
    checked_[p] = true;
  }
  e->page = p;
  byPage_.Set(p, e);
  return e;
}

// A new empty leaf, dirty: the head of the free list when there is one, else a page past
// the last.
TbxIndex::CachedPage* TbxIndex::NewPage() {
  CachedPage* e = TakeBuffer();
  if (!e) return nullptr;
  uint32_t fresh;
  uint32_t head = FreeListHead();
  if (head != 0) {
    uint8_t link[4];
    if (!ValidChild(head) || byPage_.Get(head)) {
      Detach(e);
      Damaged();
      return nullptr;
    }
    if (!ReadAt(uint64_t(head) * kPageSize, link, 4)) {
      Detach(e);
      return nullptr;
    }
    uint32_t next = Get32(link);
    if (next != 0 && !ValidChild(next)) {
      Detach(e);
      Damaged();
      return nullptr;
    }
    SetFreeListHead(next);
    fresh = head;
  } else {
    SetPageCount(PageCount() + 1);
    fresh = PageCount();
  }
  // All of it: the buffer's unused slots would otherwise carry whatever page it held before,
  // and the file's bytes would depend on the cache's history.
  std::memset(e->data, 0, kPageSize);
  e->page = fresh;
  SetClean(e, false);
  byPage_.Set(e->page, e);
  return e;
}

void TbxIndex::FreePage(uint32_t p) {
  // The whole page is written (link, then zeros), so that a freed last page never leaves
  // the file short of its page count.
  uint8_t link[kPageSize] = {};
  Put32(link, FreeListHead());
  if (!MarkChanging()) return;
  if (!WriteAt(uint64_t(p) * kPageSize, link, kPageSize)) return;
  SetFreeListHead(p);
  if (p < checked_.size()) checked_[p] = false;  // a free page is no tree page
  if (CachedPage* e = byPage_.Get(p)) Detach(e);
}

// One buffer in use, holding page 1 as an empty root, clean and pinned.
void TbxIndex::ResetToEmptyRoot(CachedPage* root) {
  std::vector<CachedPage*> others;
  for (CachedPage* e = mru_; e; e = e->older)
    if (e != root) others.push_back(e);
  for (CachedPage* e : others) Detach(e);
  byPage_.Erase(root->page);
  checked_.clear();
  root->page = 1;
  byPage_.Set(1, root);
  SetCount(root->data, 0);
  SetChild(root->data, 0, 0);
  SetClean(root, true);
  SetPinned(root, true);
  SetRootPage(1);
  SetFreeListHead(0);
  SetPageCount(1);
  CheckCache();
  assert(inUse_ == 1 && root->pinned);
  empty_ = true;
  current_ = 0;
  inserted_ = 0;
  path_[1] = 1;
  level_ = 1;
}

void TbxIndex::Zap() {
  hintLeaf_ = 0;
  if (!Ready()) return;
  if (!IsOpen() || !cacheBuilt_) return Fail(dbeNotOpen, name_);
  bool wasDamaged = damaged_;
  damaged_ = false;  // a damaged file is written again from here on
  uint8_t zero[kPageSize] = {};
  uint8_t header[64];
  std::memcpy(header, header_, 64);
  Put32(header + 11, 1);
  Put32(header + 15, 0);
  Put32(header + 19, 1);
  header[25] = kChangeMark;  // the flush below clears it
  if (!MarkChanging() || !WriteAt(kPageSize, zero, kPageSize) || !Truncate(2 * kPageSize) ||
      !WriteAt(0, header, 64)) {
    damaged_ = wasDamaged;
    return;
  }
  stale_ = false;
  CachedPage* root = byPage_.Get(RootPage()) ? byPage_.Get(RootPage()) : mru_;
  ResetToEmptyRoot(root);
  Flush();
}

// ---- keys ----------------------------------------------------------------------------

std::string TbxIndex::KeyOf(int32_t r) {
  if (!Ready()) return std::string();
  if (r == standInRecord_ && r != 0) return standInKey_;
  char type = static_cast<char>(header_[43]);
  // The blank record a search key is put into is read where it stands, in the buffer.
  if (r != 0 && r == data_->Current() && r == data_->Count() + 1 && KeyFieldNumber() <= data_->Fields()) {
    std::string_view text = data_->GetFieldView(KeyFieldNumber());
    if (DbError) return std::string();
    return type == 'N' ? NumericKey(text) : type == 'C' ? CharacterKey(text) : std::string(text);
  }
  std::string raw = data_->ReadField(r, KeyFieldNumber());
  if (DbError) return std::string();
  switch (type) {
    case 'N': return NumericKeyInPlace(std::move(raw));
    case 'C': return CharacterKeyInPlace(std::move(raw));
    default: return raw;
  }
}

FieldDescriptor TbxIndex::KeyField() {
  if (!Ready()) return {};
  return data_->GetFieldDescriptor(KeyFieldNumber());
}
