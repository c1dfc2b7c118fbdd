// The catalogue's workload on the table engine and on SQLite doing the same work with the
// same indexes: by default 100 000 discs with four indexes and 1 200 000 tracks with one
// (1.3 M records; DISKORA_BENCH_SCALE scales them). Each benchmark is one phase of one
// engine, run once; the three rounds are interleaved (every phase of every engine, then
// again), so that a change of the machine's load falls on all of them alike. The summary at
// the end gives each phase's ratio engine / SQLite: min, median and max over the rounds.
//
// SQLite runs in two configurations, each named in the output:
// - "fair": the engine's durability (DELETE journal, synchronous FULL: the engine's Flush is
//   fdatasync'ed), a page cache as large as the engine's caches (18 MB), memory-mapped
//   reads as the engine maps its files, no mutexes (one thread, as the engine);
// - "default": SQLite as it opens (2 MB cache, pread, serialized mutexes), as compared before.
// The durable phase commits each record on its own: the engine flushes the table and its
// indexes after every record, SQLite commits each INSERT (DELETE journal, and WAL).
// phase_peak_mb is how far the process's anonymous memory rose above its level at the
// phase's start; phase_rss_peak_mb the same for all resident memory, pages of the files the
// engine maps included.
//
// Profiling one phase: DISKORA_BENCH_DIR=/some/dir keeps the files there; a later run with
// --benchmark_filter=Tables_Seek (or Walk, Reindex) then opens them instead of appending.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <cstring>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tables/DbTable.h"

namespace {

// Times the same catalogue work on two engines and compares them. The append phases fill the
// global engine and sqlite objects, and the seek, walk and reindex phases then work on those, so
// the registration order matters. Both sides take their rows from MakeDisc and TrackKey, which
// depend only on their arguments. PhaseClock collects wall times by name, PhaseMemory watches
// memory during a phase, and main prints the ratios and removes the temporary folders after the
// last benchmark.
double Scale(const char* name, double fallback) {
  const char* v = std::getenv(name);
  return v ? std::atof(v) : fallback;
}

const int kDiscs = static_cast<int>(100000 * Scale("DISKORA_BENCH_SCALE", 1));
const int kTracksPerDisc = 12;
// Records committed one by one in the durable phase: as many discs (with their tracks) as
// DISKORA_BENCH_DURABLE_DISCS says (default 100, 1 300 records), whatever the scale.
const int kDurableDiscs = std::max(1, static_cast<int>(Scale("DISKORA_BENCH_DURABLE_DISCS", 100)));
// What the engine holds in caches of its own at most: 2048 pages of 1 KB per index file
// (five), 4 MB of table pieces per table file (two).
constexpr int kEngineCacheKb = 5 * TbxIndex::kCacheBuffers + 2 * 4096;

// A /proc/self/status value in megabytes.
double StatusMegabytes(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  // The key includes the colon. atof skips the blanks and stops at the unit, so a line with 20480
  // kB gives 20. A key that is not there gives 0.
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + std::strlen(key)) / 1024.0;
  return 0;
}

