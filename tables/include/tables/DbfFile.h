// DbfFile: a dBASE III table file, its structure and one record buffer.
// The file format is described at the top of DbfFile.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tables/DbFile.h"
#include "tables/FieldDescriptor.h"

struct DbDate {
  uint8_t year = 0;  // two digits, 0..99
  uint8_t month = 0;
  uint8_t day = 0;
};

class DbfFile : public DbFile {
 public:
  // A new table in memory (".DBF" added when the name has no extension); nullptr on error.
  static std::unique_ptr<DbfFile> Define(const std::string& name);
  // The structure of an existing table file; nullptr (DbError set) when it is refused.
  static std::unique_ptr<DbfFile> Load(const std::string& name);

  void Open() override;
  void Flush() override;
  void Close() override;
  ~DbfFile() override;
  virtual void AddField(const FieldDescriptor& descriptor);
  virtual void Create();
  virtual FieldDescriptor GetFieldDescriptor(uint16_t n);
  virtual bool HasMemo();
  virtual uint16_t RecordLength();
  virtual uint16_t FieldCount();
  virtual DbDate LastUpdate();
  virtual uint16_t HeaderLength();
  virtual int32_t RecordCount();
  virtual int32_t RecNo();
  virtual void AppendBlank();
  virtual void BlankRecord();
  virtual void GoTo(int32_t r);
  virtual void Delete();
  virtual void Recall();
  virtual bool IsDeleted();
  virtual std::string GetField(uint16_t n);
  // GetField without the copy: the field's bytes in the record buffer, valid until the next
  // change of the buffer (a move, a blank record, a put).
  std::string_view GetFieldView(uint16_t n);
  virtual void PutField(uint16_t n, std::string_view value);
  virtual bool IsModified();
  virtual void WriteRecord();
  virtual void Zap();
  virtual std::string ReadField(int32_t r, uint16_t n);
  virtual void WriteField(uint16_t n, std::string_view value);
  virtual void ValidateDescriptor(const FieldDescriptor& descriptor);

  // Engine-internal views that do not depend on the error state.
  bool Fixed() const { return fixed_; }
  int32_t Count() const;
  int32_t Current() const { return current_; }
  // Asks the memory system for record r's bytes, for a read soon after; does nothing else.
  void PrefetchRecord(int32_t r) const;
  uint16_t Fields() const { return static_cast<uint16_t>(fields_.size()); }
  const FieldDescriptor& Field(uint16_t n) const { return fields_[n - 1]; }
  bool MemoFlag() const { return (header_[0] & 0x80) != 0; }
  // The record count the header gave when the file was loaded; more than RecordCount when
  // the file was shorter than its header said.
  int32_t CountInHeader() const { return countInHeader_; }
  // Create without the memo file (the work copy of a pack shares the table's memo file).
  void CreateTableOnly();
  // Header bytes 12..31 as another table has them (a packed copy keeps the table's own).
  void KeepReservedOf(const DbfFile& other);
  // Takes over structure and header of another table (the packed copy), keeping the name.
  void TakeOver(DbfFile& other);

 protected:
  DbfFile() = default;

 private:
  bool CanReadWrite(bool needRecord, uint16_t n);
  void StampToday();
  bool WriteHeader();
  bool WritePendingHeader();
  bool CommitBeforeDirectWrite();
  uint64_t RecordPosition(int32_t r) const;
  void FitCountToFile(int64_t size);
  void CreateFiles(bool withMemo);

  uint8_t header_[32] = {};
  std::vector<FieldDescriptor> fields_;
  bool fixed_ = false;
  int32_t current_ = 0;
  std::vector<uint8_t> record_;
  std::vector<uint8_t> spare_;  // GoTo reads here first
  bool modified_ = false;
  int32_t countInHeader_ = 0;
  bool headerPending_ = false;  // header_ not yet written to the file (AutoFlush off)
  bool eofPending_ = false;     // nor the end mark behind the last record
};
