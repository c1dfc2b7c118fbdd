// DbTable: a table as application code uses it. Owns the table file, its memo file and up
// to twelve indexes, keeps every index in step with every record change, and navigates in
// the order of the master index (index 1), or by record number when there is no index.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tables/DbError.h"
#include "tables/DbFile.h"
#include "tables/DbfFile.h"
#include "tables/FieldDescriptor.h"
#include "tables/IndexKeys.h"
#include "tables/MemoText.h"
#include "tables/RecordNumberOrder.h"
#include "tables/SortBuffer.h"
#include "tables/TbxIndex.h"

// Removes trailing, then leading blanks.
std::string TrimBlanks(std::string_view text);

class DbTable {
 public:
  static constexpr int kMaxIndexes = 12;

  // Takes the table file made by DbfFile::Define or DbfFile::Load; nullptr when DbError is
  // set or no table file is given.
  static std::unique_ptr<DbTable> Make(std::unique_ptr<DbfFile> data);

  void AddField(const std::string& name, char type, uint8_t length, uint8_t decimals);
  std::string GetFieldByName(const std::string& name);
  void PutFieldByName(const std::string& name, std::string_view value);

  // The owned objects, for index construction and inspection.
  DbfFile* DataFile() const { return data_.get(); }
  int IndexCount() const { return static_cast<int>(indexes_.size()); }
  TbxIndex* Index(int i) {  // 1 = master
    FileAppendedKeys();
    return indexes_[i - 1].get();
  }
  bool HideDeleted() const { return hideDeleted_; }

  // Repairing indexes. An index file that a crash or a full disk left inconsistent opens
  // as damaged: the table opens with it, but every use of it gives 355. DamagedIndexes
  // lists the positions (1 = master) of the indexes found damaged so far, at opening or in
  // use; RebuildIndex(i) builds index i anew from the table's records (the table open),
  // after which it is sound again and, as master, stands on the current record.
  std::vector<int> DamagedIndexes() const;
  void RebuildIndex(int i);

  // The operations, in their fixed slot order.
  virtual void Create();
  // Attaches the index as master; on failure the index is closed and discarded.
  virtual void AddIndex(std::unique_ptr<TbxIndex> index);
  virtual void NextIndex();
  // Detaches the master and deletes its file; the object goes back to the caller.
  virtual std::unique_ptr<TbxIndex> DropIndex();
  virtual std::string MemoFileName();
  virtual FieldDescriptor KeyField();
  virtual std::string FileName();
  virtual FieldDescriptor GetFieldDescriptor(uint16_t n);
  virtual uint16_t RecordLength();
  virtual uint16_t FieldCount();
  virtual DbDate LastUpdate();
  virtual uint16_t HeaderLength();
  virtual int32_t RecordCount();
  virtual int32_t RecNo();
  virtual void Open();
  virtual void Reindex();
  virtual void Flush();
  virtual void AppendBlank();
  virtual void BlankRecord();
  virtual void GoTo(int32_t r);
  virtual bool IsHidden();
  virtual bool ToggleHideDeleted();
  virtual void Seek();
  virtual void SeekLast();
  virtual void First();
  virtual void Last();
  virtual void Skip(int32_t n);
  virtual bool Found();
  virtual bool Bof();
  virtual bool Eof();
  virtual void Delete();
  virtual void Recall();
  virtual bool IsDeleted();
  virtual std::string GetField(uint16_t n);
  // GetField without the copy, for reading many fields: valid until the record buffer
  // changes (a move, a put) or, for a memo field, until the next memo is read this way.
  std::string_view GetFieldView(uint16_t n);
  virtual void PutField(uint16_t n, std::string_view value);
  virtual bool IsModified();
  virtual void Update();
  virtual void Pack();
  virtual void PackMemo();
  virtual void Zap();
  virtual void Close();
  virtual ~DbTable();

 protected:
  explicit DbTable(std::unique_ptr<DbfFile> data);

 private:
  DbOrder* CurrentOrder();
  bool HasRecord() const;
  bool Align(TbxIndex* index, int32_t r, const std::string& key);
  bool AlignOnInserted(TbxIndex* index, int32_t r, const std::string& key);
  bool AlignMaster(int32_t r);
  // Commits every index's change mark before the table's records change.
  bool MarkIndexes(bool untilRebuild = false);
  // Completes a memo pack that a crash interrupted after the new memo file took the old
  // one's place, from the relocation records it carries.
  void FinishMemoPack();
  void RemovePackLeftovers();
  // AppendBlank leaves the new record's keys to the Update that gives them their values,
  // rather than filing blank keys that Update would take out again. Any other use of the
  // indexes first files what is still pending, the blank keys, as AppendBlank would have.
  void FileAppendedKeys() {
    if (appended_) FileBlankKeys();
  }
  void FileBlankKeys();
  void CopyRewrittenMemo(const uint8_t* mark);
  // Completes an in-place memo rewrite that a kill interrupted in its copy.
  void FinishMemoRewrite();
  bool CopyMemos(DbFile& work);    // PackMemo's steps: copy,
  bool SwapMemoFile(DbFile& work); // swap, then FinishMemoPack relocates
  uint16_t FieldByName(const std::string& name);
  bool IsMemoField(uint16_t n);
  std::string ReadMemo(uint16_t n);
  void WriteMemo(uint16_t n);
  void WriteMemoHeader();
  void SeekWith(bool last);
  void ToEnd(bool first);  // First, Last

  std::unique_ptr<DbfFile> data_;
  std::vector<std::unique_ptr<TbxIndex>> indexes_;
  RecordNumberOrder recordOrder_;
  std::unique_ptr<DbFile> memo_;
  bool found_ = false;
  bool hideDeleted_ = false;
  std::string memoView_;  // the memo text GetFieldView last gave
  int32_t appended_ = 0;  // the record whose keys are not filed yet (0: none)
  std::vector<std::pair<uint64_t, uint64_t>> packedNames_;  // FieldByName's view of the names
};
