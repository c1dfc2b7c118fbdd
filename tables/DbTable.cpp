// DbTable: the table object. Memo handling is in DbTableMemo.cpp.
//
// Rules of the table object, and why:
// - Update looks for a changed record's entry under its old key with the index reading that
//   old key for the record (SetStandInKey): the record on disk already holds the new text,
//   and a key longer than 23 characters is compared by its full text.
// - A record that its index cannot find means a damaged index: 355.
// - AppendBlank leaves the new record's keys to its Update, which files them once with
//   their values; anything else that uses the indexes before files the blank keys first.
// - Pack writes its copy (".TMP") beside the table, commits it and replaces the table file
//   by one rename, so that no moment leaves neither file holding the records. A work file
//   a killed pack left behind is removed at the next Open; a pack refused before its rename
//   leaves the indexes as they were.
// - The destructor writes what the indexes and the memo header hold in memory even while an
//   error is pending, so that they stay consistent with the table file.
#include "tables/DbTable.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

using namespace tables;

namespace {

// Runs f with the error state cleared and puts the earlier error back afterwards (an
// error of f's own stays when there was none before).
template <typename F>
void WithErrorSetAside(F f) {
  uint16_t saved = DbError;
  std::string savedFile = DbErrorFile;
  DbError = 0;
  f();
  if (saved) {
    DbError = saved;
    DbErrorFile = savedFile;
  }
}

}  // namespace

std::string TrimBlanks(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  size_t start = 0;
  while (start < end && text[start] == ' ') ++start;
  return std::string(text.substr(start, end - start));
}

std::unique_ptr<DbTable> DbTable::Make(std::unique_ptr<DbfFile> data) {
  if (!Ready() || !data) return nullptr;
  return std::unique_ptr<DbTable>(new DbTable(std::move(data)));
}

DbTable::DbTable(std::unique_ptr<DbfFile> data)
    : data_(std::move(data)), recordOrder_(data_.get()) {}

DbTable::~DbTable() {
  // After an error the sticky state would keep Close from writing anything; what the
  // indexes and the memo header hold in memory is written all the same, so that the files
  // stay consistent with the table file (the first error is kept).
  WithErrorSetAside([this]() {
    int pending = PendingIo;
    PendingIo = 0;
    Close();
    if (pending) PendingIo = pending;
  });
}

// ---- structure and fields ------------------------------------------------------------

void DbTable::AddField(const std::string& name, char type, uint8_t length, uint8_t decimals) {
  if (!Ready()) return;
  data_->AddField(FieldDescriptor::Make(name, type, length, decimals));
}

namespace {

// A field name of up to 10 characters, upper-cased, as two numbers: its first 8 bytes, and
// its last 2 with the length. Names are looked up for every field a program reads or
// writes; two numbers compare at once.
struct PackedName {
  uint64_t head = 0, tail = 0;
  bool operator==(const PackedName& o) const { return head == o.head && tail == o.tail; }
};

PackedName PackName(const char* name, size_t length) {
  PackedName p;
  length = std::min<size_t>(length, 10);
  for (size_t i = 0; i < length; ++i) {
    char c = name[i];
    uint64_t u = static_cast<uint8_t>((c >= 'a' && c <= 'z') ? c - 32 : c);
    if (i < 8) p.head |= u << (8 * i); else p.tail |= u << (8 * (i - 8));
  }
  p.tail |= uint64_t(length) << 16;
  return p;
}

}  // namespace

uint16_t DbTable::FieldByName(const std::string& name) {
  if (packedNames_.size() != data_->Fields()) {
    packedNames_.clear();
    for (uint16_t n = 1; n <= data_->Fields(); ++n) {
      const auto& b = data_->Field(n).bytes;
      PackedName p = PackName(reinterpret_cast<const char*>(b.data() + 1), b[0]);
      packedNames_.push_back({p.head, p.tail});
    }
  }
  PackedName wanted = PackName(name.data(), name.size());
  for (size_t i = 0; i < packedNames_.size(); ++i)
    if (packedNames_[i].first == wanted.head && packedNames_[i].second == wanted.tail) return static_cast<uint16_t>(i + 1);
  Fail(dbeNoSuchField);
  return 0;
}

