// The catalogue's two tables and five index files in the program's directory.
//
//   CD_MAIN.DBF   one record per disc (209 bytes)
//     1 LFD_NR    N 5   running number
//     2 CD_ID     C 15  identity (DiscIdentity.h)
//     3 TITEL     C 40
//     4 INTERPRET C 40
//     5 ANMERKUNG C 20  remark
//     6 PLAYLIST  C 80  stored program, while PLAYMODE is 3
//     7 TOT_ZEIT  C 5   total time, 52:07
//     8 TOT_TITEL N 2   track count
//     9 PLAYMODE  N 1   1 normal, 2 shuffle, 3 program; blank until stored
//   CD_TITLE.DBF  one record per track (108 bytes)
//     1 TITLE     C 15  track key (DiscIdentity.h)
//     2 CD        N 5   running number of its disc
//     3 TITEL_NR  N 2
//     4 TITEL     C 40
//     5 INTERPRET C 40  blank: the track has no performer of its own
//     6 ZEIT      C 5   track length, 4:03
//
// CD_MAIN's indexes are attached in the order Interpr, Titel, Lfd_Nr, CD_ID,
// so that the list reads CD_ID (master), LFD_NR, TITEL, INTERPRET and the
// sort orders 1, 2, 3 are one, two, three rotations away. CD_TITLE has the
// index TITLE. All index files end in ".TBX".
#pragma once

#include <memory>
#include <string>

#include "tables/DbTable.h"

namespace diskorax {

struct CatalogueTables {
  std::unique_ptr<DbTable> discs;
  std::unique_ptr<DbTable> tracks;
  // When a table could not be opened: its file, why, and the engine's error
  // then (0 when none was set); both tables are absent.
  enum class Reason {
    kNone,
    kAccess,     // the folder or the file may not be written (read-only, permissions)
    kFull,       // the disk is full
    kDamaged,    // the file is cut short or is no table
    kStructure,  // a table of other fields than the catalogue's
    kOther,
  };
  std::string failedFile;
  Reason failure = Reason::kNone;
  uint16_t failedError = 0;
  // Index files that were missing or damaged and were built anew.
  int rebuiltIndexes = 0;
  bool Open() const { return discs && tracks; }
};

// Opens both tables in `dir` (ending in "/"), creating what does not exist
// and rebuilding, from its table, any index that is missing, damaged or does
// not agree with it (every entry against its record, CatalogueCheck.h).
// Records marked deleted are hidden from then on. A table whose structure is
// not the catalogue's, or that cannot be opened or made, leaves both tables
// absent. Clears the engine's error state before it returns.
CatalogueTables OpenCatalogue(const std::string& dir);

// "/R": every index of both tables rebuilt from its records.
void ReindexCatalogue(DbTable* discs, DbTable* tracks);

}  // namespace diskorax
