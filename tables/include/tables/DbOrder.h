// DbOrder: an order in which a table is read, by record number or by an index key.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tables/DbFile.h"
#include "tables/FieldDescriptor.h"

class DbfFile;

class DbOrder : public DbFile {
 public:
  // Slots after the four of DbFile, in their fixed order.
  virtual std::string KeyOf(int32_t r) = 0;
  virtual FieldDescriptor KeyField() = 0;
  virtual void Rebuild() = 0;
  virtual void Progress(int32_t inserted) {}  // after every key a rebuild inserts
  virtual void Seek(std::string_view key) = 0;
  virtual void SeekLast(std::string_view key) = 0;
  virtual void First() = 0;
  virtual void Last() = 0;
  virtual void Prev() = 0;
  virtual void Next() = 0;
  virtual int32_t RecNo() = 0;
  virtual void Insert(std::string_view key, int32_t r) = 0;
  virtual void DeleteCurrent() = 0;
  virtual void Zap() = 0;
  virtual bool Bof() = 0;
  virtual bool Eof() = 0;

  DbfFile* DataFile() const { return data_; }
  // The ends as a table's Skip leaves them.
  void SetEnds(bool bof, bool eof) {
    bof_ = bof;
    eof_ = eof;
  }

 protected:
  DbfFile* data_ = nullptr;
  bool bof_ = false;
  bool eof_ = false;
  bool empty_ = true;
};
