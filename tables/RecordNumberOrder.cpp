// RecordNumberOrder.
#include "tables/RecordNumberOrder.h"

#include "tables/DbError.h"
#include "tables/DbfFile.h"

using tables::Fail;
using tables::Ready;

// Walks a table by record number alone, so Rebuild has nothing to build and only checks that the
// table is open. The position is current_, with 0 for none; First or Last must set it before Prev
// or Next can step.
RecordNumberOrder::RecordNumberOrder(DbfFile* data) { data_ = data; }

void RecordNumberOrder::Rebuild() {
  if (!Ready()) return;
  if (!data_->IsOpen()) Fail(dbeNotOpen, data_->FileName());
}

void RecordNumberOrder::First() {
  if (!Ready()) return;
  if (data_->Count() > 0) {
    current_ = 1;
    bof_ = eof_ = false;
  }
}

void RecordNumberOrder::Last() {
  if (!Ready()) return;
  current_ = data_->Count();
  if (current_ != 0) bof_ = eof_ = false;
}

void RecordNumberOrder::Prev() {
  if (!Ready()) return;
  if (current_ == 0) return Fail(dbeNoRecord);
  if (data_->Count() > 0 && current_ != 1) {
    --current_;
    bof_ = eof_ = false;
  } else {
    bof_ = true;
  }
}

void RecordNumberOrder::Next() {
  if (!Ready()) return;
  if (current_ == 0) return Fail(dbeNoRecord);
  if (data_->Count() > 0 && current_ != data_->Count()) {
    ++current_;
    bof_ = eof_ = false;
  } else {
    // current_ stays on the last record: with 3 records, Prev after this goes to 2 and clears
    // eof_.
    eof_ = true;
  }
}

int32_t RecordNumberOrder::RecNo() {
  if (!Ready() || data_->Count() == 0) return 0;
  return current_;
}

// An empty table is at both ends, whatever the flags hold.
bool RecordNumberOrder::Bof() { return Ready() && (data_->Count() == 0 || bof_); }
bool RecordNumberOrder::Eof() { return Ready() && (data_->Count() == 0 || eof_); }