std::string DbTable::GetFieldByName(const std::string& name) {
  if (!Ready()) return std::string();
  uint16_t n = FieldByName(name);
  return n ? GetField(n) : std::string();
}

void DbTable::PutFieldByName(const std::string& name, std::string_view value) {
  if (!Ready()) return;
  uint16_t n = FieldByName(name);
  if (n) PutField(n, value);
}

void DbTable::Create() {
  if (!Ready()) return;
  data_->Create();
}

std::string DbTable::MemoFileName() {
  if (!Ready() || !memo_) return std::string();
  return memo_->FileName();
}

FieldDescriptor DbTable::KeyField() {
  if (!Ready()) return {};
  FileAppendedKeys();
  if (indexes_.empty()) {
    Fail(dbeNeedsIndex);
    return {};
  }
  return indexes_[0]->KeyField();
}

std::string DbTable::FileName() { return Ready() ? data_->FileName() : std::string(); }
FieldDescriptor DbTable::GetFieldDescriptor(uint16_t n) { return data_->GetFieldDescriptor(n); }
uint16_t DbTable::RecordLength() { return data_->RecordLength(); }
uint16_t DbTable::FieldCount() { return data_->FieldCount(); }
DbDate DbTable::LastUpdate() { return data_->LastUpdate(); }
uint16_t DbTable::HeaderLength() { return data_->HeaderLength(); }
int32_t DbTable::RecordCount() { return data_->RecordCount(); }
int32_t DbTable::RecNo() { return data_->RecNo(); }

// ---- orders and alignment ------------------------------------------------------------

DbOrder* DbTable::CurrentOrder() {
  if (!indexes_.empty()) return indexes_[0].get();
  return &recordOrder_;
}

bool DbTable::HasRecord() const {
  return data_->Current() >= 1 && data_->Current() <= data_->Count();
}

// Seeks the key and steps on until the index stands on record r. Reaching the end first
// means the index has no entry for r: it is damaged (355).
bool DbTable::Align(TbxIndex* index, int32_t r, const std::string& key) {
  if (!Ready()) return false;
  if (index->IsEmpty()) {
    index->MarkDamaged();
    return false;
  }
  index->Seek(key);
  int64_t steps = 0;
  int64_t limit = int64_t(data_->Count()) + 2;
  while (DbError == 0 && index->RecNo() != r) {
    index->Next();
    if (DbError) break;
    if (index->Eof() || ++steps > limit) {
      index->MarkDamaged();
      break;
    }
  }
  return DbError == 0;
}

// Align, without the search when the index has just filed r's entry and can stand on it.
bool DbTable::AlignOnInserted(TbxIndex* index, int32_t r, const std::string& key) {
  if (Ready() && index->StandOnInserted(r)) return true;
  return Align(index, r, key);
}

bool DbTable::AlignMaster(int32_t r) {
  TbxIndex* master = indexes_[0].get();
  std::string key = master->KeyOf(r);
  if (DbError) return false;
  return Align(master, r, key);
}

bool DbTable::MarkIndexes(bool untilRebuild) { return TbxIndex::MarkTogether(indexes_, untilRebuild); }

std::vector<int> DbTable::DamagedIndexes() const {
  std::vector<int> damaged;
  for (size_t i = 0; i < indexes_.size(); ++i)
    if (indexes_[i]->IsDamaged()) damaged.push_back(static_cast<int>(i + 1));
  return damaged;
}

void DbTable::RebuildIndex(int i) {
  if (!Ready()) return;
  FileAppendedKeys();
  if (!data_->IsOpen()) return Fail(dbeNotOpen, data_->FileName());
  if (i < 1 || i > IndexCount()) return Fail(dbeNeedsIndex);
  TbxIndex* x = indexes_[i - 1].get();
  uint16_t previous = SortBufferSize;
  SetSortBufferSize(65520);
  x->Open();
  x->Rebuild();
  SetSortBufferSize(previous);
  if (!DbError && i == 1 && HasRecord()) AlignMaster(data_->Current());
  found_ = false;
}

