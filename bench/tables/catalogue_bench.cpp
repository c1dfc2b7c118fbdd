// The catalogue's workload on the table engine and on SQLite doing the same work with the
// same indexes: 100 000 discs with four indexes, 1 200 000 tracks with one. Each benchmark
// is one phase, run once per repetition (three), in registration order; both engines run in
// one process and the summary at the end gives each phase's ratio (engine / SQLite, medians).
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

// A scale of 0.01 gives 1000 discs and 12000 tracks. Kept files should be used with the scale they
// were made with, because SeekIdentities draws its discs from this range.
const int kDiscs = static_cast<int>(100000 * Scale("DISKORA_BENCH_SCALE", 1));
const int kTracksPerDisc = 12;
// The share of the discs used by the phases that commit each record: 0.1 of 100000 is 10000 discs,
// or 130000 records.
const double kFlushShare = Scale("DISKORA_BENCH_FLUSH_SCALE", 0.1);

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

// Wall times of every repetition, for the summary.
std::map<std::string, std::vector<double>> times;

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

void Tables_AppendAutoFlushOff(benchmark::State& state) {
  PhaseMemory memory;
  for (auto _ : state) {
    PhaseClock clock("append");
    AutoFlush = false;
    // The tables of the last repetition are released before WorkDir deletes their folder.
    engine.discs.reset();
    engine.tracks.reset();
    engine.Create(WorkDir("tables", "main"));
    engine.Append(1, kDiscs);
    // Flushing is inside the timed part, as the COMMIT is on the SQLite side.
    engine.discs->Flush();
    engine.tracks->Flush();
    clock.Stop();
  }
  Check(state);
  state.counters["records"] = kDiscs * (1.0 + kTracksPerDisc);
  // Peak is read first because it stops the sampling thread; ResidentPeak then only reads the
  // kernel's mark.
  state.counters["phase_peak_mb"] = memory.Peak();
  state.counters["phase_rss_peak_mb"] = memory.ResidentPeak();
}