// Per-phase peak of anonymous memory (heap and stacks): what the phase itself holds. Pages of
// a file mapping are the kernel's cache of the file, as SQLite's pages in the kernel's cache
// are, and are not counted. The kernel keeps no high-water mark of anonymous memory, so a
// thread samples it every millisecond; the phase's resident peak (mapped files included) is
// given beside it from the kernel's own mark.
struct PhaseMemory {
  double start;
  double rssStart;
  // Atomic because the sampling thread writes it while the phase runs.
  std::atomic<double> peak{0};
  // Cleared by Stop to end the sampling thread, which looks at it about once a millisecond.
  std::atomic<bool> running{true};
  std::thread sampler;
  PhaseMemory() {
    malloc_trim(0);  // what an earlier phase freed is not counted as this one's
    // Writing 5 sets the kernel's resident high-water mark back to the present size. The temporary
    // stream closes at the end of the statement, so the reset is done before the starting levels
    // are read.
    std::ofstream("/proc/self/clear_refs") << "5";
    start = StatusMegabytes("RssAnon:");
    rssStart = StatusMegabytes("VmRSS:");
    peak = start;
    sampler = std::thread([this] {
      while (running) {
        Sample();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  }
  // Destroying a thread that can still be joined ends the program, so the sampler is also stopped
  // here if Peak was not called.
  ~PhaseMemory() { Stop(); }
  void Sample() {
    double now = StatusMegabytes("RssAnon:");
    // The comparison and the store are two steps. That is enough because one thread samples at a
    // time: the sampler, and after its join the caller of Peak.
    if (now > peak) peak = now;
  }
  void Stop() {
    running = false;
    // The check lets Stop run twice, once from Peak and again from the destructor.
    if (sampler.joinable()) sampler.join();
  }
  double Peak() {
    Stop();
    // One more sample after the join catches growth since the sampler's last look.
    Sample();
    return peak - start;
  }
  double ResidentPeak() const { return StatusMegabytes("VmHWM:") - rssStart; }
};

// Wall times of every round, for the summary; and each phase's memory peak.
std::map<std::string, std::vector<double>> times;
std::map<std::string, std::vector<double>> peaks;

// Starts timing when constructed. Nothing is recorded unless Stop is called, and the name must
// match the one in PrintRatios exactly for the phase to appear in the summary.
struct PhaseClock {
  std::string name;
  std::chrono::steady_clock::time_point t0 = std::chrono::steady_clock::now();
  explicit PhaseClock(std::string n) : name(std::move(n)) {}
  void Stop() {
    times[name].push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
};

// Null when the variable is not set, which the callers take as use a temporary folder.
const char* KeptDir() { return std::getenv("DISKORA_BENCH_DIR"); }

std::vector<std::string> workDirs;

std::string WorkDir(const char* engine, const char* phase) {
  std::string dir = KeptDir() ? std::string(KeptDir()) + "/" + engine + "-" + phase
                              : std::filesystem::temp_directory_path().string() + "/diskora-bench-" +
                                    std::to_string(getpid()) + "-" + engine + "-" + phase;
  // Each repetition starts with an empty folder, so anything that has files open in it must be
  // closed before this call.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // Only temporary folders are listed for removal. Repetitions list the same one again, which does
  // no harm, since removing a folder that is gone is not an error.
  if (!KeptDir()) workDirs.push_back(dir);
  return dir + "/";
}

std::string KeptWorkDir(const char* engine, const char* phase) {
  // The empty string means no folder is kept; both OpenKept methods test for it. Unlike WorkDir,
  // this deletes and creates nothing.
  return KeptDir() ? std::string(KeptDir()) + "/" + engine + "-" + phase + "/" : std::string();
}

// ---- the catalogue's data --------------------------------------------------------------

struct Disc {
  std::string id, titel, interpret, zeit;
};

// Umlauts are single bytes, so one character takes one place in a field. The literal with \xDF is
// split because the e after it would be read as another hex digit.
const char* kWords[] = {"Nacht", "Sonate", "Lieder", "Sinfonie", "Blues", "Konzert", "Walzer",
                        "Fr\xFChling", "M\xFCller", "Stra\xDF" "e", "Jazz", "Live", "Best", "Of",
                        "Greatest", "Hits", "Ballade", "Romanze", "Suite", "Oper"};

std::string Words(std::mt19937& rng, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    if (i) s += ' ';
    s += kWords[rng() % std::size(kWords)];
  }
  // 40 is the width of the Titel and Interpret fields.
  return s.substr(0, 40);
}

Disc MakeDisc(int n) {
  // The seed comes from the disc number alone, so a disc is the same for both engines and can be
  // made again without reading the tables.
  std::mt19937 rng(static_cast<unsigned>(n) * 2654435761u);
  Disc d;
  int minutes = 30 + static_cast<int>(rng() % 50), seconds = static_cast<int>(rng() % 60);
  // Seconds are not padded here but are in zeit: 45 minutes and 7 seconds start the identity with
  // 45:7 and give the time 45:07. The longest identity has 13 characters, within the field's 15.
  d.id = std::to_string(minutes) + ":" + std::to_string(seconds) + "-12-" + std::to_string(2 + rng() % 6) + ":" +
         std::to_string(rng() % 60);
  std::string number = " " + std::to_string(n);
  // The words are shortened to leave room for the number, which is never cut: for disc 100000 the
  // number takes 7 characters with its blank and the words at most 33.
  d.titel = Words(rng, 2 + static_cast<int>(rng() % 3)).substr(0, 40 - number.size()) + number;
  d.interpret = Words(rng, 2);
  d.zeit = std::to_string(minutes) + ":" + (seconds < 10 ? "0" : "") + std::to_string(seconds);
  return d;
}

std::string TrackKey(int n, int t) {
  // The zeros depend on the number modulo 256, not on its length: 5 gives 005:01, 42 gives 042:01,
  // 256 gives 256:01 and 261 gives 00261:01.
  int low = n % 256;
  std::string zeros = (low >= 1 && low <= 9) ? "00" : (low >= 10 && low <= 99) ? "0" : "";
  return zeros + std::to_string(n) + ":" + (t < 10 ? "0" : "") + std::to_string(t);
}

std::vector<std::string> SeekIdentities() {
  // The fixed seed gives both engines the same identities in the same order. There are 100000 at
  // any scale, with repeats, and each belongs to a disc in the catalogue; the remainder needs at
  // least one disc.
  std::mt19937 rng(7);
  std::vector<std::string> ids;
  for (int i = 0; i < 100000; ++i) ids.push_back(MakeDisc(1 + static_cast<int>(rng() % kDiscs)).id);
  return ids;
}

// ---- the table engine --------------------------------------------------------------------
// The running numbers are one digit wider than the catalogue's five: disc 100 000 would not
// fit them.

struct EngineCatalogue {
  std::unique_ptr<DbTable> discs, tracks;

  void Create(const std::string& dir) {
    discs = DbTable::Make(DbfFile::Define(dir + "CD_MAIN"));
    for (auto [name, type, width] : {std::tuple{"Lfd_Nr", 'N', 6}, {"CD_ID", 'C', 15}, {"Titel", 'C', 40},
                                     {"Interpret", 'C', 40}, {"Anmerkung", 'C', 20}, {"PlayList", 'C', 80},
                                     {"Tot_Zeit", 'C', 5}, {"Tot_Titel", 'N', 2}, {"PlayMode", 'N', 1}})
      discs->AddField(name, type, static_cast<uint8_t>(width), 0);
    // The fields come first, then the file, then the indexes on it, then Open. The order of the
    // indexes matters too, because Tables_WalkInIndexOrder reaches the one it wants by counting
    // NextIndex calls.
    discs->Create();
    for (auto [file, field] : {std::pair{"Interpr", "Interpret"}, {"Titel", "Titel"}, {"Lfd_Nr", "Lfd_Nr"},
                               {"CD_ID", "CD_ID"}})
      discs->AddIndex(TbxIndex::Create(dir + file, field, discs->DataFile()));
    discs->Open();
    tracks = DbTable::Make(DbfFile::Define(dir + "CD_TITLE"));
    for (auto [name, type, width] : {std::tuple{"TITLE", 'C', 15}, {"CD", 'N', 6}, {"Titel_Nr", 'N', 2},
                                     {"Titel", 'C', 40}, {"Interpret", 'C', 40}, {"Zeit", 'C', 5}})
      tracks->AddField(name, type, static_cast<uint8_t>(width), 0);
    tracks->Create();
    tracks->AddIndex(TbxIndex::Create(dir + "TITLE", "TITLE", tracks->DataFile()));
    tracks->Open();
  }

  // The files a kept run left; false when there are none.
  bool OpenKept() {
    std::string dir = KeptWorkDir("tables", "main");
    // Looking for the main table's file first avoids loading from a folder that no append phase
    // has filled.
    if (dir.empty() || !std::filesystem::exists(dir + "CD_MAIN.DBF")) return false;
    discs = DbTable::Make(DbfFile::Load(dir + "CD_MAIN"));
    // The same order as in Create, so that counting NextIndex calls leads to the same index in a
    // reopened catalogue.
    for (const char* file : {"Interpr", "Titel", "Lfd_Nr", "CD_ID"})
      discs->AddIndex(TbxIndex::OpenExisting(dir + file, discs->DataFile()));
    discs->Open();
    tracks = DbTable::Make(DbfFile::Load(dir + "CD_TITLE"));
    tracks->AddIndex(TbxIndex::OpenExisting(dir + "TITLE", tracks->DataFile()));
    tracks->Open();
    return DbError == 0;
  }

  void Append(int from, int to) {
    for (int n = from; n <= to; ++n) {
      Disc d = MakeDisc(n);
      discs->AppendBlank();
      // The record number serves as the disc number and ties the tracks to the disc. In a new
      // table filled from 1 it matches n, which the SQLite side uses.
      int r = discs->RecNo();
      discs->PutFieldByName("LFD_NR", std::to_string(r));
      discs->PutFieldByName("TITEL", d.titel);
      discs->PutFieldByName("INTERPRET", d.interpret);
      discs->PutFieldByName("ANMERKUNG", "");
      discs->PutFieldByName("CD_ID", d.id);
      discs->PutFieldByName("TOT_ZEIT", d.zeit);
      discs->PutFieldByName("TOT_TITEL", "12");
      // Update comes after the last field, so the record is handed over whole.
      discs->Update();
      for (int t = 1; t <= kTracksPerDisc; ++t) {
        tracks->AppendBlank();
        tracks->PutFieldByName("CD", std::to_string(r));
        // At most 9 characters before the title and 20 from it, well within the field's 40.
        tracks->PutFieldByName("TITEL", "Titel " + std::to_string(t) + " " + d.titel.substr(0, 20));
        tracks->PutFieldByName("INTERPRET", "");
        // Track 10 gets 4:00 and track 12 gets 4:02, so the time keeps to four characters.
        tracks->PutFieldByName("ZEIT", "4:0" + std::to_string(t % 10));
        tracks->PutFieldByName("TITEL_NR", std::to_string(t));
        tracks->PutFieldByName("TITLE", TrackKey(r, t));
        tracks->Update();
      }
    }
  }
};

// Left open by the append phase for the phases after it, until Tables_Close.
EngineCatalogue engine;

void Check(benchmark::State& state) {
  // DbError is shared by all tables. It is looked at after the timed loop, so the check costs the
  // phase nothing.
  if (DbError) state.SkipWithError(("DbError " + std::to_string(DbError) + " " + DbErrorFile).c_str());
}

// The phases after the append work on its files; with DISKORA_BENCH_DIR a phase run alone
// opens those of an earlier run.
bool EngineReady(benchmark::State& state) {
  // A catalogue already in memory is used as it is; the kept files are opened only when there is
  // none.
  if (engine.discs || engine.OpenKept()) return true;
  state.SkipWithError("no catalogue: run the append phase first (DISKORA_BENCH_DIR keeps it)");
  return false;
}

void Peaks(benchmark::State& state, PhaseMemory& memory, const std::string& phase) {
  double peak = memory.Peak();
  state.counters["phase_peak_mb"] = peak;
  state.counters["phase_rss_peak_mb"] = memory.ResidentPeak();
  peaks[phase].push_back(peak);
}

// A durable commit of each record: the table file and every index flushed after it.
void AppendDurably(EngineCatalogue& c, int from, int to) {
  for (int n = from; n <= to; ++n) {
    Disc d = MakeDisc(n);
    c.discs->AppendBlank();
    int r = c.discs->RecNo();
    c.discs->PutFieldByName("LFD_NR", std::to_string(r));
    c.discs->PutFieldByName("TITEL", d.titel);
    c.discs->PutFieldByName("INTERPRET", d.interpret);
    c.discs->PutFieldByName("CD_ID", d.id);
    c.discs->PutFieldByName("TOT_ZEIT", d.zeit);
    c.discs->PutFieldByName("TOT_TITEL", "12");
    c.discs->Update();
    c.discs->Flush();
    for (int t = 1; t <= kTracksPerDisc; ++t) {
      c.tracks->AppendBlank();
      c.tracks->PutFieldByName("CD", std::to_string(r));
      c.tracks->PutFieldByName("TITEL", "Titel " + std::to_string(t) + " " + d.titel.substr(0, 20));
      c.tracks->PutFieldByName("ZEIT", "4:0" + std::to_string(t % 10));
      c.tracks->PutFieldByName("TITEL_NR", std::to_string(t));
      c.tracks->PutFieldByName("TITLE", TrackKey(r, t));
      c.tracks->Update();
      c.tracks->Flush();
    }
  }
}

void Tables_Append(benchmark::State& state) {
  PhaseMemory memory;
  for (auto _ : state) {
    PhaseClock clock("append/engine");
    AutoFlush = false;
    engine.discs.reset();
    engine.tracks.reset();
    engine.Create(WorkDir("tables", "main"));
    engine.Append(1, kDiscs);
    engine.discs->Flush();
    engine.tracks->Flush();
    clock.Stop();
  }
  Check(state);
  state.counters["records"] = kDiscs * (1.0 + kTracksPerDisc);
  Peaks(state, memory, "append/engine");
}

void Tables_Durable(benchmark::State& state) {
  for (auto _ : state) {
    PhaseClock clock("durable/engine");
    AutoFlush = true;
    EngineCatalogue flushed;
    flushed.Create(WorkDir("tables", "flush"));
    AppendDurably(flushed, 1, kDurableDiscs);
    flushed.discs.reset();
    flushed.tracks.reset();
    clock.Stop();
  }
  AutoFlush = false;
  Check(state);
  state.SetLabel("table and indexes flushed after each record");
  state.counters["records"] = kDurableDiscs * (1.0 + kTracksPerDisc);
}

void Tables_Seek(benchmark::State& state) {
  if (!EngineReady(state)) return;
  auto ids = SeekIdentities();
  PhaseMemory memory;
  int found = 0;
  for (auto _ : state) {
    PhaseClock clock("seek/engine");
    for (const auto& id : ids) {
      engine.discs->BlankRecord();
      engine.discs->PutFieldByName("CD_ID", id);
      engine.discs->Seek();
      found += engine.discs->Found();
    }
    clock.Stop();
  }
  Check(state);
  state.counters["found"] = found;
  Peaks(state, memory, "seek/engine");
}

void Tables_Walk(benchmark::State& state) {
  if (!EngineReady(state)) return;
  PhaseMemory memory;
  long rows = 0, bytes = 0;
  for (auto _ : state) {
    PhaseClock clock("walk/engine");
    engine.discs->NextIndex();  // LFD_NR
    engine.discs->NextIndex();  // TITEL
    for (auto* t : {engine.discs.get(), engine.tracks.get()}) {
      t->First();
      uint16_t fields = t->FieldCount();
      while (!DbError) {
        for (uint16_t n = 1; n <= fields; ++n) bytes += static_cast<long>(t->GetFieldView(n).size());
        ++rows;
        t->Skip(1);
        if (t->Eof()) break;
      }
    }
    engine.discs->NextIndex();
    engine.discs->NextIndex();  // CD_ID again
    clock.Stop();
  }
  Check(state);
  state.counters["records"] = static_cast<double>(rows);
  Peaks(state, memory, "walk/engine");
}

void Tables_Reindex(benchmark::State& state) {
  if (!EngineReady(state)) return;
  PhaseMemory memory;
  for (auto _ : state) {
    PhaseClock clock("reindex/engine");
    engine.discs->Reindex();
    engine.tracks->Reindex();
    clock.Stop();
  }
  Check(state);
  Peaks(state, memory, "reindex/engine");
}

// ---- SQLite ------------------------------------------------------------------------------

enum class SqliteConfig { kFair, kDefault, kFairWal };

const char* ConfigName(SqliteConfig c) {
  switch (c) {
    case SqliteConfig::kFair: return "sqlite fair";
    case SqliteConfig::kDefault: return "sqlite default";
    case SqliteConfig::kFairWal: return "sqlite fair WAL";
  }
  return "";
}

struct SqliteCatalogue {
  // All three are null while nothing is open. OpenKept sets only db, since the later phases insert
  // nothing.
  sqlite3* db = nullptr;
  sqlite3_stmt* disc = nullptr;
  sqlite3_stmt* track = nullptr;

  void Exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
      std::fprintf(stderr, "sqlite: %s\n", err);
      sqlite3_free(err);
    }
  }
  void OpenDb(const std::string& path, SqliteConfig config) {
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    flags |= config == SqliteConfig::kDefault ? SQLITE_OPEN_FULLMUTEX : SQLITE_OPEN_NOMUTEX;
    sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    Exec("PRAGMA synchronous=FULL");
    if (config == SqliteConfig::kDefault) return;
    std::string cache = "PRAGMA cache_size=-" + std::to_string(kEngineCacheKb);
    Exec(cache.c_str());
    Exec("PRAGMA mmap_size=17179869184");
    Exec(config == SqliteConfig::kFairWal ? "PRAGMA journal_mode=WAL" : "PRAGMA journal_mode=DELETE");
  }
  bool OpenKept(SqliteConfig config) {
    std::string dir = KeptWorkDir(config == SqliteConfig::kDefault ? "sqlite-default" : "sqlite-fair", "main");
    if (dir.empty() || !std::filesystem::exists(dir + "catalogue.db")) return false;
    OpenDb(dir + "catalogue.db", config);
    return db != nullptr;
  }
  void Create(const std::string& dir, SqliteConfig config) {
    OpenDb(dir + "catalogue.db", config);
    Exec("CREATE TABLE cd_main(lfd_nr INTEGER, cd_id TEXT, titel TEXT, interpret TEXT, anmerkung TEXT,"
         " playlist TEXT, tot_zeit TEXT, tot_titel INTEGER, playmode INTEGER);"
         "CREATE INDEX interpr ON cd_main(interpret); CREATE INDEX titel ON cd_main(titel);"
         "CREATE INDEX lfd_nr ON cd_main(lfd_nr); CREATE INDEX cd_id ON cd_main(cd_id);"
         "CREATE TABLE cd_title(title TEXT, cd INTEGER, titel_nr INTEGER, titel TEXT, interpret TEXT, zeit TEXT);"
         "CREATE INDEX title ON cd_title(title);");
    sqlite3_prepare_v2(db, "INSERT INTO cd_main VALUES(?,?,?,?,'','',?,12,NULL)", -1, &disc, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO cd_title VALUES(?,?,?,?,'',?)", -1, &track, nullptr);
  }
  void Append(int from, int to) {
    for (int n = from; n <= to; ++n) {
      Disc d = MakeDisc(n);
      sqlite3_bind_int(disc, 1, n);
      sqlite3_bind_text(disc, 2, d.id.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(disc, 3, d.titel.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(disc, 4, d.interpret.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(disc, 5, d.zeit.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(disc);
      sqlite3_reset(disc);
      for (int t = 1; t <= kTracksPerDisc; ++t) {
        std::string titel = "Titel " + std::to_string(t) + " " + d.titel.substr(0, 20);
        std::string zeit = "4:0" + std::to_string(t % 10);
        sqlite3_bind_text(track, 1, TrackKey(n, t).c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(track, 2, n);
        sqlite3_bind_int(track, 3, t);
        sqlite3_bind_text(track, 4, titel.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(track, 5, zeit.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(track);
        sqlite3_reset(track);
      }
    }
  }
  void Close() {
    sqlite3_finalize(disc);
    sqlite3_finalize(track);
    disc = track = nullptr;
    sqlite3_close(db);
    db = nullptr;
  }
};

SqliteCatalogue sqliteFair, sqliteDefault;

SqliteCatalogue& Catalogue(SqliteConfig c) { return c == SqliteConfig::kDefault ? sqliteDefault : sqliteFair; }

bool SqliteReady(benchmark::State& state, SqliteConfig c) {
  if (Catalogue(c).db || Catalogue(c).OpenKept(c)) return true;
  state.SkipWithError("no catalogue: run the append phase first (DISKORA_BENCH_DIR keeps it)");
  return false;
}

SqliteConfig ConfigOf(benchmark::State& state) { return static_cast<SqliteConfig>(state.range(0)); }
std::string Phase(const char* phase, SqliteConfig c) { return std::string(phase) + "/" + ConfigName(c); }

void Sqlite_Append(benchmark::State& state) {
  SqliteConfig c = ConfigOf(state);
  SqliteCatalogue& s = Catalogue(c);
  PhaseMemory memory;
  for (auto _ : state) {
    PhaseClock clock(Phase("append", c));
    if (s.db) s.Close();
    s.Create(WorkDir(c == SqliteConfig::kDefault ? "sqlite-default" : "sqlite-fair", "main"), c);
    s.Exec("BEGIN");
    s.Append(1, kDiscs);
    s.Exec("COMMIT");
    clock.Stop();
  }
  state.SetLabel(ConfigName(c));
  state.counters["records"] = kDiscs * (1.0 + kTracksPerDisc);
  Peaks(state, memory, Phase("append", c));
}

void Sqlite_Durable(benchmark::State& state) {
  SqliteConfig c = ConfigOf(state);
  for (auto _ : state) {
    PhaseClock clock(Phase("durable", c));
    SqliteCatalogue each;
    each.Create(WorkDir("sqlite", "flush"), c);
    each.Append(1, kDurableDiscs);
    each.Close();
    clock.Stop();
  }
  state.SetLabel(std::string(ConfigName(c)) + ", each INSERT committed");
  state.counters["records"] = kDurableDiscs * (1.0 + kTracksPerDisc);
}

// The fair configuration seeks inside one read transaction (no lock and journal check per
// SELECT, as the engine has none); the default one in autocommit, as compared before.
void Sqlite_Seek(benchmark::State& state) {
  SqliteConfig c = ConfigOf(state);
  if (!SqliteReady(state, c)) return;
  SqliteCatalogue& s = Catalogue(c);
  bool inTransaction = c != SqliteConfig::kDefault;
  auto ids = SeekIdentities();
  PhaseMemory memory;
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(s.db, "SELECT * FROM cd_main WHERE cd_id = ? LIMIT 1", -1, &q, nullptr);
  int found = 0;
  for (auto _ : state) {
    PhaseClock clock(Phase("seek", c));
    if (inTransaction) s.Exec("BEGIN");
    for (const auto& id : ids) {
      sqlite3_bind_text(q, 1, id.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(q) == SQLITE_ROW) {
        ++found;
        benchmark::DoNotOptimize(sqlite3_column_text(q, 2));
      }
      sqlite3_reset(q);
    }
    if (inTransaction) s.Exec("COMMIT");
    clock.Stop();
  }
  sqlite3_finalize(q);
  state.SetLabel(std::string(ConfigName(c)) + (inTransaction ? ", one read transaction" : ", autocommit"));
  state.counters["found"] = found;
  Peaks(state, memory, Phase("seek", c));
}

void Sqlite_Walk(benchmark::State& state) {
  SqliteConfig c = ConfigOf(state);
  if (!SqliteReady(state, c)) return;
  SqliteCatalogue& s = Catalogue(c);
  PhaseMemory memory;
  long rows = 0, bytes = 0;
  for (auto _ : state) {
    PhaseClock clock(Phase("walk", c));
    for (const char* sql : {"SELECT * FROM cd_main ORDER BY titel", "SELECT * FROM cd_title ORDER BY title"}) {
      sqlite3_stmt* q = nullptr;
      sqlite3_prepare_v2(s.db, sql, -1, &q, nullptr);
      while (sqlite3_step(q) == SQLITE_ROW) {
        for (int col = 0; col < sqlite3_column_count(q); ++col) bytes += sqlite3_column_bytes(q, col);
        ++rows;
      }
      sqlite3_finalize(q);
    }
    clock.Stop();
  }
  state.SetLabel(ConfigName(c));
  state.counters["records"] = static_cast<double>(rows);
  Peaks(state, memory, Phase("walk", c));
}

void Sqlite_Reindex(benchmark::State& state) {
  SqliteConfig c = ConfigOf(state);
  if (!SqliteReady(state, c)) return;
  PhaseMemory memory;
  for (auto _ : state) {
    PhaseClock clock(Phase("reindex", c));
    Catalogue(c).Exec("REINDEX");
    clock.Stop();
  }
  state.SetLabel(ConfigName(c));
  Peaks(state, memory, Phase("reindex", c));
}

void CloseAll(benchmark::State& state) {
  for (auto _ : state) {
    engine.discs.reset();
    engine.tracks.reset();
    if (sqliteFair.db) sqliteFair.Close();
    if (sqliteDefault.db) sqliteDefault.Close();
  }
}

// Three rounds, each every phase of every engine, so that the rounds interleave.
void RegisterRounds() {
  const int kRounds = std::max(1, static_cast<int>(Scale("DISKORA_BENCH_ROUNDS", 3)));
  auto one = [](benchmark::internal::Benchmark* b) {
    b->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
  };
  const int64_t fair = static_cast<int64_t>(SqliteConfig::kFair), plain = static_cast<int64_t>(SqliteConfig::kDefault),
                wal = static_cast<int64_t>(SqliteConfig::kFairWal);
  for (int round = 1; round <= kRounds; ++round) {
    std::string r = "/round:" + std::to_string(round);
    one(benchmark::RegisterBenchmark(("Tables_Append" + r).c_str(), Tables_Append));
    one(benchmark::RegisterBenchmark(("Sqlite_Append" + r).c_str(), Sqlite_Append)->Arg(fair)->Arg(plain));
    one(benchmark::RegisterBenchmark(("Tables_Durable" + r).c_str(), Tables_Durable));
    one(benchmark::RegisterBenchmark(("Sqlite_Durable" + r).c_str(), Sqlite_Durable)->Arg(fair)->Arg(wal)->Arg(plain));
    one(benchmark::RegisterBenchmark(("Tables_Seek" + r).c_str(), Tables_Seek));
    one(benchmark::RegisterBenchmark(("Sqlite_Seek" + r).c_str(), Sqlite_Seek)->Arg(fair)->Arg(plain));
    one(benchmark::RegisterBenchmark(("Tables_Walk" + r).c_str(), Tables_Walk));
    one(benchmark::RegisterBenchmark(("Sqlite_Walk" + r).c_str(), Sqlite_Walk)->Arg(fair)->Arg(plain));
    one(benchmark::RegisterBenchmark(("Tables_Reindex" + r).c_str(), Tables_Reindex));
    one(benchmark::RegisterBenchmark(("Sqlite_Reindex" + r).c_str(), Sqlite_Reindex)->Arg(fair)->Arg(plain));
  }
  benchmark::RegisterBenchmark("CloseAll", CloseAll)->Iterations(1);
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Per phase and configuration: the engine's and SQLite's medians, and min / median / max of
// the per-round ratios (round i of the engine against round i of SQLite). Also one line per
// row in a form the report script reads ("ratio|phase|against|...").
void PrintRatios() {
  struct Pair {
    const char* phase;
    const char* against;
  } pairs[] = {
      {"append", "sqlite fair"},   {"append", "sqlite default"}, {"durable", "sqlite fair"},
      {"durable", "sqlite fair WAL"}, {"durable", "sqlite default"}, {"seek", "sqlite fair"},
      {"seek", "sqlite default"},  {"walk", "sqlite fair"},     {"walk", "sqlite default"},
      {"reindex", "sqlite fair"},  {"reindex", "sqlite default"},
  };
  int records = static_cast<int>(kDiscs * (1.0 + kTracksPerDisc));
  std::printf("\nengine / SQLite at %d records, per round (min / median / max):\n", records);
  for (const auto& p : pairs) {
    std::string e = std::string(p.phase) + "/engine", q = std::string(p.phase) + "/" + p.against;
    if (!times.count(e) || !times.count(q)) continue;
    std::vector<double> ratios;
    for (size_t i = 0; i < std::min(times[e].size(), times[q].size()); ++i)
      if (times[q][i] > 0) ratios.push_back(times[e][i] / times[q][i]);
    std::sort(ratios.begin(), ratios.end());
    if (ratios.empty()) continue;
    double em = Median(times[e]), qm = Median(times[q]);
    std::printf("  %-8s vs %-16s %9.3f s / %9.3f s   %5.2f / %5.2f / %5.2f x\n", p.phase, p.against, em, qm,
                ratios.front(), Median(ratios), ratios.back());
    std::printf("ratio|%d|%s|%s|%.4f|%.4f|%.4f|%.4f|%.4f|%zu\n", records, p.phase, p.against, em, qm, ratios.front(),
                Median(ratios), ratios.back(), ratios.size());
  }
  std::printf("\nmemory peak of each phase, MB (median over the rounds):\n");
  for (const char* phase : {"append", "seek", "walk", "reindex"}) {
    double e = Median(peaks[std::string(phase) + "/engine"]);
    double f = Median(peaks[std::string(phase) + "/sqlite fair"]);
    double d = Median(peaks[std::string(phase) + "/sqlite default"]);
    std::printf("  %-8s engine %7.1f   sqlite fair %7.1f   sqlite default %7.1f\n", phase, e, f, d);
    std::printf("memory|%d|%s|%.2f|%.2f|%.2f\n", records, phase, e, f, d);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // No mutexes for the connection that asks for none (the fair one); the default connection
  // asks for its serialized mutexes itself.
  sqlite3_config(SQLITE_CONFIG_MULTITHREAD);
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  RegisterRounds();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintRatios();
  for (const auto& dir : workDirs) std::filesystem::remove_all(dir);
  return 0;
}
