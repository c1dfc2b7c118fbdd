#include "catalogue/CatalogueSchema.h"

#include <vector>

#include "catalogue/CatalogueCheck.h"

namespace diskorax {

namespace {

struct Field {
  const char* name;   // as defined; the engine keeps it upper-cased
  char type;
  uint8_t length;
};

const std::vector<Field> kDiscFields = {{"Lfd_Nr", 'N', 5},    {"CD_ID", 'C', 15},   {"Titel", 'C', 40},
                                        {"Interpret", 'C', 40}, {"Anmerkung", 'C', 20}, {"PlayList", 'C', 80},
                                        {"Tot_Zeit", 'C', 5},  {"Tot_Titel", 'N', 2}, {"PlayMode", 'N', 1}};
const std::vector<Field> kTrackFields = {{"TITLE", 'C', 15},    {"CD", 'N', 5},         {"Titel_Nr", 'N', 2},
                                         {"Titel", 'C', 40},    {"Interpret", 'C', 40}, {"Zeit", 'C', 5}};

struct IndexFile {
  const char* file;
  const char* field;
};
// In the order they are attached; the last becomes master.
const std::vector<IndexFile> kDiscIndexes = {
    {"Interpr", "Interpret"}, {"Titel", "Titel"}, {"Lfd_Nr", "Lfd_Nr"}, {"CD_ID", "CD_ID"}};
const std::vector<IndexFile> kTrackIndexes = {{"TITLE", "TITLE"}};

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

void ClearError() {
  DbError = 0;
  DbErrorFile.clear();
}

// A table written elsewhere may have been restructured; reading it by
// position into the catalogue's fixed widths would then cut or mix fields.
bool HasStructure(DbTable& table, const std::vector<Field>& fields) {
  if (table.FieldCount() != fields.size()) return false;
  for (size_t i = 0; i < fields.size(); ++i) {
    FieldDescriptor d = table.GetFieldDescriptor(static_cast<uint16_t>(i + 1));
    if (d.Name() != Upper(fields[i].name) || d.Type() != fields[i].type || d.Length() != fields[i].length ||
        d.Decimals() != 0)
      return false;
  }
  return DbError == 0;
}

bool CreateIndexes(DbTable& table, const std::string& dir, const std::vector<IndexFile>& indexes) {
  for (const IndexFile& x : indexes) {
    table.AddIndex(TbxIndex::Create(dir + x.file, x.field, table.DataFile()));
    if (DbError) return false;
  }
  return true;
}

// Attaches the existing index files; false when one is missing, is not an
// index file, or the engine finds it damaged or out of step with the table.
bool AttachIndexes(DbTable& table, const std::string& dir, const std::vector<IndexFile>& indexes, int& rebuilt) {
  for (const IndexFile& x : indexes) {
    if (FileExists(dir + x.file + ".TBX") != 0) return false;
  }
  for (const IndexFile& x : indexes) {
    std::unique_ptr<TbxIndex> index = TbxIndex::OpenExisting(dir + x.file, table.DataFile());
    if (!index || DbError) return false;
    if (Upper(index->KeyField().Name()) != Upper(x.field)) return false;
    table.AddIndex(std::move(index));
    if (DbError) return false;
  }
  table.Open();
  if (DbError) return false;
  if (table.IndexCount() != static_cast<int>(indexes.size())) return false;
  // An index its program left in the middle of a change is rebuilt on its
  // own; the others are kept.
  for (int i : table.DamagedIndexes()) {
    table.RebuildIndex(i);
    if (DbError) return false;
    ++rebuilt;
  }
  for (int i = 1; i <= table.IndexCount(); ++i)
    if (table.Index(i)->IsDamaged()) return false;
  // An index that another program left behind its table (a field changed, a
  // record added or removed elsewhere) or whose key bytes were damaged is
  // rebuilt on its own: each entry is checked against its record.
  for (int i = 1; i <= table.IndexCount(); ++i) {
    if (IndexAgrees(table, i)) continue;
    table.RebuildIndex(i);
    if (DbError || !IndexAgrees(table, i)) return false;
    ++rebuilt;
  }
  ClearError();
  if (table.RecordCount() > 0) table.First();
  return DbError == 0;
}

// Where and why an open failed.
struct Failure {
  std::string& file;
  CatalogueTables::Reason& reason;
  uint16_t& error;
  std::unique_ptr<DbTable> At(const std::string& name, CatalogueTables::Reason why = CatalogueTables::Reason::kNone) {
    file = name;
    error = DbError;
    if (why != CatalogueTables::Reason::kNone) {
      reason = why;
    } else {
      switch (error) {
        case dbeAccessDenied: reason = CatalogueTables::Reason::kAccess; break;
        case dbeShortWrite: reason = CatalogueTables::Reason::kFull; break;
        case dbeShortRead:
        case dbeBadTable: reason = CatalogueTables::Reason::kDamaged; break;
        default: reason = CatalogueTables::Reason::kOther; break;
      }
    }
    return nullptr;
  }
};

std::unique_ptr<DbTable> OpenTable(const std::string& dir, const char* name, const std::vector<Field>& fields,
                                   const std::vector<IndexFile>& indexes, Failure failure, int& rebuilt) {
  const std::string path = dir + name;
  std::unique_ptr<DbTable> table = DbTable::Make(DbfFile::Define(path));
  if (!table) return failure.At(path + ".DBF");
  std::string file = table->FileName();
  int exists = FileExists(file);
  if (exists == dbeFileNotFound) {
    for (const Field& f : fields) table->AddField(f.name, f.type, f.length, 0);
    table->Create();
    if (!DbError) CreateIndexes(*table, dir, indexes);
    if (!DbError) table->Open();
    if (DbError) return failure.At(file);
    return table;
  }
  // A table that is there but cannot be opened is never made anew over it.
  if (exists != 0) {
    DbError = static_cast<uint16_t>(exists);
    return failure.At(file);
  }
  table.reset();
  table = DbTable::Make(DbfFile::Load(path));
  if (!table || DbError) return failure.At(file);
  if (!HasStructure(*table, fields)) return failure.At(file, CatalogueTables::Reason::kStructure);
  int repaired = 0;
  if (AttachIndexes(*table, dir, indexes, repaired)) {
    rebuilt += repaired;
    return table;
  }
  // Missing, damaged or not this table's: built anew from the records.
  ClearError();
  table.reset();
  table = DbTable::Make(DbfFile::Load(path));
  if (table && !DbError) table->Open();
  if (table && !DbError) CreateIndexes(*table, dir, indexes);
  if (!table || DbError) return failure.At(file);
  rebuilt += static_cast<int>(indexes.size());
  return table;
}

}  // namespace

CatalogueTables OpenCatalogue(const std::string& dir) {
  CatalogueTables c;
  ClearError();
  Failure failure{c.failedFile, c.failure, c.failedError};
  c.discs = OpenTable(dir, "CD_MAIN", kDiscFields, kDiscIndexes, failure, c.rebuiltIndexes);
  ClearError();
  if (c.discs) c.tracks = OpenTable(dir, "CD_TITLE", kTrackFields, kTrackIndexes, failure, c.rebuiltIndexes);
  ClearError();
  if (!c.Open()) {
    c.discs.reset();
    c.tracks.reset();
    ClearError();
    return c;
  }
  // Another dBASE program deletes by marking: such records are no longer the
  // catalogue's, for lookups, browsing and lists alike.
  for (DbTable* t : {c.discs.get(), c.tracks.get()})
    if (!t->HideDeleted()) t->ToggleHideDeleted();
  ClearError();
  return c;
}

void ReindexCatalogue(DbTable* discs, DbTable* tracks) {
  if (discs) discs->Reindex();
  if (tracks) tracks->Reindex();
  ClearError();
}

}  // namespace diskorax