// Not the same durability as SQLite's commit per record: AutoFlush commits the table file
// after each record, but the indexes only at the end.
void Tables_AppendAutoFlushOn_UnequalDurability(benchmark::State& state) {
  // At least one disc, so the record count is not zero at a very small scale.
  int discs = std::max(1, static_cast<int>(kDiscs * kFlushShare));
  for (auto _ : state) {
    PhaseClock clock("append, commit per record (unequal durability)");
    AutoFlush = true;
    // A catalogue of its own in another folder, so the global one stays as the append phase left
    // it.
    EngineCatalogue flushed;
    flushed.Create(WorkDir("tables", "flush"));
    flushed.Append(1, discs);
    // Releasing the tables before the clock stops counts the work on the indexes at the end.
    flushed.discs.reset();
    flushed.tracks.reset();
    clock.Stop();
  }
  // Set back so that the later phases do not commit each record.
  AutoFlush = false;
  Check(state);
  state.SetLabel("table file committed per record, indexes at the end");
  state.counters["records"] = discs * (1.0 + kTracksPerDisc);
  // A rate turned round is seconds for each record: 130000 records in 26 s give 200 microseconds.
  state.counters["us_per_record"] = benchmark::Counter(discs * (1.0 + kTracksPerDisc),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Tables_SeekIdentities(benchmark::State& state) {
  if (!EngineReady(state)) return;
  // Made before PhaseMemory starts, so the list itself is not counted as memory of the phase.
  auto ids = SeekIdentities();
  PhaseMemory memory;
  int found = 0;
  for (auto _ : state) {
    PhaseClock clock("seek");
    for (const auto& id : ids) {
      // Seek takes no argument: the key is passed in the record's CD_ID field, and blanking first
      // leaves nothing of the last record found.
      engine.discs->BlankRecord();
      engine.discs->PutFieldByName("CD_ID", id);
      engine.discs->Seek();
      found += engine.discs->Found();
    }
    clock.Stop();
  }
  Check(state);
  state.counters["found"] = found;
  state.counters["phase_peak_mb"] = memory.Peak();
  state.counters["phase_rss_peak_mb"] = memory.ResidentPeak();
}

void Tables_WalkInIndexOrder(benchmark::State& state) {
  if (!EngineReady(state)) return;
  PhaseMemory memory;
  long rows = 0, bytes = 0;
  for (auto _ : state) {
    PhaseClock clock("walk");
    engine.discs->NextIndex();  // LFD_NR
    engine.discs->NextIndex();  // TITEL
    // Discs are read by title and tracks by their only index, matching the two ORDER BY queries on
    // the SQLite side.
    for (auto* t : {engine.discs.get(), engine.tracks.get()}) {
      t->First();
      while (!DbError) {
        // Fields are numbered from 1. Every field is fetched, so the walk pays for the whole
        // record and not just the index.
        for (uint16_t n = 1; n <= t->FieldCount(); ++n) bytes += static_cast<long>(t->GetField(n).size());
        ++rows;
        t->Skip(1);
        // Tested right after the skip, so the position past the last record is not counted as a
        // row.
        if (t->Eof()) break;
      }
    }
    // There are four indexes, so two more steps after the first two come round to the start.
    // Without them the next repetition would walk in another order.
    engine.discs->NextIndex();
    engine.discs->NextIndex();  // CD_ID again
    clock.Stop();
  }
  Check(state);
  state.counters["records"] = static_cast<double>(rows);
  state.counters["phase_peak_mb"] = memory.Peak();
  state.counters["phase_rss_peak_mb"] = memory.ResidentPeak();
}

void Tables_Reindex(benchmark::State& state) {
  if (!EngineReady(state)) return;
  PhaseMemory memory;
  for (auto _ : state) {
    PhaseClock clock("reindex");
    engine.discs->Reindex();
    engine.tracks->Reindex();
    clock.Stop();
  }
  Check(state);
  state.counters["phase_peak_mb"] = memory.Peak();
  state.counters["phase_rss_peak_mb"] = memory.ResidentPeak();
}

// Not part of the summary. It releases the tables before the SQLite phases take their starting
// memory levels.
void Tables_Close(benchmark::State& state) {
  for (auto _ : state) {
    engine.discs.reset();
    engine.tracks.reset();
  }
}

// ---- SQLite ------------------------------------------------------------------------------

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
      // The message is allocated by SQLite and must be freed with its own function.
      sqlite3_free(err);
    }
  }
  bool OpenKept() {
    std::string dir = KeptWorkDir("sqlite", "main");
    // The file must exist before it is opened, because sqlite3_open would otherwise make an empty
    // database.
    if (dir.empty() || !std::filesystem::exists(dir + "catalogue.db")) return false;
    return sqlite3_open((dir + "catalogue.db").c_str(), &db) == SQLITE_OK;
  }
  void Create(const std::string& dir) {
    sqlite3_open((dir + "catalogue.db").c_str(), &db);
    Exec("CREATE TABLE cd_main(lfd_nr INTEGER, cd_id TEXT, titel TEXT, interpret TEXT, anmerkung TEXT,"
         " playlist TEXT, tot_zeit TEXT, tot_titel INTEGER, playmode INTEGER);"
         "CREATE INDEX interpr ON cd_main(interpret); CREATE INDEX titel ON cd_main(titel);"
         "CREATE INDEX lfd_nr ON cd_main(lfd_nr); CREATE INDEX cd_id ON cd_main(cd_id);"
         "CREATE TABLE cd_title(title TEXT, cd INTEGER, titel_nr INTEGER, titel TEXT, interpret TEXT, zeit TEXT);"
         "CREATE INDEX title ON cd_title(title);");
    // Prepared after the tables exist, since SQLite checks a statement against the schema. The
    // fixed values stand for the fields that are the same or blank on every disc.
    sqlite3_prepare_v2(db, "INSERT INTO cd_main VALUES(?,?,?,?,'','',?,12,NULL)", -1, &disc, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO cd_title VALUES(?,?,?,?,'',?)", -1, &track, nullptr);
  }
  // Without a surrounding BEGIN each step is its own transaction. The caller thus chooses between
  // one commit for everything and one for each record.
  void Append(int from, int to) {
    for (int n = from; n <= to; ++n) {
      Disc d = MakeDisc(n);
      sqlite3_bind_int(disc, 1, n);
      sqlite3_bind_text(disc, 2, d.id.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(disc, 3, d.titel.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(disc, 4, d.interpret.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(disc, 5, d.zeit.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(disc);
      // A statement must be reset before new values can be bound to it.
      sqlite3_reset(disc);
      for (int t = 1; t <= kTracksPerDisc; ++t) {
        std::string titel = "Titel " + std::to_string(t) + " " + d.titel.substr(0, 20);
        std::string zeit = "4:0" + std::to_string(t % 10);
        // The key is a temporary that is gone after this line, so SQLite has to take its own copy,
        // which SQLITE_TRANSIENT asks for.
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
    // Statements are finalized first because sqlite3_close refuses while there are any left. Null
    // ones, as after OpenKept, are accepted.
    sqlite3_finalize(disc);
    sqlite3_finalize(track);
    disc = track = nullptr;
    sqlite3_close(db);
    // The null tells SqliteReady and Sqlite_Close that nothing is open.
    db = nullptr;
  }
};

SqliteCatalogue sqlite;

bool SqliteReady(benchmark::State& state) {
  if (sqlite.db || sqlite.OpenKept()) return true;
  state.SkipWithError("no catalogue: run the append phase first (DISKORA_BENCH_DIR keeps it)");
  return false;
}

void Sqlite_AppendOneTransaction(benchmark::State& state) {
  PhaseMemory memory;
  for (auto _ : state) {
    PhaseClock clock("sqlite append");
    // The old database is closed before WorkDir deletes its folder.
    if (sqlite.db) sqlite.Close();
    sqlite.Create(WorkDir("sqlite", "main"));
    // One transaction round all inserts, so there is a single commit, at the end.
    sqlite.Exec("BEGIN");
    sqlite.Append(1, kDiscs);
    sqlite.Exec("COMMIT");
    clock.Stop();
  }
  state.counters["records"] = kDiscs * (1.0 + kTracksPerDisc);
  state.counters["phase_peak_mb"] = memory.Peak();
  state.counters["phase_rss_peak_mb"] = memory.ResidentPeak();
}

void Sqlite_AppendCommitEachRecord(benchmark::State& state) {
  int discs = std::max(1, static_cast<int>(kDiscs * kFlushShare));
  for (auto _ : state) {
    PhaseClock clock("sqlite append, commit per record");
    // A separate database, so the one the later phases read is not touched. No BEGIN is given, so
    // every insert commits.
    SqliteCatalogue each;
    each.Create(WorkDir("sqlite", "flush"));
    each.Append(1, discs);
    each.Close();
    clock.Stop();
  }
  state.SetLabel("table and indexes committed per record");
  state.counters["records"] = discs * (1.0 + kTracksPerDisc);
  state.counters["us_per_record"] = benchmark::Counter(discs * (1.0 + kTracksPerDisc),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// range(0): 0 = autocommit (a lock and a journal check per SELECT), 1 = inside one read
// transaction.
void Sqlite_SeekIdentities(benchmark::State& state) {
  if (!SqliteReady(state)) return;
  bool inTransaction = state.range(0) == 1;
  auto ids = SeekIdentities();
  PhaseMemory memory;
  sqlite3_stmt* q = nullptr;
  // Prepared once outside the timed part. LIMIT 1 stops at the first match, as two discs can have
  // the same identity.
  sqlite3_prepare_v2(sqlite.db, "SELECT * FROM cd_main WHERE cd_id = ? LIMIT 1", -1, &q, nullptr);
  int found = 0;
  for (auto _ : state) {
    PhaseClock clock(inTransaction ? "sqlite seek, one read transaction" : "sqlite seek, autocommit");
    if (inTransaction) sqlite.Exec("BEGIN");
    for (const auto& id : ids) {
      sqlite3_bind_text(q, 1, id.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(q) == SQLITE_ROW) {
        ++found;
        // Reading a column that is not in the index makes sure the row itself is fetched.
        benchmark::DoNotOptimize(sqlite3_column_text(q, 2));
      }
      // In autocommit the reset also ends the read transaction of this query, so each lookup pays
      // for a new one.
      sqlite3_reset(q);
    }
    if (inTransaction) sqlite.Exec("COMMIT");
    clock.Stop();
  }
  sqlite3_finalize(q);
  state.SetLabel(inTransaction ? "one read transaction" : "autocommit");
  state.counters["found"] = found;
  state.counters["phase_peak_mb"] = memory.Peak();
  state.counters["phase_rss_peak_mb"] = memory.ResidentPeak();
}

void Sqlite_WalkInIndexOrder(benchmark::State& state) {
  if (!SqliteReady(state)) return;
  PhaseMemory memory;
  long rows = 0, bytes = 0;
  for (auto _ : state) {
    PhaseClock clock("sqlite walk");
    // Both sort columns have an index, so SQLite can follow it instead of sorting.
    for (const char* sql : {"SELECT * FROM cd_main ORDER BY titel", "SELECT * FROM cd_title ORDER BY title"}) {
      sqlite3_stmt* q = nullptr;
      sqlite3_prepare_v2(sqlite.db, sql, -1, &q, nullptr);
      while (sqlite3_step(q) == SQLITE_ROW) {
        // Asking for the length in bytes makes SQLite turn numbers into text, so every column is
        // fetched, as on the other side.
        for (int c = 0; c < sqlite3_column_count(q); ++c) bytes += sqlite3_column_bytes(q, c);
        ++rows;
      }
      sqlite3_finalize(q);
    }
    clock.Stop();
  }
  state.counters["records"] = static_cast<double>(rows);
  state.counters["phase_peak_mb"] = memory.Peak();
  state.counters["phase_rss_peak_mb"] = memory.ResidentPeak();
}

void Sqlite_Reindex(benchmark::State& state) {
  if (!SqliteReady(state)) return;
  PhaseMemory memory;
  for (auto _ : state) {
    PhaseClock clock("sqlite reindex");
    // Without a name REINDEX rebuilds every index in the database, the counterpart of the two
    // Reindex calls.
    sqlite.Exec("REINDEX");
    clock.Stop();
  }
  state.counters["phase_peak_mb"] = memory.Peak();
  state.counters["phase_rss_peak_mb"] = memory.ResidentPeak();
}

void Sqlite_Close(benchmark::State& state) {
  for (auto _ : state)
    if (sqlite.db) sqlite.Close();
}

// One iteration, because a phase works on the state the one before left; the three repetitions
// supply the values for the median. The macro ends without a semicolon so that Arg can be added
// behind it.
#define PHASE(f) BENCHMARK(f)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseRealTime()
PHASE(Tables_AppendAutoFlushOff);
PHASE(Tables_AppendAutoFlushOn_UnequalDurability);
PHASE(Tables_SeekIdentities);
PHASE(Tables_WalkInIndexOrder);
PHASE(Tables_Reindex);
// Registered after the last phase that uses the tables and run once; a phase behind it would find
// no open catalogue.
BENCHMARK(Tables_Close)->Iterations(1);
PHASE(Sqlite_AppendOneTransaction);
PHASE(Sqlite_AppendCommitEachRecord);
// The argument chooses the name under which the time is stored, so each form gets its own line in
// the summary.
PHASE(Sqlite_SeekIdentities)->Arg(0)->Arg(1);
PHASE(Sqlite_WalkInIndexOrder);
PHASE(Sqlite_Reindex);
BENCHMARK(Sqlite_Close)->Iterations(1);

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  // The vector is a copy, so the stored times keep their order. Three values give the middle one;
  // with four it is the upper of the middle two.
  return v[v.size() / 2];
}

void PrintRatios() {
  struct Pair {
    const char* what;
    const char* engine;
    const char* sqlite;
  } pairs[] = {
      {"bulk append (one commit at the end)", "append", "sqlite append"},
      {"append, commit per record (unequal durability)", "append, commit per record (unequal durability)",
       "sqlite append, commit per record"},
      {"seek, against autocommit", "seek", "sqlite seek, autocommit"},
      {"seek, against one read transaction", "seek", "sqlite seek, one read transaction"},
      {"walk in index order", "walk", "sqlite walk"},
      {"reindex", "reindex", "sqlite reindex"},
  };
  std::printf("\nengine / SQLite, medians of the repetitions:\n");
  for (const auto& p : pairs) {
    // Checked before the lookup because operator[] would add an empty entry. A phase left out by a
    // filter simply has no line.
    if (!times.count(p.engine) || !times.count(p.sqlite)) continue;
    double e = Median(times[p.engine]), q = Median(times[p.sqlite]);
    // Below 1 the table engine was faster: 2 s against 4 s prints 0.50.
    std::printf("  %-50s %8.3f s / %8.3f s = %5.2f x\n", p.what, e, q, q > 0 ? e / q : 0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintRatios();
  // The list is empty when DISKORA_BENCH_DIR is set, so kept files stay for a later run.
  for (const auto& dir : workDirs) std::filesystem::remove_all(dir);
  return 0;
}