void DbTable::AddIndex(std::unique_ptr<TbxIndex> index) {
  if (DbError == dbeBadIndex || (index && index->DataFile() != data_.get())) {
    DbError = dbeIndexRefused;
    return;
  }
  if (!Ready()) return;
  FileAppendedKeys();
  if (!index) return Fail(dbeIndexRefused);
  if (indexes_.size() >= kMaxIndexes) return Fail(dbeTooManyIndexes, index->FileName());
  indexes_.insert(indexes_.begin(), std::move(index));
  if (data_->IsOpen()) {
    TbxIndex* x = indexes_[0].get();
    x->Open();
    x->Rebuild();
    if (!DbError && HasRecord()) AlignMaster(data_->Current());
    if (DbError) {
      indexes_.erase(indexes_.begin());
      return;
    }
  }
  found_ = false;
}

void DbTable::NextIndex() {
  if (!Ready() || indexes_.size() < 2) return;
  FileAppendedKeys();
  std::rotate(indexes_.begin(), indexes_.begin() + 1, indexes_.end());
  if (HasRecord() && !AlignMaster(data_->Current())) {
    std::rotate(indexes_.rbegin(), indexes_.rbegin() + 1, indexes_.rend());
    return;
  }
  found_ = false;
}

std::unique_ptr<TbxIndex> DbTable::DropIndex() {
  if (!Ready() || indexes_.empty()) return nullptr;
  FileAppendedKeys();
  indexes_[0]->Close();
  if (DbError) return nullptr;
  std::unique_ptr<TbxIndex> dropped = std::move(indexes_[0]);
  indexes_.erase(indexes_.begin());
  if (indexes_.empty()) {
    recordOrder_.SetCurrent(data_->Current());
  } else if (HasRecord() && !AlignMaster(data_->Current())) {
    indexes_.insert(indexes_.begin(), std::move(dropped));
    if (data_->IsOpen()) WithErrorSetAside([this]() { indexes_[0]->Open(); });
    return nullptr;
  }
  dropped->RemoveFromDisk();
  return dropped;
}

// ---- open, flush, close --------------------------------------------------------------

// A pack killed before its rename leaves its work file beside the table; the table and the
// memo file are still the old ones then (after the rename the work file is gone), so the
// work file holds nothing anyone needs.
void DbTable::RemovePackLeftovers() {
  ::unlink(ResolveOnDisk(DerivedFileName(data_->FileName(), ".TMP")).c_str());
  if (data_->MemoFlag())
    ::unlink(ResolveOnDisk(DirectoryOf(data_->FileName()) + "PACK.TMP").c_str());
}

void DbTable::Open() {
  if (!Ready() || data_->IsOpen()) return;
  RemovePackLeftovers();
  data_->Open();
  if (!DbError && data_->MemoFlag()) {
    if (!memo_) memo_ = DbFile::Make(DerivedFileName(data_->FileName(), ".DBT"));
    if (memo_) memo_->Open();
    if (!DbError) {
      if (int e = MemoText.Rewrite()) PendingIo = e;
    }
  }
  size_t opened = 0;
  while (!DbError && opened < indexes_.size()) {
    indexes_[opened]->Open();
    if (!DbError) ++opened;
  }
  if (!DbError && data_->MemoFlag() && memo_) FinishMemoPack();
  if (!DbError && data_->MemoFlag() && memo_) FinishMemoRewrite();
  if (DbError) {
    WithErrorSetAside([this, opened]() {
      data_->Close();
      if (memo_) memo_->Close();
      for (size_t i = opened; i-- > 0;) indexes_[i]->Close();
    });
  }
  recordOrder_.SetCurrent(0);
}

