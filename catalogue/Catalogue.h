// Catalogue: the lookups and writes of the disc catalogue over its two tables
// (CatalogueSchema.h), for whoever owns them. It never keeps state of its own
// between calls beyond the tables' current records.
//
// The track index orders "02710" (disc 27, track 10) between "027009" and
// "027011" (disc 270): the separators are not part of the key. Every walk over
// a disc's tracks therefore stays inside the keys that begin with the disc's
// prefix and takes only the records whose CD field is that disc, so no read
// or write ever touches another disc's tracks.
//
// Every write ends with a flush of both tables and answers whether the engine
// took it; a failure clears the engine's error, so that what is stored stays
// readable and the next write is tried again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/DiscIdentity.h"
#include "catalogue/DiscInfo.h"
#include "catalogue/TrackEntry.h"
#include "tables/DbTable.h"

namespace diskorax {

// A disc record as stored, trimmed.
struct DiscRecord {
  int32_t number = 0;
  std::string identity, title, performer, remark, program, totalTime;
  int trackCount = 0;
  int mode = 0;
};

// One track record as the list shows it.
struct TrackRow {
  std::string title, performer, time;
};

class Catalogue {
 public:
  static constexpr size_t kMostProgram = 25;

  // `rotation` counts the NextIndex rotations applied to `discs`; a caller
  // that does not keep one gets a counter of this object's own.
  Catalogue(DbTable* discs, DbTable* tracks, uint8_t* rotation = nullptr);

  bool Usable() const { return discs_ && tracks_; }
  bool HasDiscs();
  bool HasCurrentDisc();
  int32_t CurrentRecord();

  // Positions the disc table on the disc with this identity. Identities that
  // differ only in their separators share a key; among them the record with
  // exactly this text is taken, else the first.
  bool FindDisc(const std::string& identity);
  // Whether exactly this identity is stored (the position is not kept).
  bool HasExactIdentity(const std::string& identity);
  DiscRecord ReadDisc();

  // The current disc's first track record in the track table.
  bool SeekFirstTrack();
  // `count` entries for the current disc: its track records by track number,
  // "Titel %i" (the format given) where it has none.
  std::vector<TrackEntry> LoadTrackTitles(int count, const std::string& fallbackFormat);
  // The current disc's track records in track order (the list's rows).
  std::vector<TrackRow> LoadTrackRows();

  // Appends the disc in `toc` with its texts and titles; `number` gets its
  // running number. Both writes are whole or nothing (CatalogueJournal.h),
  // and a value that does not fit its field refuses the write before
  // anything is written (RefusedField says which).
  bool WriteNewDisc(const DiscInfo& info, const DiscToc& toc, const std::vector<TrackEntry>& titles,
                    int32_t* number = nullptr);
  // Writes texts and titles back into the current disc and its tracks; track
  // records that are missing are written anew.
  bool WriteEditedDisc(const DiscInfo& info, const std::vector<TrackEntry>& titles);
  // The field whose value refused the last write, "" when none did.
  const std::string& RefusedField() const { return refusedField_; }
  // PLAYMODE, and PLAYLIST while the mode is 3, of the current disc.
  bool SaveDiscSettings(int mode, const std::vector<int>& program);

  // Index rotation for the sort orders 1 running number, 2 title, 3 performer.
  // The counter follows the rotations that took place: one that the engine
  // refused leaves it as the index list stands.
  void RotateTo(int sortOrder);
  void RotateBack();

  // The highest running number that either table holds + 1 (RecNo would
  // repeat a number after a pack elsewhere).
  int32_t NextRunningNumber();

 private:
  // Record numbers of the current disc's tracks, by track number (0: none).
  std::vector<int32_t> TrackRecords(int32_t number, int most);
  bool Commit();
  int MasterOrder();   // 0 CD_ID, 1 LFD_NR, 2 TITEL, 3 INTERPRET master
  bool RotateOnce();
  // PutFieldByName; false, with the field kept as refused, when it will not go in.
  bool Put(DbTable* table, const char* field, std::string_view value);

  DbTable* discs_;
  DbTable* tracks_;
  uint8_t ownRotation_ = 0;
  uint8_t* rotation_;
  std::string refusedField_;
};

}  // namespace diskorax
