// CatalogueCheck: what the catalogue's tables must hold for every lookup to
// find what is stored, checked and repaired; the player runs it at open, the
// command-line tool on request.
//
// Rules (a finding names the first that a record or file breaks):
// - Every index agrees with its table: each record has exactly one entry, each
//   entry stores the first 23 characters of its record's key as the record
//   gives it now, and the entries ascend. Another dBASE program that changed a
//   field, or a damaged byte, breaks this without changing the entry count.
// - A disc record that is not marked deleted has a running number and an
//   identity. A blank one is what an interrupted entry left.
// - Live track records belong to a live disc (CD equals its LFD_NR); others
//   are strays of an interrupted entry or of a disc deleted elsewhere.
// - No two live discs share a running number.
// - A live disc has a track record for each of its TOT_TITEL tracks.
//
// - No journal of an interrupted change is left (CatalogueJournal.h).
//
// The repair rebuilds the indexes that disagree, completes or removes the
// journal of an interrupted change, and then marks blank discs and
// stray tracks deleted (another dBASE program can still recall them). It
// leaves incomplete discs and shared numbers alone: they hold the user's own
// texts, and the player shows and completes an incomplete disc.
//
// The repair writes: only the holder of the folder's lock runs it. Both take
// the tables as OpenCatalogue gives them (CD_MAIN, CD_TITLE), leave
// the engine's error state clear and each table on its first record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tables/DbTable.h"

namespace diskorax {

struct CatalogueFinding {
  enum class Kind {
    kIndexDisagrees,  // file: the index file; record: the first record at fault (0: none)
    kBlankDisc,       // record: the disc record
    kStrayTrack,      // record: the track record; number: its CD
    kRepeatedNumber,  // record: the second disc record; number: the shared number
    kIncompleteDisc,  // record: the disc record; number: its running number
    kInterruptedWrite,  // file: the journal a killed writer left (CatalogueJournal.h)
  };
  Kind kind;
  std::string file;    // the file's name without directory ("CD_ID.TBX", "CD_MAIN.DBF")
  int32_t record = 0;  // record number in the table
  int32_t number = 0;  // running number concerned
  std::string text;    // one line for people, English
};

// Whether index `i` (1 = master) of `table` agrees with it; `record` gets the
// first record found at fault (0 when the index as a whole is, e.g. a count).
// Leaves the index on no particular entry: the caller positions the table.
bool IndexAgrees(DbTable& table, int i, int32_t* record = nullptr);

std::vector<CatalogueFinding> CheckCatalogue(DbTable* discs, DbTable* tracks);

// Repairs what CheckCatalogue finds and may change (see above); returns what
// it changed. A change that fails is left out of the list.
std::vector<CatalogueFinding> RepairCatalogue(DbTable* discs, DbTable* tracks);

}  // namespace diskorax
