// TbxIndex: a B-tree index file over one field of a table.
// The file format is described at the top of TbxIndex.cpp; the tree operations are in
// TbxIndexTree.cpp.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tables/DbOrder.h"

class DbfFile;
namespace tables::tbx {
struct ProbeKey;
class BulkKeys;
}

class TbxIndex : public DbOrder {
 public:
  // A new, empty index file over the named field (".TBX" added when the name has none).
  static std::unique_ptr<TbxIndex> Create(const std::string& name, const std::string& keyField,
                                          DbfFile* data);
  // An existing index file; nullptr with 352 when it is missing or not an index file.
  static std::unique_ptr<TbxIndex> OpenExisting(const std::string& name, DbfFile* data);

  void Open() override;
  void Flush() override;
  void Close() override;
  ~TbxIndex() override;
  std::string KeyOf(int32_t r) override;
  FieldDescriptor KeyField() override;
  void Rebuild() override;
  void Seek(std::string_view key) override;
  void SeekLast(std::string_view key) override;
  void First() override;
  void Last() override;
  void Prev() override;
  void Next() override;
  int32_t RecNo() override;
  void Insert(std::string_view key, int32_t r) override;
  void DeleteCurrent() override;
  void Zap() override;
  bool Bof() override;
  bool Eof() override;

  // Views for the engine, tests and tools; none of them touches the file.
  uint16_t KeyFieldNumber() const { return static_cast<uint16_t>(header_[23] | header_[24] << 8); }
  uint32_t RootPage() const { return HeaderWord(11); }
  uint32_t FreeListHead() const { return HeaderWord(15); }
  uint32_t PageCount() const { return HeaderWord(19); }
  bool IsEmpty() const { return empty_; }
  // The key text the file stores for the entry the index stands on (at most 23
  // characters): what a check compares with the key its record gives now. Empty, with
  // DbError set, when there is no entry.
  std::string CurrentStoredKey();
  int BuffersAllocated() const { return static_cast<int>(elements_.size()); }
  int BuffersInUse() const { return inUse_; }
  // True once a check found the file inconsistent (355), at opening or in use; it is then
  // neither used nor written again until a rebuild or zap rewrites it.
  bool IsDamaged() const { return damaged_; }
  // Reports the index as damaged (355), as the table does when a record has no entry.
  void MarkDamaged();
  // Before a change to the table (or to this file) after a flush: commits the change mark
  // of the file's header, once until the flush that clears it; the file need not be open.
  // untilRebuild: the table was replaced (a pack) and only a rebuild or zap clears the mark.
  // False (DbError set) when the mark cannot be written.
  bool MarkChanging(bool untilRebuild = false);
  // MarkChanging for several indexes of one table, their marks committed together.
  static bool MarkTogether(const std::vector<std::unique_ptr<TbxIndex>>& indexes, bool untilRebuild = false);
  // Flush for several indexes: every file's pages written, all committed together, then
  // each header clears its mark.
  static void FlushTogether(const std::vector<std::unique_ptr<TbxIndex>>& indexes);
  // Rebuild for several indexes of one table (opened where closed; left open): every
  // change mark committed together before any tree page is written, every tree committed
  // together before any header clears its mark. Two commits in all, not two a file.
  static void RebuildTogether(const std::vector<std::unique_ptr<TbxIndex>>& indexes);
  // A pack that was refused before it replaced the table: the file describes the table
  // again, and the next flush clears the mark.
  void KeepAfterRefusedPack() { stale_ = false; }

  // Page buffers: allocated at Open, and as pages are needed up to the cache's size.
  static constexpr int kFirstBuffers = 16;
  static constexpr int kCacheBuffers = 2048;
  // Changed pages written back together when the cache needs room.
  static constexpr int kWriteBatch = 128;
  // While set, KeyOf(r) answers this text for record r instead of reading the record: the
  // table's Update finds a changed record's entry under the key it was filed with.
  void SetStandInKey(int32_t r, const std::string& key) {
    standInRecord_ = r;
    standInKey_ = key;
  }
  void ClearStandInKey() { standInRecord_ = 0; }
  // When nothing has changed the tree since Insert (key, r) filed r's entry, stands on that
  // entry as Seek (key) followed by Next until r would, without the search, and answers true;
  // false (nothing changed) otherwise. Spares the table a search for an entry it has just made.
  bool StandOnInserted(int32_t r);
  // Whether the current entry's key equals the key, told from its stored key alone: true
  // with the answer in equal when that is enough (the key is shorter than a stored key, or
  // the two differ in their first 23 characters), false when only the record can tell.
  bool CurrentKeyEquals(std::string_view key, bool& equal);

 protected:
  // For subclasses (a host that shows rebuild progress): construct, then make or open the
  // file with one of these; false (DbError set) when that fails.
  TbxIndex() = default;
  bool CreateFile(const std::string& name, const std::string& keyField, DbfFile* data);
  bool OpenExistingFile(const std::string& name, DbfFile* data);

 private:
  struct CachedPage {
    uint32_t page = 0;  // 0: holds no page
    uint8_t* data = nullptr;
    bool clean = true;
    bool pinned = false;
    bool linked = false;
    CachedPage* newer = nullptr;
    CachedPage* older = nullptr;
  };
  struct Position {
    int32_t current;
    uint32_t path[9];
    int level;
    int slot;
    bool bof, eof;
  };

