/*
 * Reads both catalogue tables into memory once and answers all later questions from those rows.
 * Read loads the disc table, then the track table, and gives nothing if either fails. Discs and
 * OrphanTracks join the two by running number, comparing numbers and not texts. Their results
 * point into the snapshot's own rows, so the snapshot must outlive them and its rows must not
 * change meanwhile.
 */
#include "catalogue/tool/CatalogueSnapshot.h"

#include <algorithm>
#include <map>
#include <set>

#include "catalogue/DiscIdentity.h"
#include "catalogue/tool/EngineError.h"
#include "tables/DbError.h"
#include "tables/DbTable.h"
#include "tables/IndexKeys.h"

namespace diskorax {

namespace {

// Loads the records of one table that are not marked deleted. Failure is reported through the
// return value and why; out may then be partly filled and must not be used.
bool ReadTable(const std::string& dir, const char* name, const std::vector<const char*>& needed, SnapshotTable& out,
               std::string* why) {
  const std::string path = dir + name, file = std::string(name) + ".DBF";
  // The engine's error state is global, so an error left from earlier would otherwise make this
  // read fail.
  DbError = 0;
  DbErrorFile.clear();
  if (FileExists(path + ".DBF") != 0) {
    if (why) *why = file + ": " + EngineErrorText(static_cast<uint16_t>(FileExists(path + ".DBF")));
    return false;
  }
  std::unique_ptr<DbTable> table = DbTable::Make(DbfFile::Load(path));
  if (table && !DbError) table->Open();
  if (table && !DbError) {
    for (uint16_t i = 1; i <= table->FieldCount(); ++i) {
      FieldDescriptor d = table->GetFieldDescriptor(i);
      out.fields.push_back(SnapshotTable::Field{d.Name(), d.Type()});
    }
    // Checked before any record is read, because OrphanTracks uses the position of LFD_NR without
    // testing for -1. Extra fields and another field order are accepted.
    for (const char* field : needed)
      if (out.Column(field) < 0) {
        if (why) *why = file + ": not a catalogue table (no field " + field + ")";
        return false;
      }
    const int32_t count = table->RecordCount();
    for (int32_t r = 1; r <= count && !DbError; ++r) {
      table->GoTo(r);
      // After an error, continue leads to the loop's condition, which ends the loop; the error is
      // then reported below.
      if (DbError || table->IsDeleted()) continue;
      SnapshotTable::Row row{r, {}};
      for (uint16_t i = 1; i <= out.fields.size(); ++i) row.values.push_back(TrimBlanks(table->GetField(i)));
      out.rows.push_back(std::move(row));
    }
  }
  if (!table || DbError) {
    if (why) *why = file + ": " + EngineErrorText(DbError);
    DbError = 0;
    DbErrorFile.clear();
    return false;
  }
  return true;
}

}  // namespace

int SnapshotTable::Column(const std::string& name) const {
  for (size_t i = 0; i < fields.size(); ++i)
    if (fields[i].name == name) return static_cast<int>(i);
  return -1;
}

std::optional<CatalogueSnapshot> CatalogueSnapshot::Read(const std::string& dir, std::string* why) {
  CatalogueSnapshot s;
  if (!ReadTable(dir, "CD_MAIN", {"LFD_NR", "CD_ID", "TITEL", "INTERPRET", "ANMERKUNG", "TOT_ZEIT", "TOT_TITEL"},
                 s.discTable, why))
    return std::nullopt;
  if (!ReadTable(dir, "CD_TITLE", {"TITLE", "CD", "TITEL_NR", "TITEL", "INTERPRET", "ZEIT"}, s.trackTable, why))
    return std::nullopt;
  return s;
}

std::string CatalogueSnapshot::Disc(const SnapshotDisc& d, const char* field) const {
  int c = discTable.Column(field);
  // A field that Read does not require, such as PLAYMODE, may be absent and then reads as empty
  // text.
  return c < 0 ? std::string() : d.row->values[static_cast<size_t>(c)];
}

std::string CatalogueSnapshot::Track(const SnapshotTable::Row* t, const char* field) const {
  int c = trackTable.Column(field);
  return c < 0 ? std::string() : t->values[static_cast<size_t>(c)];
}

std::vector<SnapshotDisc> CatalogueSnapshot::Discs(int order) const {
  std::multimap<int32_t, const SnapshotTable::Row*> tracksOf;
  // Grouping the tracks by disc number once spares a pass over all tracks for every disc. A blank
  // number counts as 0.
  for (const auto& t : trackTable.rows) tracksOf.emplace(NumberOf(Track(&t, "CD")), &t);
  std::vector<SnapshotDisc> discs;
  for (const auto& r : discTable.rows) {
    SnapshotDisc d{&r, 0, {}};
    d.number = NumberOf(Disc(d, "LFD_NR"));
    // Discs that share a running number each get all the tracks of that number.
    auto [from, to] = tracksOf.equal_range(d.number);
    for (auto it = from; it != to; ++it) d.tracks.push_back(it->second);
    std::stable_sort(d.tracks.begin(), d.tracks.end(), [&](const auto* a, const auto* b) {
      return NumberOf(Track(a, "TITEL_NR")) < NumberOf(Track(b, "TITEL_NR"));
    });
    discs.push_back(std::move(d));
  }
  // Any order other than 2 or 3 falls back to the running number. The stable sort keeps discs with
  // equal numbers in record order.
  if (order != 2 && order != 3) {
    std::stable_sort(discs.begin(), discs.end(), [](const auto& a, const auto& b) { return a.number < b.number; });
    return discs;
  }
  std::vector<std::string> keys;
  for (const auto& d : discs) keys.push_back(CharacterKey(Disc(d, order == 2 ? "TITEL" : "INTERPRET")));
  std::vector<size_t> at(discs.size());
  for (size_t i = 0; i < at.size(); ++i) at[i] = i;
  // Sorts positions instead of discs, so that each key stays matched to its disc: titles B, C, A
  // give the positions 2, 0, 1, and the discs are then copied in that order.
  std::stable_sort(at.begin(), at.end(), [&](size_t a, size_t b) { return CompareKeys(keys[a], keys[b]) < 0; });
  std::vector<SnapshotDisc> sorted;
  for (size_t i : at) sorted.push_back(discs[i]);
  return sorted;
}

std::vector<const SnapshotTable::Row*> CatalogueSnapshot::OrphanTracks() const {
  std::set<int32_t> numbers;
  for (const auto& r : discTable.rows) numbers.insert(NumberOf(r.values[static_cast<size_t>(discTable.Column("LFD_NR"))]));
  std::vector<const SnapshotTable::Row*> orphans;
  // A track with a blank disc number is looked up as 0, so it is an orphan unless some disc's
  // number also reads as 0.
  for (const auto& t : trackTable.rows)
    if (!numbers.count(NumberOf(Track(&t, "CD")))) orphans.push_back(&t);
  return orphans;
}

}  // namespace diskorax
