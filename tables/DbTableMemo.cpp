// DbTable: memo fields, the memo file and its compaction.
//
// MEMO FILE FORMAT (".DBT" beside the table; blocks of 512 bytes, block b at b x 512)
//
// Block 0, the header:
//   0    4  next free block, little-endian: the file size in blocks, rounded up, as
//           written by the table's Flush and Close (never read: new memos go to the end)
//   4  508  0x20 in a new file
// A new memo file is exactly this one block, next free block 1.
//
// A memo starts at the beginning of a block b >= 1, runs over as many consecutive blocks
// as it needs and ends with two 0x1A bytes, as dBASE III ends it (readers that stop at the
// first are unaffected); what follows them up to the end of the block has no meaning.
// Texts are stored byte for byte. The memo field of a record holds b right-aligned in 10
// characters; all blanks (or a number below 1) means no memo.
//
// The rewrite mark: a new text that fits the old memo's blocks goes there, but first to
// fresh blocks at the end of the file. Bytes 484..503 of block 0 then say "COPY", the fresh
// block f, the old memo's block b, the length n of the text with its end bytes and the
// file's length s before (each 4 bytes, little-endian) while the n bytes are copied from f
// to b; then they are zero again and the file is cut back to s. A memo file opened with the mark set was
// killed in the copy, which is done again, so that a record reads its old text or its new
// one and never a mix running on into another's. Readers of the format see filler there.
//
// Relocation record, written by PackMemo into blocks of the new memo file (block 0 holds
// the first one until the next Flush or Close rewrites its first 4 bytes):
//   0    4  block of the next relocation record, 0 = last
//   4  500  50 entry places of 10 bytes; only the first 8 are filled, the others zero:
//           record number (4), field number (2), new start block (4)
// 504    8  zero
// The relocation blocks stay behind as dead blocks.
//
// The pack mark: bytes 504..511 of block 0 hold "RELOCATE" from the moment the new memo
// file takes the old one's name until every record has learnt its new block and the table
// file is committed; then they are zero again. A memo file opened with the mark set is one
// whose pack a crash interrupted: its relocations are applied (again; applying them twice
// gives the same records) before the table is used, so that no record reads another's text.
//
// PackMemo's work file PACK.TMP lies beside the memo file, so that one rename on the same
// file system replaces the memo file; and the memo text channel is rewritten last, after the records
// learnt their new blocks, since a channel that fails must not leave them pointing at the
// old ones. A memo that runs to the end of the file without its end mark gives 100.
#include <cstdint>
#include <cstring>

#include "Bytes.h"
#include "tables/DbTable.h"

using namespace tables;

namespace {

constexpr int kBlock = 512;
constexpr int kRelocations = 8;
constexpr char kPackMark[8] = {'R', 'E', 'L', 'O', 'C', 'A', 'T', 'E'};
constexpr int kPackMarkAt = 504;
constexpr char kRewriteMark[4] = {'C', 'O', 'P', 'Y'};
constexpr int kRewriteMarkAt = 484;
constexpr int kRewriteMarkSize = 20;
constexpr uint8_t kEndOfMemo[2] = {0x1A, 0x1A};

// The block number of a memo field; false when the field holds no number.
bool BlockNumber(const std::string& text, int64_t& block) {
  std::string t = TrimBlanks(text);
  if (t.empty()) return false;
  size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
  if (i == t.size()) return false;
  for (size_t k = i; k < t.size(); ++k)
    if (t[k] < '0' || t[k] > '9') return false;
  if (t.size() - i > 10) return false;
  block = std::stoll(t);
  return block >= INT32_MIN && block <= INT32_MAX;
}

std::string BlockText(int64_t block) {
  std::string n = std::to_string(block);
  return std::string(n.size() < 10 ? 10 - n.size() : 0, ' ') + n;
}

void Pend(int code) {
  if (code) PendingIo = code;
}

}  // namespace

bool DbTable::IsMemoField(uint16_t n) {
  return memo_ && data_->MemoFlag() && data_->IsOpen() && n >= 1 && n <= data_->Fields() &&
         data_->Field(n).Type() == 'M';
}

std::string DbTable::ReadMemo(uint16_t n) {
  Pend(MemoText.Rewrite());
  std::string raw = data_->GetField(n);
  if (DbError) return std::string();
  int64_t block;
  if (!BlockNumber(raw, block) || block < 1) return raw;
  int64_t size = memo_->Size(false);
  if (size < 0) return std::string();
  int64_t pos = block * kBlock;
  for (;;) {
    int64_t left = size - pos;
    if (left <= 0) {
      // The memo runs to the end of the file without its end mark.
      Fail(dbeShortRead);
      return std::string();
    }
    size_t piece = static_cast<size_t>(std::min<int64_t>(kBlock, left));
    if (!memo_->ReadAt(static_cast<uint64_t>(pos), MemoBuffer, piece, false)) return std::string();
    auto* end = static_cast<uint8_t*>(std::memchr(MemoBuffer, 0x1A, piece));
    size_t pass = end ? static_cast<size_t>(end - MemoBuffer) + 1 : piece;
    Pend(MemoText.Write(pass));
    pos += static_cast<int64_t>(piece);
    if (end) return raw;
  }
}

