/*
 * Compares the catalogue's tables with their indexes and with each other, and repairs part of what
 * disagrees. CheckCatalogue gathers findings from an index walk, the presence of a journal file
 * and a raw scan of the records; RepairCatalogue uses the same walk and scan, acts on them and
 * returns what it changed. Failures travel through the shared DbError, cleared between steps so
 * that one bad record or index does not stop the rest. Both entry points move the tables off the
 * caller's current record.
 */
#include "catalogue/CatalogueCheck.h"

#include <algorithm>
#include <map>
#include <set>

#include "catalogue/CatalogueJournal.h"
#include "catalogue/DiscIdentity.h"

#include <unistd.h>

namespace diskorax {

namespace {

constexpr size_t kStoredKey = 23;  // what an index entry keeps of its key

void ClearError() {
  DbError = 0;
  DbErrorFile.clear();
}

std::string Leaf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

uint16_t FieldNumber(DbfFile* data, const char* name) {
  for (uint16_t n = 1; n <= data->Fields(); ++n)
    if (data->Field(n).Name() == name) return n;
  return 0;
}

// Records are read straight from the table file, without moving the table.
bool Live(DbfFile* data, int32_t r) { return data->ReadField(r, 0) != "*" && !DbError; }

// Field number 0 means FieldNumber found nothing and yields empty text; handed to ReadField it
// would return the deletion mark that Live tests.
std::string Read(DbfFile* data, int32_t r, uint16_t n) { return n ? TrimBlanks(data->ReadField(r, n)) : std::string(); }

struct Disc {
  int32_t record;
  int32_t number;
  int tracks;
};

// The live discs and the findings about disc and track records (not indexes).
struct Contents {
  std::vector<Disc> discs;
  std::vector<CatalogueFinding> findings;
};

// The discs are scanned first because the track scan tells strays by looking them up in the
// finished byNumber.
Contents ReadContents(DbTable* discs, DbTable* tracks) {
  Contents c;
  DbfFile* d = discs->DataFile();
  DbfFile* t = tracks->DataFile();
  const std::string discFile = Leaf(discs->FileName()), trackFile = Leaf(tracks->FileName());
  const uint16_t number = FieldNumber(d, "LFD_NR"), identity = FieldNumber(d, "CD_ID"),
                 count = FieldNumber(d, "TOT_TITEL");
  const uint16_t cd = FieldNumber(t, "CD"), track = FieldNumber(t, "TITEL_NR");
  std::map<int32_t, int32_t> byNumber;  // running number -> first disc record
  for (int32_t r = 1, n = d->Count(); r <= n; ++r) {
    // An unreadable record is passed over like a deleted one; left standing, its error would make
    // Live reject the records after it.
    if (!Live(d, r)) {
      ClearError();
      continue;
    }
    std::string nr = Read(d, r, number), id = Read(d, r, identity);
    int32_t value = NumberOf(nr);
    // Such a record stays out of byNumber, so its tracks become strays: number 27 without an
    // identity makes the tracks with CD 27 kStrayTrack, unless another disc record holds 27.
    if (nr.empty() || id.empty() || value <= 0) {
      c.findings.push_back({CatalogueFinding::Kind::kBlankDisc, discFile, r, 0,
                            "disc record " + std::to_string(r) + " has no running number or identity"});
      continue;
    }
    // emplace keeps the earlier entry: if records 4 and 9 both hold number 27, the finding is for
    // record 9 and names record 4, and the track count of record 9 is not tested.
    auto [at, fresh] = byNumber.emplace(value, r);
    if (!fresh) {
      c.findings.push_back({CatalogueFinding::Kind::kRepeatedNumber, discFile, r, value,
                            "disc record " + std::to_string(r) + " repeats running number " +
                                std::to_string(value) + " of record " + std::to_string(at->second)});
      continue;
    }
    c.discs.push_back({r, value, NumberOf(Read(d, r, count))});
  }
  std::map<int32_t, std::set<int>> tracksOf;
  for (int32_t r = 1, n = t->Count(); r <= n; ++r) {
    if (!Live(t, r)) {
      ClearError();
      continue;
    }
    int32_t of = NumberOf(Read(t, r, cd));
    if (byNumber.count(of) == 0) {
      c.findings.push_back({CatalogueFinding::Kind::kStrayTrack, trackFile, r, of,
                            "track record " + std::to_string(r) + " belongs to no disc (CD " + std::to_string(of) + ")"});
      continue;
    }
    tracksOf[of].insert(NumberOf(Read(t, r, track)));
  }
  for (const Disc& disc : c.discs) {
    // With a count of 3 and tracks 1 and 3 present, missing becomes 1. Repeated track numbers
    // collapse in the set, and a disc without tracks gets an empty set.
    const std::set<int>& have = tracksOf[disc.number];
    int missing = 0;
    for (int k = 1; k <= disc.tracks; ++k) missing += have.count(k) == 0;
    if (missing > 0)
      c.findings.push_back({CatalogueFinding::Kind::kIncompleteDisc, discFile, disc.record, disc.number,
                            "disc " + std::to_string(disc.number) + " lacks " + std::to_string(missing) + " of its " +
                                std::to_string(disc.tracks) + " track records"});
  }
  ClearError();
  return c;
}

// Each finding is pushed together with its index number, so with an empty out, found[k] in
// RepairCatalogue describes index disagreeing[k].
void IndexFindings(DbTable* table, std::vector<CatalogueFinding>& out, std::vector<int>* disagreeing) {
  for (int i = 1; i <= table->IndexCount(); ++i) {
    int32_t record = 0;
    if (IndexAgrees(*table, i, &record)) continue;
    const std::string file = Leaf(table->Index(i)->FileName());
    out.push_back({CatalogueFinding::Kind::kIndexDisagrees, file, record, 0,
                   file + " does not agree with " + Leaf(table->FileName()) +
                       (record ? " at record " + std::to_string(record) : std::string())});
    if (disagreeing) disagreeing->push_back(i);
  }
  ClearError();
}

void Reposition(DbTable* table) {
  ClearError();
  if (table->RecordCount() > 0) table->First();
  ClearError();
}

}  // namespace

// Agreement means that the walk meets each record from 1 to the record count exactly once, with
// the key the record gives now and in ascending order. On disagreement record names the first
// offender, or 0 where none can be named.
bool IndexAgrees(DbTable& table, int i, int32_t* record) {
  int32_t dummy = 0;
  int32_t& at = record ? *record : dummy;
  at = 0;
  ClearError();
  if (i < 1 || i > table.IndexCount()) return false;
  TbxIndex* x = table.Index(i);
  if (x->IsDamaged()) return false;
  const int32_t count = table.RecordCount();
  if (DbError) return false;
  if (count == 0 || x->IsEmpty()) {
    // An empty index of a table with records misses them all.
    bool agrees = count == 0 && x->IsEmpty();
    if (!agrees) at = count > 0 ? 1 : 0;
    return agrees;
  }
  std::vector<bool> seen(static_cast<size_t>(count) + 1, false);
  int32_t entries = 0;
  std::string previous;
  x->First();
  while (!DbError) {
    int32_t r = x->RecNo();
    // The range test must precede the lookup in seen. Refusing a record met twice also ends the
    // walk on an index that loops back on itself.
    if (r < 1 || r > count || seen[static_cast<size_t>(r)] || ++entries > count) {
      at = (r >= 1 && r <= count) ? r : 0;
      ClearError();
      return false;
    }
    seen[static_cast<size_t>(r)] = true;
    std::string stored = x->CurrentStoredKey();
    // KeyOf reads the record as it is now, not as the entry was filed.
    std::string key = x->KeyOf(r);
    // A key of 30 characters is matched on its first 23, but the order is tested on the whole
    // keys; equal neighbours pass.
    if (DbError || stored != key.substr(0, std::min(key.size(), kStoredKey)) || CompareKeys(previous, key) > 0) {
      at = r;
      ClearError();
      return false;
    }
    previous = std::move(key);
    x->Next();
    if (DbError || x->Eof()) break;
  }
  // Repeats were refused above, so equal counts mean no record is missing. With 5 records and
  // entries for 2, 5, 1 and 3, the loop below reports 4.
  bool agrees = !DbError && entries == count;
  if (agrees) return true;
  // Entries missing: the first record without one.
  for (int32_t r = 1; r <= count; ++r)
    if (!seen[static_cast<size_t>(r)]) {
      at = r;
      break;
    }
  ClearError();
  return false;
}

std::vector<CatalogueFinding> CheckCatalogue(DbTable* discs, DbTable* tracks) {
  std::vector<CatalogueFinding> out;
  if (!discs || !tracks) return out;
  ClearError();
  IndexFindings(discs, out, nullptr);
  IndexFindings(tracks, out, nullptr);
  CatalogueJournal journal(discs, tracks);
  // Only the file's existence is tested; whether its change can be completed is settled by Recover
  // during a repair.
  if (::access(journal.Path().c_str(), F_OK) == 0)
    out.push_back({CatalogueFinding::Kind::kInterruptedWrite, CatalogueJournal::kFileName, 0, 0,
                   std::string("an interrupted change is left in ") + CatalogueJournal::kFileName});
  Contents c = ReadContents(discs, tracks);
  out.insert(out.end(), c.findings.begin(), c.findings.end());
  Reposition(discs);
  Reposition(tracks);
  return out;
}

// Deletes only blank disc records and stray tracks. Repeated numbers and incomplete discs are left
// as they are and do not appear in the result.
std::vector<CatalogueFinding> RepairCatalogue(DbTable* discs, DbTable* tracks) {
  std::vector<CatalogueFinding> changed;
  if (!discs || !tracks) return changed;
  ClearError();
  // Indexes first: the deletions below go through them.
  for (DbTable* table : {discs, tracks}) {
    std::vector<CatalogueFinding> found;
    std::vector<int> disagreeing;
    IndexFindings(table, found, &disagreeing);
    for (size_t k = 0; k < disagreeing.size(); ++k) {
      table->RebuildIndex(disagreeing[k]);
      // A rebuild counts as a change only once the index passes the same test that it failed.
      if (!DbError && IndexAgrees(*table, disagreeing[k])) {
        found[k].text = "rebuilt " + found[k].file;
        changed.push_back(found[k]);
      }
      ClearError();
    }
  }
  // Then the change a killed writer left: whole, or not at all.
  int records = 0;
  switch (CatalogueJournal(discs, tracks).Recover(&records)) {
    case CatalogueJournal::Recovery::kCompleted:
      changed.push_back({CatalogueFinding::Kind::kInterruptedWrite, CatalogueJournal::kFileName, 0, 0,
                         "completed an interrupted change of " + std::to_string(records) + " records"});
      break;
    case CatalogueJournal::Recovery::kDiscarded:
      changed.push_back({CatalogueFinding::Kind::kInterruptedWrite, CatalogueJournal::kFileName, 0, 0,
                         "removed an incomplete or outdated change, none of it written"});
      break;
    default: break;
  }
  ClearError();
  // Scanned after Recover, since a completed change may have added the disc record that its tracks
  // need; an earlier scan could list those tracks as strays and get them deleted.
  Contents c = ReadContents(discs, tracks);
  for (CatalogueFinding& f : c.findings) {
    DbTable* table = f.kind == CatalogueFinding::Kind::kBlankDisc    ? discs
                     : f.kind == CatalogueFinding::Kind::kStrayTrack ? tracks
                                                                      : nullptr;
    if (!table) continue;
    table->GoTo(f.record);
    if (!DbError) table->Delete();
    if (!DbError) table->Update();
    if (!DbError) {
      f.text = "marked deleted: " + f.text;
      changed.push_back(f);
    }
    ClearError();
  }
  if (!changed.empty()) {
    discs->Flush();
    tracks->Flush();
  }
  Reposition(discs);
  Reposition(tracks);
  return changed;
}

}  // namespace diskorax