void DbTable::Flush() {
  if (!Ready() || !data_->IsOpen()) return;
  FileAppendedKeys();
  data_->Flush();
  if (data_->MemoFlag() && memo_) {
    WriteMemoHeader();
    memo_->Flush();
  }
  if (!DbError) TbxIndex::FlushTogether(indexes_);
}

void DbTable::Close() {
  if (!Ready() || !data_->IsOpen()) return;
  FileAppendedKeys();
  if (data_->MemoFlag() && memo_) {
    WriteMemoHeader();
    memo_->Close();
  }
  data_->Close();
  for (auto& x : indexes_) {
    if (DbError) break;
    x->Close();
  }
  recordOrder_.SetCurrent(0);
}

void DbTable::Reindex() {
  if (!Ready()) return;
  appended_ = 0;  // every key is made anew
  if (!data_->IsOpen()) return Fail(dbeNotOpen, data_->FileName());
  if (indexes_.empty()) return;
  uint16_t previous = SortBufferSize;
  SetSortBufferSize(65520);
  // What the caches hold of the old trees is dropped unwritten: every page is made anew.
  TbxIndex::RebuildTogether(indexes_);
  WithErrorSetAside([this]() {
    for (size_t i = indexes_.size(); i-- > 0;) indexes_[i]->Open();
  });
  SetSortBufferSize(previous);
}

// ---- records -------------------------------------------------------------------------

void DbTable::AppendBlank() {
  if (!Ready()) return;
  FileAppendedKeys();
  if (DbError) return;
  if (data_->IsOpen() && !MarkIndexes()) return;
  data_->AppendBlank();
  if (DbError) return;
  if (AutoFlush) data_->Flush();
  int32_t r = data_->Current();
  recordOrder_.SetCurrent(r);
  if (!indexes_.empty()) appended_ = r;
}

void DbTable::FileBlankKeys() {
  int32_t r = appended_;
  appended_ = 0;
  if (!Ready() || r < 1 || r > data_->Count()) return;
  for (size_t i = 0; i < indexes_.size() && !DbError; ++i) {
    std::string key = indexes_[i]->KeyOf(r);
    indexes_[i]->Insert(key, r);
    if (i == 0 && !DbError) AlignOnInserted(indexes_[0].get(), r, key);
  }
}

void DbTable::BlankRecord() {
  if (!Ready()) return;
  FileAppendedKeys();
  data_->BlankRecord();
}

void DbTable::GoTo(int32_t r) {
  if (!Ready()) return;
  FileAppendedKeys();
  int32_t previous = data_->Current();
  data_->GoTo(r);
  if (DbError) return;
  if (!indexes_.empty() && indexes_[0]->RecNo() != r && !AlignMaster(r)) {
    if (previous >= 1 && previous <= data_->Count())
      WithErrorSetAside([this, previous]() { data_->GoTo(previous); });
    return;
  }
  found_ = false;
  recordOrder_.SetCurrent(r);
  recordOrder_.SetEnds(false, false);
}

bool DbTable::IsHidden() { return IsDeleted(); }

bool DbTable::ToggleHideDeleted() {
  if (!Ready()) return false;
  hideDeleted_ = !hideDeleted_;
  return hideDeleted_;
}

void DbTable::SeekWith(bool last) {
  if (!Ready()) return;
  FileAppendedKeys();
  if (indexes_.empty()) return Fail(dbeNeedsIndex);
  TbxIndex* master = indexes_[0].get();
  std::string key = master->KeyOf(data_->Current());
  if (DbError) return;
  if (last) master->SeekLast(key); else master->Seek(key);
  if (DbError) return;
  data_->GoTo(master->RecNo());
  if (DbError) return;
  bool skipped = hideDeleted_ && IsHidden();
  if (skipped) Skip(last ? -1 : 1);
  if (DbError) return;
  // The entry the search ended on carries the record's key: mostly that tells.
  bool equal = false;
  if (!skipped && master->CurrentKeyEquals(key, equal)) {
    found_ = equal;
    return;
  }
  std::string now = master->KeyOf(data_->Current());
  found_ = !DbError && now == key;
}