void DbTable::WriteMemo(uint16_t n) {
  if (int e = MemoText.Reset()) return Pend(e);
  std::string raw = data_->GetField(n);
  if (DbError) return;
  int64_t size = memo_->Size(false);
  if (size < 0) return;
  int64_t start = 0;
  int64_t old;
  if (!raw.empty() && raw.back() != ' ' && BlockNumber(raw, old) && old >= 1) {
    // Count the old memo's blocks; the new text goes there when it fits.
    int64_t blocks = 0;
    for (int64_t pos = old * kBlock; pos < size; pos += kBlock) {
      size_t piece = static_cast<size_t>(std::min<int64_t>(kBlock, size - pos));
      if (!memo_->ReadAt(static_cast<uint64_t>(pos), MemoBuffer, piece, false)) return;
      ++blocks;
      if (std::memchr(MemoBuffer, 0x1A, piece)) break;
    }
    int64_t textSize = MemoText.Size();
    if (textSize < 0) return Pend(dbeShortRead);
    // The text and its two end bytes.
    // (The rewrite mark keeps the file's length in 32 bits.)
    if ((textSize + 1) / kBlock + 1 <= blocks && size <= int64_t(UINT32_MAX)) start = old;
  }
  bool inPlace = start != 0;
  int64_t before = size;
  if (size % kBlock) {
    std::memset(MemoBuffer, 0, kBlock);
    if (!memo_->WriteAt(static_cast<uint64_t>(size), MemoBuffer, kBlock - size % kBlock, false))
      return;
    size += kBlock - size % kBlock;
  }
  int64_t fresh = size / kBlock;
  if (int e = MemoText.Reset()) return Pend(e);
  int64_t pos = fresh * kBlock;
  for (;;) {
    size_t got = 0;
    if (int e = MemoText.Read(got)) return Pend(e);
    if (got == 0) break;
    if (!memo_->WriteAt(static_cast<uint64_t>(pos), MemoBuffer, got, false)) return;
    pos += static_cast<int64_t>(got);
    if (MemoText.AtEnd()) break;
  }
  if (!memo_->WriteAt(static_cast<uint64_t>(pos), kEndOfMemo, sizeof kEndOfMemo, false)) return;
  pos += sizeof kEndOfMemo;
  if (inPlace) {
    // Into the old blocks by way of the fresh ones and the rewrite mark.
    if (AutoFlush) memo_->Flush();
    uint8_t mark[kRewriteMarkSize];
    std::memcpy(mark, kRewriteMark, 4);
    Put32(mark + 4, static_cast<uint32_t>(fresh));
    Put32(mark + 8, static_cast<uint32_t>(start));
    Put32(mark + 12, static_cast<uint32_t>(pos - fresh * kBlock));
    Put32(mark + 16, static_cast<uint32_t>(before));
    if (DbError || !memo_->WriteAt(kRewriteMarkAt, mark, sizeof mark, false)) return;
    CopyRewrittenMemo(mark);
    return;
  }
  if (!MarkIndexes()) return;
  data_->WriteField(n, BlockText(fresh));
  if (!DbError && AutoFlush) memo_->Flush();
}

// The copy that the rewrite mark describes, then the mark's removal and the cut back to
// the length the file had.
void DbTable::CopyRewrittenMemo(const uint8_t* mark) {
  int64_t fresh = Get32(mark + 4), start = Get32(mark + 8), length = Get32(mark + 12);
  int64_t before = Get32(mark + 16);
  if (AutoFlush) memo_->Flush();
  for (int64_t done = 0; done < length && !DbError;) {
    size_t piece = static_cast<size_t>(std::min<int64_t>(kBlock, length - done));
    if (!memo_->ReadAt(static_cast<uint64_t>(fresh * kBlock + done), MemoBuffer, piece, false)) return;
    if (!memo_->WriteAt(static_cast<uint64_t>(start * kBlock + done), MemoBuffer, piece, false)) return;
    done += static_cast<int64_t>(piece);
  }
  if (DbError) return;
  if (AutoFlush) memo_->Flush();
  uint8_t zero[kRewriteMarkSize] = {};
  if (!memo_->WriteAt(kRewriteMarkAt, zero, sizeof zero, false)) return;
  memo_->Truncate(static_cast<uint64_t>(before));
}

