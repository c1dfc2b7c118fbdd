#include "catalogue/Catalogue.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "catalogue/CatalogueJournal.h"
#include "tables/IndexKeys.h"

namespace diskorax {

namespace {

// DbError stays set until it is reset, so it is cleared before work whose outcome is tested;
// otherwise an old failure would pass for a new one.
void ClearError() {
  DbError = 0;
  DbErrorFile.clear();
}

std::string Field(DbTable* t, const char* name) { return TrimBlanks(t->GetFieldByName(name)); }

// The format must hold exactly one int conversion, like "Titel %i"; a result longer than 127
// characters is cut.
std::string Format(const std::string& format, int i) {
  char text[128];
  std::snprintf(text, sizeof text, format.c_str(), i);
  return text;
}

}  // namespace

// The counter must match the rotations already applied to `discs`. With the object's own counter,
// which starts at 0, the table has to arrive in its first index order.
Catalogue::Catalogue(DbTable* discs, DbTable* tracks, uint8_t* rotation)
    : discs_(discs), tracks_(tracks), rotation_(rotation ? rotation : &ownRotation_) {}

bool Catalogue::HasDiscs() {
  if (!Usable()) return false;
  ClearError();
  return discs_->RecordCount() > 0;
}

bool Catalogue::HasCurrentDisc() { return CurrentRecord() != 0; }

// 0 stands for no current disc, missing tables included. A standing engine error is wiped here, so
// code that needs to see one must test it before calling this.
int32_t Catalogue::CurrentRecord() {
  if (!Usable()) return 0;
  ClearError();
  return discs_->RecNo();
}

// The identity is put into the key field of the master index, so CD_ID must be master: call
// RotateBack first if a sort order is set. "52:7-12-4:3" and "5:27-12-4:3" both have the key
// 5271243, hence the comparison of the full text.
bool Catalogue::FindDisc(const std::string& identity) {
  if (!HasDiscs()) return false;
  discs_->BlankRecord();
  discs_->PutFieldByName(discs_->KeyField().Name(), identity);
  discs_->Seek();
  if (DbError || !discs_->Found()) {
    ClearError();
    return false;
  }
  // Equal keys come together in the index: look among them for the exact text.
  const int32_t first = discs_->RecNo();
  const std::string key = CharacterKey(identity);
  while (!DbError) {
    if (Field(discs_, "CD_ID") == identity) return true;
    discs_->Skip(1);
    if (discs_->Eof() || CharacterKey(Field(discs_, "CD_ID")) != key) break;
  }
  ClearError();
  // No exact text among the equal keys: the walk has moved the table on, so it returns to the
  // first match.
  discs_->GoTo(first);
  ClearError();
  return true;
}

bool Catalogue::HasExactIdentity(const std::string& identity) {
  // FindDisc also answers true for a record that merely shares the key, so the text is compared
  // once more.
  return FindDisc(identity) && Field(discs_, "CD_ID") == identity;
}

DiscRecord Catalogue::ReadDisc() {
  DiscRecord d;
  if (!HasCurrentDisc()) return d;
  d.number = NumberOf(discs_->GetFieldByName("LFD_NR"));
  d.identity = Field(discs_, "CD_ID");
  d.title = Field(discs_, "TITEL");
  d.performer = Field(discs_, "INTERPRET");
  d.remark = Field(discs_, "ANMERKUNG");
  d.program = Field(discs_, "PLAYLIST");
  d.totalTime = Field(discs_, "TOT_ZEIT");
  d.trackCount = NumberOf(discs_->GetFieldByName("TOT_TITEL"));
  // A mode not yet stored is blank and reads as 0.
  d.mode = NumberOf(discs_->GetFieldByName("PLAYMODE"));
  ClearError();
  return d;
}

bool Catalogue::SeekFirstTrack() {
  if (!HasCurrentDisc()) return false;
  int32_t n = NumberOf(discs_->GetFieldByName("LFD_NR"));
  // An empty index refuses a search with an error: nothing to find anyway.
  if (tracks_->RecordCount() == 0) return false;
  tracks_->BlankRecord();
  tracks_->PutFieldByName("TITLE", FirstTrackKey(n));
  tracks_->Seek();
  // On success the track table stays on this record; the CD field confirms that it belongs to this
  // disc.
  bool found = !DbError && tracks_->Found() && NumberOf(tracks_->GetFieldByName("CD")) == n;
  ClearError();
  return found;
}

// Slot t holds the record number of track t and slot 0 stays unused, so the result has `most` + 1
// entries, even when nothing is found. Found() is not asked after the search, since a disc may
// lack track 1 and still have later ones.
std::vector<int32_t> Catalogue::TrackRecords(int32_t number, int most) {
  std::vector<int32_t> records(static_cast<size_t>(std::max(most, 0)) + 1, 0);
  ClearError();
  if (tracks_->RecordCount() == 0 || most <= 0) return records;
  tracks_->BlankRecord();
  tracks_->PutFieldByName("TITLE", FirstTrackKey(number));
  tracks_->Seek();
  const std::string prefix = CharacterKey(TrackKeyPrefix(number));
  while (!DbError) {
    std::string key = CharacterKey(Field(tracks_, "TITLE"));
    if (key.compare(0, prefix.size(), prefix) != 0) break;
    // A foreign record is passed over instead of ending the walk: disc 27 has the prefix 027,
    // which also begins 027009 of disc 270, and more tracks of disc 27 can follow it.
    if (NumberOf(tracks_->GetFieldByName("CD")) == number) {
      int t = NumberOf(tracks_->GetFieldByName("TITEL_NR"));
      // The first record in key order wins when a track number occurs twice; numbers outside 1 to
      // `most` are dropped.
      if (t >= 1 && t <= most && records[static_cast<size_t>(t)] == 0) records[static_cast<size_t>(t)] = tracks_->RecNo();
    }
    if (tracks_->Eof()) break;
    tracks_->Skip(1);
    if (tracks_->Eof()) break;
  }
  ClearError();
  return records;
}

std::vector<TrackEntry> Catalogue::LoadTrackTitles(int count, const std::string& fallbackFormat) {
  std::vector<TrackEntry> titles;
  std::vector<int32_t> records;
  if (HasCurrentDisc()) records = TrackRecords(NumberOf(discs_->GetFieldByName("LFD_NR")), count);
  for (int t = 1; t <= count; ++t) {
    // Without a current disc `records` is empty, so the size test sends every track to the
    // fallback title.
    int32_t r = static_cast<size_t>(t) < records.size() ? records[static_cast<size_t>(t)] : 0;
    if (r != 0) {
      tracks_->GoTo(r);
      std::string performer = Field(tracks_, "INTERPRET");
      titles.push_back(TrackEntry{Field(tracks_, "TITEL"),
                                  performer.empty() ? std::nullopt : std::optional<std::string>(performer)});
      // An entry read with an error is taken out again and replaced by the fallback, which keeps
      // entry t - 1 belonging to track t.
      if (!DbError) continue;
      ClearError();
      titles.pop_back();
    }
    titles.push_back(TrackEntry{Format(fallbackFormat, t), std::nullopt});
  }
  return titles;
}

std::vector<TrackRow> Catalogue::LoadTrackRows() {
  std::vector<TrackRow> rows;
  if (!HasCurrentDisc()) return rows;
  int count = NumberOf(discs_->GetFieldByName("TOT_TITEL"));
  std::vector<int32_t> records = TrackRecords(NumberOf(discs_->GetFieldByName("LFD_NR")), count);
  for (int t = 1; t <= count; ++t) {
    int32_t r = records[static_cast<size_t>(t)];
    // A track without a record keeps its blank row, so the rows after it do not shift.
    TrackRow row;
    if (r != 0) {
      tracks_->GoTo(r);
      row = TrackRow{Field(tracks_, "TITEL"), Field(tracks_, "INTERPRET"), Field(tracks_, "ZEIT")};
      ClearError();
    }
    rows.push_back(row);
  }
  return rows;
}

int32_t Catalogue::NextRunningNumber() {
  if (!Usable()) return 1;
  // Every number either table holds, deleted records included: a number given
  // again would take over the track records that another program's pack or an
  // interrupted entry left behind.
  int32_t highest = 0;
  for (auto [table, name] : {std::pair<DbTable*, const char*>{discs_, "LFD_NR"}, {tracks_, "CD"}}) {
    DbfFile* data = table->DataFile();
    uint16_t field = 0;
    for (uint16_t n = 1; n <= data->Fields(); ++n)
      if (data->Field(n).Name() == name) field = n;
    if (field == 0) continue;
    for (int32_t r = 1, count = data->Count(); r <= count; ++r) {
      highest = std::max<int32_t>(highest, NumberOf(data->ReadField(r, field)));
      ClearError();
    }
  }
  return highest + 1;
}

bool Catalogue::Put(DbTable* table, const char* field, std::string_view value) {
  table->PutFieldByName(field, value);
  if (DbError == 0) return true;
  // Everything is put before anything is written: a value the field cannot
  // take refuses the whole change.
  if (DbError == dbeBadValue && refusedField_.empty()) refusedField_ = field;
  return false;
}

bool Catalogue::WriteNewDisc(const DiscInfo& info, const DiscToc& toc, const std::vector<TrackEntry>& titles,
                             int32_t* number) {
  refusedField_.clear();
  if (!Usable()) return false;
  ClearError();
  const int32_t n = NextRunningNumber();
  const std::string blankTrack(tracks_->RecordLength(), ' '), blankDisc(discs_->RecordLength(), ' ');
  // The tracks go first and the disc record last: until the disc record is
  // there, its tracks belong to no disc and nobody sees them.
  std::vector<JournalWrite> writes;
  int32_t next = tracks_->RecordCount() + 1;
  bool fits = true;
  for (size_t i = 0; i < titles.size() && fits; ++i) {
    int t = static_cast<int>(i) + 1;
    DiscToc::Length length = i < toc.tracks.size() ? toc.tracks[i] : DiscToc::Length{};
    tracks_->BlankRecord();
    fits = Put(tracks_, "CD", std::to_string(n)) && Put(tracks_, "TITEL", titles[i].title) &&
           Put(tracks_, "INTERPRET", titles[i].performer.value_or("")) &&
           Put(tracks_, "ZEIT", MinutesSeconds(length.minutes, length.seconds)) &&
           Put(tracks_, "TITEL_NR", std::to_string(t)) && Put(tracks_, "TITLE", TrackKey(n, t));
    if (fits) writes.push_back({'T', true, next++, blankTrack, CatalogueJournal::Image(tracks_)});
  }
  if (fits) {
    discs_->BlankRecord();
    fits = Put(discs_, "LFD_NR", std::to_string(n)) && Put(discs_, "TITEL", info.title) &&
           Put(discs_, "INTERPRET", info.performer) && Put(discs_, "ANMERKUNG", info.remark) &&
           Put(discs_, "CD_ID", DiscIdentity(toc)) && Put(discs_, "TOT_ZEIT", MinutesSeconds(toc.minutes, toc.seconds)) &&
           Put(discs_, "TOT_TITEL", std::to_string(toc.trackCount));
    if (fits) writes.push_back({'M', true, discs_->RecordCount() + 1, blankDisc, CatalogueJournal::Image(discs_)});
  }
  bool ok = fits && DbError == 0 && CatalogueJournal(discs_, tracks_).Apply(writes);
  if (ok && number) *number = n;
  ClearError();
  return ok;
}

bool Catalogue::WriteEditedDisc(const DiscInfo& info, const std::vector<TrackEntry>& titles) {
  refusedField_.clear();
  if (!HasCurrentDisc()) return false;
  const int32_t disc = discs_->RecNo();
  const int32_t n = NumberOf(discs_->GetFieldByName("LFD_NR"));
  if (DbError) return Commit();
  std::vector<int32_t> records = TrackRecords(n, static_cast<int>(titles.size()));
  std::vector<JournalWrite> writes;
  discs_->GoTo(disc);
  std::string before = CatalogueJournal::Image(discs_);
  bool fits = Put(discs_, "TITEL", info.title) && Put(discs_, "INTERPRET", info.performer) &&
              Put(discs_, "ANMERKUNG", info.remark);
  if (fits) writes.push_back({'M', false, disc, before, CatalogueJournal::Image(discs_)});
  const std::string blankTrack(tracks_->RecordLength(), ' ');
  int32_t next = tracks_->RecordCount() + 1;
  for (size_t i = 0; i < titles.size() && fits && !DbError; ++i) {
    int t = static_cast<int>(i) + 1;
    JournalWrite w{'T', false, records[static_cast<size_t>(t)], {}, {}};
    if (w.record != 0) {
      tracks_->GoTo(w.record);
      w.before = CatalogueJournal::Image(tracks_);
    } else {
      // The disc's record of this track is missing: written now, so the
      // edit is not lost.
      tracks_->BlankRecord();
      w = JournalWrite{'T', true, next++, blankTrack, {}};
      fits = Put(tracks_, "CD", std::to_string(n)) && Put(tracks_, "TITEL_NR", std::to_string(t)) &&
             Put(tracks_, "TITLE", TrackKey(n, t));
    }
    fits = fits && Put(tracks_, "TITEL", titles[i].title) && Put(tracks_, "INTERPRET", titles[i].performer.value_or(""));
    if (fits) {
      w.after = CatalogueJournal::Image(tracks_);
      writes.push_back(std::move(w));
    }
  }
  bool ok = fits && DbError == 0 && CatalogueJournal(discs_, tracks_).Apply(writes);
  ClearError();
  // Back on the disc, with whatever was put and not written dropped.
  discs_->GoTo(disc);
  ClearError();
  return ok;
}

bool Catalogue::SaveDiscSettings(int mode, const std::vector<int>& program) {
  if (!Usable()) return false;
  // An engine error standing now means the record cannot be written.
  if (DbError) return Commit();
  // RecNo is asked directly because CurrentRecord would clear the error tested next.
  int32_t r = discs_->RecNo();
  if (DbError) return Commit();
  if (r == 0) return true;   // no disc: nothing to store
  discs_->PutFieldByName("PLAYMODE", std::to_string(mode));
  // In other modes the stored program is left as it was. PLAYLIST is 80 wide, which 27 two-digit
  // tracks with their 26 dashes fill exactly.
  if (mode == 3) discs_->PutFieldByName("PLAYLIST", ProgramText(program));
  discs_->Update();
  return Commit();
}

int Catalogue::MasterOrder() {
  // The list rotates as a whole: its master tells how far.
  static const char* const kMasters[] = {"CD_ID", "LFD_NR", "TITEL", "INTERPRET"};
  if (discs_->IndexCount() == 0) return 0;
  const std::string master = discs_->Index(1)->KeyField().Name();
  ClearError();
  for (int i = 0; i < 4; ++i)
    if (master == kMasters[i]) return i;
  return 0;
}

bool Catalogue::RotateOnce() {
  // NextIndex does nothing while an error stands and takes the rotation back
  // when the new master cannot be aligned: only a master that changed counts.
  ClearError();
  const TbxIndex* before = discs_->IndexCount() ? discs_->Index(1) : nullptr;
  discs_->NextIndex();
  bool rotated = !DbError && discs_->IndexCount() > 1 && discs_->Index(1) != before;
  ClearError();
  if (rotated) ++*rotation_;
  return rotated;
}

void Catalogue::RotateTo(int sortOrder) {
  if (!discs_) return;
  *rotation_ = static_cast<uint8_t>(MasterOrder());
  for (int i = 0; i < 4 && *rotation_ % 4 != sortOrder % 4; ++i)
    if (!RotateOnce()) break;
  *rotation_ = static_cast<uint8_t>(MasterOrder());
}

void Catalogue::RotateBack() {
  if (!discs_) return;
  *rotation_ = static_cast<uint8_t>(MasterOrder());
  for (int i = 0; i < 4 && *rotation_ % 4 != 0; ++i) {
    if (RotateOnce()) continue;
    // The next master could not stand on the current record: from the first
    // record of the present order it may.
    discs_->First();
    ClearError();
    if (!RotateOnce()) break;
  }
  *rotation_ = static_cast<uint8_t>(MasterOrder());
}

bool Catalogue::Commit() {
  // The index files are otherwise written only at close: a crash after an
  // entry would leave the disc in the table but not findable.
  discs_->Flush();
  tracks_->Flush();
  // The outcome is read before the error is cleared, and after both flushes, so a failure in
  // either counts.
  bool ok = DbError == 0;
  ClearError();
  return ok;
}

}  // namespace diskorax