void DbTable::Seek() { SeekWith(false); }
void DbTable::SeekLast() { SeekWith(true); }

void DbTable::First() { ToEnd(true); }
void DbTable::Last() { ToEnd(false); }

void DbTable::ToEnd(bool first) {
  if (!Ready()) return;
  FileAppendedKeys();
  DbOrder* o = CurrentOrder();
  if (first) o->First(); else o->Last();
  if (DbError) return;
  data_->GoTo(o->RecNo());
  if (DbError) return;
  if (hideDeleted_ && IsHidden()) Skip(first ? 1 : -1);
  found_ = false;
}

void DbTable::Skip(int32_t n) {
  if (!Ready()) return;
  FileAppendedKeys();
  DbOrder* o = CurrentOrder();
  int32_t last = data_->Current();
  // Step by step towards the order's end; hidden records do not count as steps.
  while (n != 0 && !DbError && !(n < 0 ? o->Bof() : o->Eof())) {
    if (n < 0) o->Prev(); else o->Next();
    if (DbError) break;
    if (hideDeleted_) {
      data_->GoTo(o->RecNo());
      if (DbError) break;
      if (IsHidden()) continue;
    }
    last = o->RecNo();
    n += n < 0 ? 1 : -1;
  }
  if (DbError) return;
  if (n != 0) {
    GoTo(last);
    if (DbError) return;
    o->SetEnds(n < 0, n > 0);
  } else {
    data_->GoTo(last);
    if (DbError) return;
  }
  if (hideDeleted_ && IsHidden()) {
    for (;;) {
      if (n < 0) o->Next(); else o->Prev();
      if (DbError || (n < 0 ? o->Eof() : o->Bof())) break;
      data_->GoTo(o->RecNo());
      if (DbError || !IsHidden()) break;
    }
  }
  found_ = false;
}

bool DbTable::Found() {
  if (!Ready()) return false;
  FileAppendedKeys();
  if (indexes_.empty()) {
    Fail(dbeNeedsIndex);
    return false;
  }
  return found_;
}

bool DbTable::Bof() {
  FileAppendedKeys();
  return Ready() && CurrentOrder()->Bof();
}
bool DbTable::Eof() {
  FileAppendedKeys();
  return Ready() && CurrentOrder()->Eof();
}
void DbTable::Delete() { data_->Delete(); }
void DbTable::Recall() { data_->Recall(); }
bool DbTable::IsDeleted() { return data_->IsDeleted(); }
bool DbTable::IsModified() { return data_->IsModified(); }

std::string DbTable::GetField(uint16_t n) {
  if (!Ready()) return std::string();
  if (IsMemoField(n)) return ReadMemo(n);
  return data_->GetField(n);
}

std::string_view DbTable::GetFieldView(uint16_t n) {
  if (!Ready()) return {};
  if (IsMemoField(n)) {
    memoView_ = ReadMemo(n);
    return memoView_;
  }
  return data_->GetFieldView(n);
}

void DbTable::PutField(uint16_t n, std::string_view value) {
  if (!Ready()) return;
  if (IsMemoField(n)) return WriteMemo(n);
  data_->PutField(n, value);
}