// A rewrite that a kill interrupted in its copy is done again.
void DbTable::FinishMemoRewrite() {
  if (!Ready() || !memo_ || !memo_->IsOpen()) return;
  int64_t size = memo_->Size(false);
  if (size < kBlock) return;
  uint8_t mark[kRewriteMarkSize];
  if (!memo_->ReadAt(kRewriteMarkAt, mark, sizeof mark)) return;
  if (std::memcmp(mark, kRewriteMark, 4) != 0) return;
  int64_t fresh = Get32(mark + 4), start = Get32(mark + 8), length = Get32(mark + 12);
  int64_t before = Get32(mark + 16);
  // A mark whose fresh text is not all there (or that points nowhere) is not followed.
  if (fresh < 1 || start < 1 || start >= fresh || length < 2 || fresh * kBlock + length > size ||
      before < kBlock || before > fresh * kBlock || (start + (length + kBlock - 1) / kBlock) * kBlock > fresh * kBlock) {
    uint8_t zero[kRewriteMarkSize] = {};
    memo_->WriteAt(kRewriteMarkAt, zero, sizeof zero);
    return;
  }
  CopyRewrittenMemo(mark);
  if (!DbError) memo_->Flush();
}

void DbTable::WriteMemoHeader() {
  if (!memo_ || !memo_->IsOpen()) return;
  int64_t size = memo_->Size();
  if (size < 0) return;
  uint8_t next[4];
  Put32(next, static_cast<uint32_t>(size / kBlock + (size % kBlock ? 1 : 0)));
  memo_->WriteAt(0, next, 4);
}

namespace {

// The new memo file as PackMemo fills it: copied memos one after another from block 1,
// each starting on a block, and the relocation records in the blocks between them.
struct MemoPackWriter {
  DbFile& work;
  uint8_t relocation[kBlock] = {};
  int fill = 1;                  // the entry place of the next relocation
  int64_t relocationBlock = 0;   // where the relocation record being filled goes
  int64_t size = kBlock;         // bytes written so far

  explicit MemoPackWriter(DbFile& w) : work(w) {}

  bool Pad() {
    if (size % kBlock == 0) return true;
    uint8_t zero[kBlock] = {};
    size_t missing = static_cast<size_t>(kBlock - size % kBlock);
    if (!work.WriteAt(static_cast<uint64_t>(size), zero, missing)) return false;
    size += static_cast<int64_t>(missing);
    return true;
  }
  bool WriteRelocation(int64_t next) {
    Put32(relocation, static_cast<uint32_t>(next));
    if (relocationBlock == 0) std::memcpy(relocation + kPackMarkAt, kPackMark, sizeof kPackMark);
    return work.WriteAt(static_cast<uint64_t>(relocationBlock * kBlock), relocation, kBlock);
  }
  // Record r's field n starts at the next block: noted in the relocation record.
  bool StartMemo(int32_t r, uint16_t n) {
    if (!Pad()) return false;
    uint8_t* entry = relocation + 4 + (fill - 1) * 10;
    Put32(entry, static_cast<uint32_t>(r));
    Put16(entry + 4, n);
    Put32(entry + 6, static_cast<uint32_t>(size / kBlock));
    return true;
  }
  bool Append(const uint8_t* bytes, size_t n) {
    if (!work.WriteAt(static_cast<uint64_t>(size), bytes, n)) return false;
    size += static_cast<int64_t>(n);
    return true;
  }
  // After a memo: a full relocation record goes out, with a block kept for the next one.
  bool EndMemo() {
    if (fill < kRelocations) {
      ++fill;
      return true;
    }
    if (!Pad()) return false;
    uint8_t zero[kBlock] = {};
    int64_t next = size / kBlock;
    if (!Append(zero, kBlock) || !WriteRelocation(next)) return false;
    relocationBlock = next;
    std::memset(relocation, 0, kBlock);
    fill = 1;
    return true;
  }
  bool Finish() { return fill == 1 || WriteRelocation(0); }
};

}  // namespace

void DbTable::PackMemo() {
  if (!Ready()) return;
  if (!data_->IsOpen()) return Fail(dbeNotOpen, data_->FileName());
  if (!data_->MemoFlag() || !memo_) return;
  MemoText.Close();
  // The work file lies beside the memo file, so that it can replace it by rename.
  std::string workName = DirectoryOf(memo_->FileName()) + "PACK.TMP";
  std::unique_ptr<DbFile> work = DbFile::Make(workName);
  if (!work) return;
  int32_t current = data_->Current();
  if (!CopyMemos(*work) || !SwapMemoFile(*work)) {
    work->RemoveFromDisk();
    return;
  }
  work.reset();
  memo_->Open();
  if (!DbError) FinishMemoPack();
  if (current >= 1 && current <= data_->Count()) data_->GoTo(current);
  // The channel comes last: a channel that cannot be rewritten must not keep the records
  // from learning where their memos went.
  if (!Ready()) return;
  if (int e = MemoText.Rewrite()) Fail(static_cast<uint16_t>(e), MemoText.Name());
}

