#include "catalogue/Catalogue.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "tables/IndexKeys.h"

namespace diskorax {

namespace {

void ClearError() {
  DbError = 0;
  DbErrorFile.clear();
}

std::string Field(DbTable* t, const char* name) { return TrimBlanks(t->GetFieldByName(name)); }

std::string Format(const std::string& format, int i) {
  char text[128];
  std::snprintf(text, sizeof text, format.c_str(), i);
  return text;
}

}  // namespace

Catalogue::Catalogue(DbTable* discs, DbTable* tracks, uint8_t* rotation)
    : discs_(discs), tracks_(tracks), rotation_(rotation ? rotation : &ownRotation_) {}

bool Catalogue::HasDiscs() {
  if (!Usable()) return false;
  ClearError();
  return discs_->RecordCount() > 0;
}

bool Catalogue::HasCurrentDisc() { return CurrentRecord() != 0; }

int32_t Catalogue::CurrentRecord() {
  if (!Usable()) return 0;
  ClearError();
  return discs_->RecNo();
}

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
  discs_->GoTo(first);
  ClearError();
  return true;
}

bool Catalogue::HasExactIdentity(const std::string& identity) {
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
  bool found = !DbError && tracks_->Found() && NumberOf(tracks_->GetFieldByName("CD")) == n;
  ClearError();
  return found;
}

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
    if (NumberOf(tracks_->GetFieldByName("CD")) == number) {
      int t = NumberOf(tracks_->GetFieldByName("TITEL_NR"));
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
    int32_t r = static_cast<size_t>(t) < records.size() ? records[static_cast<size_t>(t)] : 0;
    if (r != 0) {
      tracks_->GoTo(r);
      std::string performer = Field(tracks_, "INTERPRET");
      titles.push_back(TrackEntry{Field(tracks_, "TITEL"),
                                  performer.empty() ? std::nullopt : std::optional<std::string>(performer)});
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

bool Catalogue::WriteNewDisc(const DiscInfo& info, const DiscToc& toc, const std::vector<TrackEntry>& titles,
                             int32_t* number) {
  if (!Usable()) return false;
  int32_t n = NextRunningNumber();
  discs_->AppendBlank();
  discs_->PutFieldByName("LFD_NR", std::to_string(n));
  discs_->PutFieldByName("TITEL", info.title);
  discs_->PutFieldByName("INTERPRET", info.performer);
  discs_->PutFieldByName("ANMERKUNG", info.remark);
  discs_->PutFieldByName("CD_ID", DiscIdentity(toc));
  discs_->PutFieldByName("TOT_ZEIT", MinutesSeconds(toc.minutes, toc.seconds));
  discs_->PutFieldByName("TOT_TITEL", std::to_string(toc.trackCount));
  discs_->Update();
  for (size_t i = 0; i < titles.size() && !DbError; ++i) {
    int t = static_cast<int>(i) + 1;
    DiscToc::Length length = i < toc.tracks.size() ? toc.tracks[i] : DiscToc::Length{};
    tracks_->AppendBlank();
    tracks_->PutFieldByName("CD", std::to_string(n));
    tracks_->PutFieldByName("TITEL", titles[i].title);
    tracks_->PutFieldByName("INTERPRET", titles[i].performer.value_or(""));
    tracks_->PutFieldByName("ZEIT", MinutesSeconds(length.minutes, length.seconds));
    tracks_->PutFieldByName("TITEL_NR", std::to_string(t));
    tracks_->PutFieldByName("TITLE", TrackKey(n, t));
    tracks_->Update();
  }
  if (number) *number = n;
  return Commit();
}

bool Catalogue::WriteEditedDisc(const DiscInfo& info, const std::vector<TrackEntry>& titles) {
  if (!HasCurrentDisc()) return false;
  const int32_t disc = discs_->RecNo();
  discs_->PutFieldByName("TITEL", info.title);
  discs_->PutFieldByName("INTERPRET", info.performer);
  discs_->PutFieldByName("ANMERKUNG", info.remark);
  discs_->Update();
  int32_t n = NumberOf(discs_->GetFieldByName("LFD_NR"));
  if (DbError) return Commit();
  std::vector<int32_t> records = TrackRecords(n, static_cast<int>(titles.size()));
  for (size_t i = 0; i < titles.size() && !DbError; ++i) {
    int t = static_cast<int>(i) + 1;
    if (int32_t r = records[static_cast<size_t>(t)]) {
      tracks_->GoTo(r);
    } else {
      // The disc's record of this track is missing: written now, so the
      // edit is not lost.
      tracks_->AppendBlank();
      tracks_->PutFieldByName("CD", std::to_string(n));
      tracks_->PutFieldByName("TITEL_NR", std::to_string(t));
      tracks_->PutFieldByName("TITLE", TrackKey(n, t));
    }
    tracks_->PutFieldByName("TITEL", titles[i].title);
    tracks_->PutFieldByName("INTERPRET", titles[i].performer.value_or(""));
    tracks_->Update();
  }
  bool ok = Commit();
  if (discs_->RecNo() != disc) {
    discs_->GoTo(disc);
    ClearError();
  }
  return ok;
}

bool Catalogue::SaveDiscSettings(int mode, const std::vector<int>& program) {
  if (!Usable()) return false;
  // An engine error standing now means the record cannot be written.
  if (DbError) return Commit();
  int32_t r = discs_->RecNo();
  if (DbError) return Commit();
  if (r == 0) return true;   // no disc: nothing to store
  discs_->PutFieldByName("PLAYMODE", std::to_string(mode));
  if (mode == 3) discs_->PutFieldByName("PLAYLIST", ProgramText(program));
  discs_->Update();
  return Commit();
}

void Catalogue::RotateTo(int sortOrder) {
  if (!discs_) return;
  while (*rotation_ != sortOrder) {
    ++*rotation_;
    discs_->NextIndex();
  }
}

void Catalogue::RotateBack() {
  if (!discs_) return;
  // 256 is a multiple of the four indexes: wrapping ends in the first order.
  while (*rotation_ != 0) {
    ++*rotation_;
    discs_->NextIndex();
  }
}

bool Catalogue::Commit() {
  // The index files are otherwise written only at close: a crash after an
  // entry would leave the disc in the table but not findable.
  discs_->Flush();
  tracks_->Flush();
  bool ok = DbError == 0;
  ClearError();
  return ok;
}

}  // namespace diskorax