void DbTable::Update() {
  if (!Ready() || !data_->IsModified()) return;
  int32_t r = data_->Current();
  if (appended_ && appended_ != r) FileAppendedKeys();
  if (appended_ == r) {
    // Its first keys: filed once, with their values.
    if (!MarkIndexes()) return;
    data_->WriteRecord();
    if (DbError) return;
    if (AutoFlush) data_->Flush();
    appended_ = 0;
    for (size_t i = indexes_.size(); i-- > 0 && !DbError;) {
      TbxIndex* x = indexes_[i].get();
      std::string key = x->KeyOf(r);
      if (DbError) break;
      x->Insert(key, r);
      if (i == 0 && !DbError) AlignOnInserted(x, r, key);
    }
    return;
  }
  std::vector<std::string> oldKeys;
  for (auto& x : indexes_) {
    oldKeys.push_back(x->KeyOf(r));
    if (DbError) return;
  }
  if (!MarkIndexes()) return;
  data_->WriteRecord();
  if (DbError) return;
  if (AutoFlush) data_->Flush();
  for (size_t i = indexes_.size(); i-- > 0 && !DbError;) {
    TbxIndex* x = indexes_[i].get();
    std::string key = x->KeyOf(r);
    if (DbError || key == oldKeys[i]) continue;
    // The record on disk already holds its new text, but its entry was filed under the old
    // key; comparisons that read the record's full key must see the old one, or a key
    // longer than 23 characters would not be found again.
    x->SetStandInKey(r, oldKeys[i]);
    // Right after AppendBlank the index still knows where it filed the blank key.
    bool aligned = AlignOnInserted(x, r, oldKeys[i]);
    if (aligned) x->DeleteCurrent();
    x->ClearStandInKey();
    if (!aligned) break;
    x->Insert(key, r);
    if (i == 0 && !DbError) AlignOnInserted(x, r, key);
  }
}

void DbTable::Zap() {
  if (!Ready()) return;
  appended_ = 0;  // every key is made anew
  if (data_->IsOpen() && !MarkIndexes()) return;
  data_->Zap();
  for (auto& x : indexes_) {
    if (DbError) break;
    x->Zap();
  }
  recordOrder_.SetCurrent(0);
  found_ = false;
}

// ---- packing -------------------------------------------------------------------------

void DbTable::Pack() {
  if (!Ready()) return;
  FileAppendedKeys();
  if (!data_->IsOpen()) return Fail(dbeNotOpen, data_->FileName());
  if (data_->Count() == 0) return;
  if (data_->MemoFlag() && memo_) memo_->Close();
  for (auto& x : indexes_) x->Close();
  if (DbError) return;
  // The indexes describe the old table file until the rebuild at the end.
  if (!MarkIndexes(true)) return;
  // The copy lies beside the table, so that it replaces the table file by an atomic
  // rename: there is no moment at which neither file holds the records.
  std::unique_ptr<DbfFile> copy = DbfFile::Define(DerivedFileName(data_->FileName(), ".TMP"));
  if (copy) {
    for (uint16_t n = 1; n <= data_->Fields() && !DbError; ++n) copy->AddField(data_->Field(n));
    copy->KeepReservedOf(*data_);
    copy->CreateTableOnly();
    copy->Open();
    int32_t count = data_->Count();
    for (int32_t r = 1; r <= count && !DbError; ++r) {
      data_->GoTo(r);
      if (DbError || data_->IsDeleted()) continue;
      copy->AppendBlank();
      for (uint16_t n = 1; n <= data_->Fields() && !DbError; ++n) copy->PutField(n, data_->GetField(n));
      copy->WriteRecord();
    }
  }
  // The copy reaches the disk before its rename, so that a crash after the rename cannot
  // leave the table's name on a file whose records were never written.
  if (copy && !DbError) copy->Flush();
  data_->Close();
  uint16_t remembered = DbError;
  std::string rememberedFile = DbErrorFile;
  DbError = 0;
  if (copy) copy->Close();
  if (!DbError && remembered == 0 && copy) {
    copy->RenameTo(data_->FileName());
    if (!DbError) {
      SyncDirectoryOf(data_->FileName());
      data_->TakeOver(*copy);
    }
  }
  if (DbError && remembered == 0) {
    remembered = DbError;
    rememberedFile = DbErrorFile;
  }
  DbError = 0;
  if (remembered && copy) copy->RemoveFromDisk();
  copy.reset();
  // Refused before the rename: the table file is the old one, and its indexes still
  // describe it.
  if (remembered)
    for (auto& x : indexes_) x->KeepAfterRefusedPack();
  data_->Open();
  if (data_->MemoFlag() && memo_) memo_->Open();
  for (auto& x : indexes_) x->Open();
  if (remembered) {
    DbError = remembered;
    DbErrorFile = rememberedFile;
  }
  Reindex();
  if (!DbError && data_->Count() > 0) GoTo(1);
}