  bool Prepare(const std::string& name, DbfFile* data);
  bool WriteChanges();  // Flush in two halves, around the commit
  void FinishFlush();
  bool BeginRebuild();  // Rebuild's steps: the checks, then (its mark committed) the tree
  bool BuildTree(tables::tbx::BulkKeys* keys = nullptr);  // keys: collected for it, or its own

  // Storage layer.
  // Page p through the cache (read and checked on a miss); nullptr with DbError set.
  CachedPage* GetPage(uint32_t p);
  // Page p's bytes for reading: its buffer when cached, else the file's mapping in place
  // (checked against the bounds when first met), else read into the cache. nullptr with
  // DbError set. Mapped bytes are read under InPlace only.
  const uint8_t* PageToRead(uint32_t p);
  // Runs work on this index with mapped pages readable in place; a file cut behind the
  // mapping stops it, restores the position and makes the index damaged. False then.
  template <typename Work>
  bool InPlace(Work&& work);
  CachedPage* NewPage();  // a fresh empty leaf, dirty
  CachedPage* LookUpPage(uint32_t p);
  CachedPage* TakeBuffer();
  CachedPage* ReadPage(uint32_t p);
  // Debug builds: the cache's bookkeeping holds together (no-op with NDEBUG).
  void CheckCache() const;
  void FreePage(uint32_t p);
  bool BuildCache();
  void ReleaseCache();
  void ReleaseCleanPages();  // after a flush
  void ResetToEmptyRoot(CachedPage* root);
  CachedPage* AddElement();
  void Link(CachedPage* e);
  void Unlink(CachedPage* e);
  void SetPinned(CachedPage* e, bool pinned);
  void SetClean(CachedPage* e, bool clean);
  void Detach(CachedPage* e);
  void UnpinAllButRoot();
  bool WritePage(CachedPage* e);
  bool WritePages(const std::vector<CachedPage*>& sorted);
  bool ValidPage(uint32_t page, const uint8_t* data) const;
  bool ValidChild(uint32_t child) const { return child >= 1 && child <= PageCount() && child != RootPage(); }
  uint32_t HeaderWord(int at) const {  // little-endian, as the file holds it
    return header_[at] | header_[at + 1] << 8 | header_[at + 2] << 16 | static_cast<uint32_t>(header_[at + 3]) << 24;
  }
  void Damaged();
  void SetRootPage(uint32_t p);
  void SetFreeListHead(uint32_t p);
  void SetPageCount(uint32_t n);

  // Tree layer.
  bool Usable(bool evenDamaged = false);  // open; and not damaged unless evenDamaged
  Position Save() const;
  void Restore(const Position& p);
  int CompareEntry(const uint8_t* page, int i, std::string_view key);
  bool Descend(bool leftmost);
  void Search(std::string_view key, bool last);  // Seek, SeekLast
  void SearchInPlace(std::string_view key, bool last);
  int EntriesBefore(const uint8_t* page, int count, const tables::tbx::ProbeKey& probe, std::string_view key,
                    bool last);
  void ToEnd(bool first);                        // First, Last
  void Step(bool forward);                       // Next, Prev
  void StepInPlace(bool forward);
  int CurrentSlot(const uint8_t* page) const;    // the current entry's position, 0 if absent
  void PrefetchRecordAt(const uint8_t* page, int i) const;
  bool InsertPositionInHintLeaf(std::string_view key, int& pos);

  uint8_t header_[64] = {};
  uint8_t diskHeader_[64] = {};  // the header as the file holds it
  bool changing_ = false;        // the change mark is set on disk
  bool stale_ = false;           // the mark stays until a rebuild or zap
  bool rebuildWasDamaged_ = false;
  // During a rebuild: the leaf that took the last key, and its path (0: none).
  uint32_t hintLeaf_ = 0;
  uint32_t hintPath_[9] = {};
  int hintLevel_ = 1;
  int32_t current_ = 0;
  uint32_t path_[9] = {};
  int level_ = 1;
  // Where the current entry most likely stands in its page (0: not known). Only a hint:
  // it is taken when that slot holds the current record, else the page is searched.
  int slot_ = 0;
  // The stored key of the entry a search ended on, for CurrentKeyEquals; for record
  // storedFor_ (0: none), forgotten at any change to a page.
  int32_t storedFor_ = 0;
  uint8_t storedKey_[24] = {};

  std::vector<std::unique_ptr<CachedPage>> elements_;
  std::vector<CachedPage*> spare_;  // allocated, holding no page
  // The cached element of each page, indexed by page number (a hash look-up per page
  // reached cost more than the rest of a descent).
  struct PageMap {
    std::vector<CachedPage*> slots;
    CachedPage* Get(uint32_t p) const { return p < slots.size() ? slots[p] : nullptr; }
    void Set(uint32_t p, CachedPage* e) {
      if (p >= slots.size()) slots.resize(std::max<size_t>(p + 1, slots.size() * 2), nullptr);
      slots[p] = e;
    }
    void Erase(uint32_t p) {
      if (p < slots.size()) slots[p] = nullptr;
    }
    void Clear() { slots.clear(); }
  };
  PageMap byPage_;
  std::vector<bool> checked_;  // pages read and found sound since Open
  CachedPage* mru_ = nullptr;
  CachedPage* lru_ = nullptr;
  int inUse_ = 0;
  int cleanUnpinned_ = 0;
  bool cacheBuilt_ = false;
  bool damaged_ = false;
  int32_t standInRecord_ = 0;
  std::string standInKey_;
  // Where the last Insert put its entry while no page has changed since (record 0: unknown).
  int32_t inserted_ = 0;
  uint32_t insertedPath_[9] = {};
  int insertedLevel_ = 1;
};
