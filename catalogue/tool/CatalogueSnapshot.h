// CatalogueSnapshot: both tables of a catalogue read into memory, record by
// record, without their indexes and without writing a byte: the reading
// commands work beside a running player, and on a catalogue whose indexes
// are damaged. Records marked deleted are left out, as the player leaves
// them out.
//
// Texts stay as the tables hold them (Windows-1252, trimmed); the commands
// convert what they print.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace diskorax {

struct SnapshotTable {
  struct Field {
    std::string name;   // upper case, as stored
    char type = 'C';
  };
  struct Row {
    int32_t record = 0;
    std::vector<std::string> values;   // one per field, trimmed
  };
  std::vector<Field> fields;
  std::vector<Row> rows;
  // The field's position, or -1.
  int Column(const std::string& name) const;
};

struct SnapshotDisc {
  const SnapshotTable::Row* row = nullptr;
  int32_t number = 0;                            // LFD_NR
  std::vector<const SnapshotTable::Row*> tracks;  // by TITEL_NR, then record
};

class CatalogueSnapshot {
 public:
  // The catalogue in `dir` (ending in "/"), or nothing with the reason.
  static std::optional<CatalogueSnapshot> Read(const std::string& dir, std::string* why);

  SnapshotTable discTable, trackTable;

  // The discs in the catalogue's orders: 1 running number, 2 title, 3
  // performer, as the indexes order them (keys folded as the index folds
  // them; equal keys by record).
  std::vector<SnapshotDisc> Discs(int order = 1) const;
  // Track records whose disc is not in the disc table.
  std::vector<const SnapshotTable::Row*> OrphanTracks() const;

  std::string Disc(const SnapshotDisc& d, const char* field) const;
  std::string Track(const SnapshotTable::Row* t, const char* field) const;
};

}  // namespace diskorax
