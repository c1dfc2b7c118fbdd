// check: the checks the player runs when it opens the catalogue, printed as
// findings; --repair mends as the player mends at its start, and says what
// it changed.
//
// A plain check changes nothing: the tables are opened with their index
// files as they are (OpenCatalogue would rebuild what disagrees), so the
// check also runs beside a player. --repair takes the catalogue's lock, opens
// it as the player does (OpenCatalogue: missing, damaged and disagreeing
// indexes rebuilt), then repairs as the player does (RepairCatalogue).
#include <cstdio>
#include <cstring>
#include <memory>

#include "catalogue/CatalogueCheck.h"
#include "catalogue/CatalogueLock.h"
#include "catalogue/CatalogueSchema.h"
#include "catalogue/tool/Commands.h"
#include "catalogue/tool/EngineError.h"
#include "tables/DbError.h"
#include "tables/DbTable.h"

namespace diskorax::tool {

namespace {

constexpr const char* kCheckUsage =
    "usage: diskora-catalogue [--catalogue DIR] check [--repair]\n"
    "\n"
    "The checks the player runs when it opens its catalogue: every index file against\n"
    "its table, disc records without running number or identity, track records of no\n"
    "disc, running numbers used twice, discs that lack track records. One line a\n"
    "finding; nothing is changed. --repair mends as the player does at its start\n"
    "(indexes rebuilt, blank discs and stray tracks marked deleted) and says what it\n"
    "changed; it refuses while a player has the catalogue open.\n";

void ClearError() {
  DbError = 0;
  DbErrorFile.clear();
}

struct Table {
  const char* name;
  std::vector<const char*> fields;    // the catalogue's, in order
  std::vector<const char*> indexes;   // as attached: the last is master
};

const Table kDiscs = {"CD_MAIN",
                      {"LFD_NR", "CD_ID", "TITEL", "INTERPRET", "ANMERKUNG", "PLAYLIST", "TOT_ZEIT", "TOT_TITEL",
                       "PLAYMODE"},
                      {"INTERPR", "TITEL", "LFD_NR", "CD_ID"}};
const Table kTracks = {"CD_TITLE", {"TITLE", "CD", "TITEL_NR", "TITEL", "INTERPRET", "ZEIT"}, {"TITLE"}};

struct Finding {
  std::string index;   // the index file it is about, if any
  std::string text;
};

// The table with the index files it has, each as it is. Index files that are
// missing or refused become findings instead.
std::unique_ptr<DbTable> OpenAsTheyAre(const std::string& dir, const Table& t, std::vector<Finding>& findings,
                                       std::string* why) {
  ClearError();
  const std::string file = std::string(t.name) + ".DBF";
  if (int e = FileExists(dir + file)) {
    *why = file + ": " + EngineErrorText(static_cast<uint16_t>(e));
    return nullptr;
  }
  std::unique_ptr<DbTable> table = DbTable::Make(DbfFile::Load(dir + t.name));
  if (!table || DbError) {
    *why = file + ": " + EngineErrorText(DbError);
    ClearError();
    return nullptr;
  }
  bool catalogue = table->FieldCount() == t.fields.size();
  for (uint16_t i = 1; catalogue && i <= t.fields.size(); ++i)
    catalogue = table->GetFieldDescriptor(i).Name() == t.fields[i - 1];
  if (!catalogue || DbError) {
    *why = file + ": not a catalogue table (its fields are not the catalogue's)";
    ClearError();
    return nullptr;
  }
  for (const char* x : t.indexes) {
    const std::string index = std::string(x) + ".TBX";
    if (FileExists(dir + index) != 0) {
      findings.push_back({index, index + " is missing"});
      ClearError();
      continue;
    }
    std::unique_ptr<TbxIndex> opened = TbxIndex::OpenExisting(dir + x, table->DataFile());
    if (!opened || DbError) {
      findings.push_back({index, index + " is not an index file the engine can read (" + EngineErrorText(DbError) + ")"});
      ClearError();
      continue;
    }
    table->AddIndex(std::move(opened));
    if (DbError) {
      findings.push_back({index, index + " cannot be attached to " + file + " (" + EngineErrorText(DbError) + ")"});
      ClearError();
    }
  }
  table->Open();
  if (DbError) {
    *why = file + ": " + EngineErrorText(DbError);
    ClearError();
    return nullptr;
  }
  for (int i : table->DamagedIndexes()) {
    std::string name = table->Index(i)->FileName();
    name = name.substr(name.rfind('/') + 1);
    findings.push_back({name, name + " was left in the middle of a change"});
  }
  ClearError();
  return table;
}

// The findings of a plain check; false with `why` when the tables cannot be
// read at all.
bool Findings(const std::string& dir, std::vector<Finding>& findings, std::string* why) {
  std::unique_ptr<DbTable> discs = OpenAsTheyAre(dir, kDiscs, findings, why);
  if (!discs) return false;
  std::unique_ptr<DbTable> tracks = OpenAsTheyAre(dir, kTracks, findings, why);
  if (!tracks) return false;
  for (const CatalogueFinding& f : CheckCatalogue(discs.get(), tracks.get()))
    findings.push_back({f.kind == CatalogueFinding::Kind::kIndexDisagrees ? f.file : std::string(), f.text});
  return true;
}

}  // namespace

int Check(const Context& c, const Args& args) {
  if (WantsHelp(args)) return Usage(kCheckUsage);
  bool repair = false;
  for (const auto& a : args) {
    if (a == "--repair") repair = true;
    else return Usage(kCheckUsage, "unknown argument \"" + a + "\"");
  }

  CatalogueLock lock;
  if (repair) {
    CatalogueLock::Result r = lock.Acquire(c.dir);
    if (r == CatalogueLock::Result::kHeldElsewhere) {
      pid_t holder = CatalogueLock::Holder(c.dir);
      return Refuse("the catalogue in " + c.dir + " is open in a player" +
                    (holder ? " (process " + std::to_string(holder) + ")" : std::string()) + "; close it first");
    }
    if (r == CatalogueLock::Result::kFailed)
      return Refuse("cannot lock the catalogue in " + c.dir + ": " + std::strerror(lock.Error()));
  }

  std::vector<Finding> findings;
  std::string why;
  if (!Findings(c.dir, findings, &why)) return Refuse("cannot check the catalogue in " + c.dir + ": " + why);
  if (!repair) {
    for (const auto& f : findings) std::printf("%s\n", f.text.c_str());
    std::printf("%zu finding%s\n", findings.size(), findings.size() == 1 ? "" : "s");
    return kDone;
  }

  // The indexes the check found wanting are rebuilt by the opening itself.
  std::vector<Finding> indexFindings;
  for (const auto& f : findings)
    if (!f.index.empty()) indexFindings.push_back(f);
  CatalogueTables tables = OpenCatalogue(c.dir);
  if (!tables.Open()) return Refuse("cannot open the catalogue in " + c.dir + ": " + tables.failedFile);
  size_t changes = 0;
  if (tables.rebuiltIndexes > 0) {
    for (const auto& f : indexFindings) std::printf("rebuilt %s: %s\n", f.index.c_str(), f.text.c_str());
    int more = tables.rebuiltIndexes - static_cast<int>(indexFindings.size());
    if (more > 0) std::printf("rebuilt %d more index file%s with them\n", more, more == 1 ? "" : "s");
    changes += static_cast<size_t>(tables.rebuiltIndexes);
  }
  for (const CatalogueFinding& f : RepairCatalogue(tables.discs.get(), tables.tracks.get())) {
    std::printf("%s\n", f.text.c_str());
    ++changes;
  }
  tables = CatalogueTables{};

  // What the repair leaves alone holds the user's own texts.
  std::vector<Finding> left;
  if (!Findings(c.dir, left, &why)) return Refuse("cannot check the repaired catalogue in " + c.dir + ": " + why);
  for (const auto& f : left) std::printf("left alone: %s\n", f.text.c_str());
  std::printf("%zu change%s, %zu finding%s left\n", changes, changes == 1 ? "" : "s", left.size(),
              left.size() == 1 ? "" : "s");
  return kDone;
}

}  // namespace diskorax::tool