// Every record's memos, in record and field order, into the work file with the relocation
// records that say where each went; committed and closed, as is the memo file. False
// (DbError set) on any failure.
bool DbTable::CopyMemos(DbFile& work) {
  uint8_t block[kBlock] = {};
  if (!work.CreateOnDisk() || !work.WriteAt(0, block, kBlock)) {
    DbErrorFile = work.FileName();
    return false;
  }
  MemoPackWriter out(work);
  int64_t memoSize = memo_->Size(false);
  bool ok = memoSize >= 0;
  int32_t count = data_->Count();
  for (int32_t r = 1; r <= count && ok; ++r) {
    for (uint16_t n = 1; n <= data_->Fields() && ok; ++n) {
      if (data_->Field(n).Type() != 'M') continue;
      std::string text = data_->ReadField(r, n);
      if (DbError) {
        ok = false;
        break;
      }
      int64_t b;
      if (!BlockNumber(text, b) || b < 1) continue;
      if (!(ok = out.StartMemo(r, n))) break;
      for (int64_t pos = b * kBlock;; pos += kBlock) {
        if (pos >= memoSize) {
          // A memo without its end mark: the copy would run into the next one.
          Fail(dbeShortRead);
          ok = false;
          break;
        }
        size_t piece = static_cast<size_t>(std::min<int64_t>(kBlock, memoSize - pos));
        if (!memo_->ReadAt(static_cast<uint64_t>(pos), block, piece, false)) {
          ok = false;
          break;
        }
        // Up to the first end byte, then the two end bytes a memo ends with.
        auto* end = static_cast<uint8_t*>(std::memchr(block, 0x1A, piece));
        size_t take = end ? static_cast<size_t>(end - block) : piece;
        if (!(ok = out.Append(block, take))) break;
        if (end) {
          ok = out.Append(kEndOfMemo, sizeof kEndOfMemo);
          break;
        }
      }
      if (ok) ok = out.EndMemo();
    }
  }
  if (ok) ok = out.Finish();
  if (ok) {
    // On the disk before the rename: a crash must not leave the memo file's name on
    // blocks that were never written.
    work.Flush();
    work.Close();
    memo_->Close();
    ok = DbError == 0;
  }
  return ok;
}

// The work file takes the memo file's name. rename() replaces the old memo file in one
// step; from then on the pack mark in block 0 has the next open finish the relocation should
// this program die before it does.
bool DbTable::SwapMemoFile(DbFile& work) {
  work.RenameTo(memo_->FileName());
  if (DbError) {
    memo_->Open();
    return false;
  }
  SyncDirectoryOf(memo_->FileName());
  return true;
}

void DbTable::FinishMemoPack() {
  if (!Ready() || !memo_ || !memo_->IsOpen()) return;
  uint8_t relocation[kBlock];
  if (memo_->Size(false) < kBlock) return;
  if (!memo_->ReadAt(0, relocation, kBlock)) return;
  if (std::memcmp(relocation + kPackMarkAt, kPackMark, sizeof kPackMark) != 0) return;
  if (!MarkIndexes()) return;
  int32_t count = data_->Count();
  for (int64_t at = 0; !DbError;) {
    for (int k = 0; k < kRelocations && !DbError; ++k) {
      const uint8_t* entry = relocation + 4 + k * 10;
      int32_t r = static_cast<int32_t>(Get32(entry));
      uint16_t n = Get16(entry + 4);
      if (r == 0) continue;
      // An entry that names no memo field of a record is no relocation of this table's.
      if (r > count || n < 1 || n > data_->Fields() || data_->Field(n).Type() != 'M') continue;
      data_->GoTo(r);
      data_->WriteField(n, BlockText(Get32(entry + 6)));
    }
    int64_t next = Get32(relocation);
    if (next == 0 || next <= at) break;
    at = next;
    if (!memo_->ReadAt(static_cast<uint64_t>(at * kBlock), relocation, kBlock)) break;
  }
  if (DbError) return;
  // The records are committed before the mark goes.
  data_->Flush();
  if (DbError) return;
  uint8_t zero[sizeof kPackMark] = {};
  // Block 0 keeps the first relocation record until the table's next Flush or Close.
  if (!memo_->WriteAt(kPackMarkAt, zero, sizeof zero)) return;
  memo_->Flush();
}
