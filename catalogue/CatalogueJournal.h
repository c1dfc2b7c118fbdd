// CatalogueJournal: a change of several records (a new disc with its tracks,
// an edit of a disc and its tracks) made whole or not at all.
//
// The records a change writes are first put, as they are to be and as they
// were, into the journal file "CATALOG.JNL" beside the tables and committed;
// only then are the tables written, then committed, then the journal removed.
// A process killed before the journal was complete left nothing in the
// tables; one killed after it left a journal that the next writer completes
// (Recover). A write that fails on the way (a full disk) is undone from the
// journal's old images at once; when even that fails, the journal stays for
// the next start to complete.
//
// JOURNAL FILE FORMAT (integers little-endian)
//    0  4  magic "DKJ1"
//    4  4  entry count
//    8     entries, in the order they are applied:
//            0  1  table: 'M' CD_MAIN, 'T' CD_TITLE
//            1  1  1: an appended record, 0: a record rewritten
//            2  4  record number (an appended record's number is the one it gets)
//            6  2  record length L of that table
//            8  L  the record as it was (spaces for an appended one), deletion flag first
//          8+L  L  the record as it is to be
//    end   4  FNV-1a hash of all bytes before it
//   +4     4  magic "DONE"
// A file that is shorter, longer, or whose hash or end mark does not match is
// incomplete: it was never applied and is removed.
//
// Only the holder of the folder's lock (CatalogueLock.h) writes or recovers a
// journal. Recover refuses a journal whose records the tables no longer hold
// as it found them or left them (another program wrote in between): nothing
// of it is applied.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tables/DbTable.h"

namespace diskorax {

struct JournalWrite {
  char table = 'M';  // 'M' discs, 'T' tracks
  bool append = false;
  int32_t record = 0;
  std::string before, after;  // whole records, deletion flag first
};

class CatalogueJournal {
 public:
  static constexpr const char* kFileName = "CATALOG.JNL";

  CatalogueJournal(DbTable* discs, DbTable* tracks);

  // The current record of `table` as the file holds it, with the changes put
  // into its buffer since (PutField), deletion flag first.
  static std::string Image(DbTable* table);

  // Writes, commits and removes the journal around applying `writes`; false
  // when the change did not take (the tables are then as before, or the
  // journal stays for Recover). Leaves DbError as the failure set it.
  bool Apply(const std::vector<JournalWrite>& writes);

  // The outcome of a journal found at open.
  enum class Recovery { kNone, kCompleted, kDiscarded, kFailed };
  // Completes the journal a killed writer left, or removes an incomplete or
  // refused one; `records` gets the number of records written.
  Recovery Recover(int* records = nullptr);

  std::string Path() const { return path_; }

 private:
  DbTable* TableOf(char t) const { return t == 'T' ? tracks_ : discs_; }
  bool Save(const std::vector<JournalWrite>& writes);
  std::optional<std::vector<JournalWrite>> Load(bool* present);
  void Remove();
  bool Write(const JournalWrite& w, bool undo);
  bool Commit();

  DbTable* discs_;
  DbTable* tracks_;
  std::string path_;
};

}  // namespace diskorax
