// RecordNumberOrder: records 1..record count, deleted ones included. No file of its own.
#pragma once

#include "tables/DbOrder.h"

class RecordNumberOrder : public DbOrder {
 public:
  explicit RecordNumberOrder(DbfFile* data);

  std::string KeyOf(int32_t r) override { return std::string(); }
  FieldDescriptor KeyField() override { return {}; }
  void Rebuild() override;
  void Seek(std::string_view) override {}
  void SeekLast(std::string_view) override {}
  void First() override;
  void Last() override;
  void Prev() override;
  void Next() override;
  int32_t RecNo() override;
  void Insert(std::string_view, int32_t) override {}
  void DeleteCurrent() override {}
  void Zap() override {}
  bool Bof() override;
  bool Eof() override;

  // The table mirrors its position here when it reaches a record by number.
  void SetCurrent(int32_t r) { current_ = r; }
  int32_t Current() const { return current_; }

 private:
  int32_t current_ = 0;
};
