// The catalogue after other programs, crashes and a second writer: each index
// checked entry by entry against its table, outside changes mended at the next
// open, the repair of what an interrupted entry left, and the folder's one
// writer lock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "catalogue/Catalogue.h"
#include "catalogue/CatalogueCheck.h"
#include "catalogue/CatalogueJournal.h"
#include "catalogue/CatalogueLock.h"
#include "catalogue/CatalogueSchema.h"
#include "support/TempDir.h"

using namespace diskorax;
using Kind = CatalogueFinding::Kind;

namespace {

DiscToc TocOf(int n, int tracks) {
  DiscToc t;
  t.minutes = 10 + n / 60;
  t.seconds = n % 60;
  t.trackCount = tracks;
  for (int i = 0; i < tracks; ++i) t.tracks.push_back({3 + n % 7, (n / 7) % 60});
  return t;
}

DiscInfo Info(const std::string& title) {
  DiscInfo d{};
  std::strncpy(d.title, title.c_str(), 40);
  std::strncpy(d.performer, "P", 40);
  return d;
}

std::vector<TrackEntry> Titles(const std::string& stem, int n) {
  std::vector<TrackEntry> t;
  for (int i = 1; i <= n; ++i) t.push_back({stem + " " + std::to_string(i), std::nullopt});
  return t;
}

// Bytes of a table file as another program changes them.
struct DbfBytes {
  std::string path;
  std::string bytes;
  explicit DbfBytes(std::string p) : path(std::move(p)) {
    std::ifstream f(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(f), {});
  }
  uint16_t Header() const { return static_cast<uint8_t>(bytes[8]) | static_cast<uint8_t>(bytes[9]) << 8; }
  uint16_t RecordLength() const { return static_cast<uint8_t>(bytes[10]) | static_cast<uint8_t>(bytes[11]) << 8; }
  uint32_t Count() const {
    uint32_t n = 0;
    for (int i = 3; i >= 0; --i) n = n << 8 | static_cast<uint8_t>(bytes[4 + static_cast<size_t>(i)]);
    return n;
  }
  size_t Record(uint32_t r) const { return Header() + static_cast<size_t>(r - 1) * RecordLength(); }
  // Offset of a field inside a record, from the descriptors.
  size_t Field(const char* name) const {
    size_t offset = 1;
    for (size_t d = 32; d + 32 <= Header() && bytes[d] != '\r'; d += 32) {
      if (std::strncmp(&bytes[d], name, 11) == 0) return offset;
      offset += static_cast<uint8_t>(bytes[d + 16]);
    }
    return 0;
  }
  void Put(uint32_t r, const char* field, const std::string& value, size_t width) {
    std::string v = value;
    v.resize(width, ' ');
    bytes.replace(Record(r) + Field(field), width, v);
  }
  // As a pack leaves a table whose last record was removed.
  void DropLast() {
    uint32_t n = Count() - 1;
    for (int i = 0; i < 4; ++i) bytes[4 + static_cast<size_t>(i)] = static_cast<char>(n >> (8 * i));
    bytes.resize(Record(n + 1));
    bytes.push_back('\x1a');
  }
  void Save() const {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
};

class CatalogueCheckTest : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(tmp.ok());
    dir = tmp.path() + "/";
    DbError = 0;
  }
  void TearDown() override {
    tables = CatalogueTables{};
    DbError = 0;
  }
  // A fresh folder inside the test's own, for one case of a table.
  void UseFolder(const std::string& name) {
    tables = CatalogueTables{};
    dir = tmp / name + "/";
    std::filesystem::create_directories(dir);
  }
  std::string File(const char* name) const { return dir + name; }
  void Open() {
    tables = CatalogueTables{};
    tables = OpenCatalogue(dir);
    ASSERT_TRUE(tables.Open()) << tables.failedFile;
  }
  void Close() { tables = CatalogueTables{}; }
  Catalogue C() { return Catalogue(tables.discs.get(), tables.tracks.get()); }
  int32_t Add(int n, int tracks) {
    int32_t number = 0;
    EXPECT_TRUE(C().WriteNewDisc(Info("D" + std::to_string(n)), TocOf(n, tracks), Titles("D" + std::to_string(n), tracks),
                                 &number));
    return number;
  }
  std::vector<CatalogueFinding> Check() { return CheckCatalogue(tables.discs.get(), tables.tracks.get()); }
  static int CountOf(const std::vector<CatalogueFinding>& f, Kind k) {
    return static_cast<int>(std::count_if(f.begin(), f.end(), [k](const CatalogueFinding& x) { return x.kind == k; }));
  }
  // Discs 1..5 with 3 tracks each, closed.
  void FiveDiscs() {
    Open();
    for (int n = 1; n <= 5; ++n) ASSERT_EQ(Add(n, 3), n);
    Close();
  }
  // Whether an index file, attached as it is (no repair), agrees with its table.
  bool Agrees(const char* table, const char* index, int32_t* record = nullptr) {
    auto t = DbTable::Make(DbfFile::Load(dir + table));
    if (!t) return false;
    t->AddIndex(TbxIndex::OpenExisting(dir + index, t->DataFile()));
    t->Open();
    EXPECT_EQ(DbError, 0);
    bool agrees = IndexAgrees(*t, 1, record);
    EXPECT_EQ(DbError, 0);
    return agrees;
  }

  testsupport::TempDir tmp{"diskora-check"};
  std::string dir;
  CatalogueTables tables;
};

TEST_F(CatalogueCheckTest, AnIndexAsWrittenAgreesAndEveryIndexOfANewCatalogueToo) {
  FiveDiscs();
  for (const char* index : {"CD_ID", "LFD_NR", "TITEL", "INTERPR"}) EXPECT_TRUE(Agrees("CD_MAIN", index)) << index;
  EXPECT_TRUE(Agrees("CD_TITLE", "TITLE"));
  Open();
  EXPECT_TRUE(Check().empty());
}

// Outside changes that keep the record count, which a walk counting entries
// never noticed: the index is found at fault, rebuilt at the next open, and
// every disc is found by its identity as it now stands.
TEST_F(CatalogueCheckTest, OutsideChangesAreFoundAndMendedAtTheNextOpen) {
  auto same = [](int n) { return DiscIdentity(TocOf(n, 3)); };
  struct Case {
    const char* what;
    std::function<void(CatalogueCheckTest&)> change;
    const char* table;
    const char* index;  // the index file that no longer agrees
    int32_t record;     // the record it is found at fault at
    std::function<std::string(int)> identity;  // disc n's identity afterwards
  };
  const Case cases[] = {
      {"title changed, order kept", [](CatalogueCheckTest& t) {
         DbfBytes f(t.File("CD_MAIN.DBF"));
         f.Put(3, "TITEL", "D3x", 40);
         f.Save();
       }, "CD_MAIN", "TITEL", 3, same},
      {"title changed, order changed", [](CatalogueCheckTest& t) {
         DbfBytes f(t.File("CD_MAIN.DBF"));
         f.Put(3, "TITEL", "AAA", 40);
         f.Save();
       }, "CD_MAIN", "TITEL", 3, same},
      {"identity changed", [](CatalogueCheckTest& t) {
         DbfBytes f(t.File("CD_MAIN.DBF"));
         f.Put(2, "CD_ID", "99:1-3-1:1", 15);
         f.Save();
       }, "CD_MAIN", "CD_ID", 2, [same](int n) { return n == 2 ? std::string("99:1-3-1:1") : same(n); }},
      {"index key bytes damaged", [](CatalogueCheckTest& t) {
         // The greatest key's last three characters, so order and count stay.
         std::fstream f(t.File("CD_ID.TBX"), std::ios::in | std::ios::out | std::ios::binary);
         std::string bytes((std::istreambuf_iterator<char>(f)), {});
         std::string key = CharacterKey(DiscIdentity(TocOf(5, 3)));
         size_t at = bytes.find(key);
         ASSERT_NE(at, std::string::npos);
         f.seekp(static_cast<std::streamoff>(at + key.size() - 3));
         f.write("zzz", 3);
       }, "CD_MAIN", "CD_ID", 5, same},
      {"track key changed", [](CatalogueCheckTest& t) {
         DbfBytes f(t.File("CD_TITLE.DBF"));
         f.Put(4, "TITLE", "002:09", 15);
         f.Save();
       }, "CD_TITLE", "TITLE", 4, same},
  };
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseFolder("case" + std::to_string(++k));
    FiveDiscs();
    c.change(*this);
    int32_t record = 0;
    EXPECT_FALSE(Agrees(c.table, c.index, &record));
    EXPECT_EQ(record, c.record);
    Open();
    EXPECT_GE(tables.rebuiltIndexes, 1);
    std::vector<CatalogueFinding> after = Check();
    EXPECT_EQ(CountOf(after, Kind::kIndexDisagrees), 0) << (after.empty() ? "" : after[0].text);
    for (int n = 1; n <= 5; ++n) {
      ASSERT_TRUE(C().HasExactIdentity(c.identity(n))) << n;
      ASSERT_TRUE(C().FindDisc(c.identity(n))) << n;
      EXPECT_EQ(C().ReadDisc().number, n);
    }
    // Browsing by every order reaches each disc once.
    for (int order = 0; order < 4; ++order) {
      int seen = 0;
      for (tables.discs->First(); DbError == 0 && !tables.discs->Eof() && seen <= 5; tables.discs->Skip(1)) ++seen;
      EXPECT_EQ(seen, 5) << order;
      tables.discs->NextIndex();
    }
    Close();
    Open();
    EXPECT_EQ(tables.rebuiltIndexes, 0) << "mended once is enough";
  }
}

// Records another program took away, by the deleted mark or by a pack of the
// last disc: the disc is no longer found or browsed, its number never comes
// again, and the next disc shows its own track titles.
TEST_F(CatalogueCheckTest, DiscsTakenAwayElsewhereStayAway) {
  struct Case {
    const char* what;
    std::function<void(CatalogueCheckTest&)> change;
  };
  const Case cases[] = {
      {"deleted mark on the last disc", [](CatalogueCheckTest& t) {
         DbfBytes f(t.File("CD_MAIN.DBF"));
         f.bytes[f.Record(5)] = '*';
         f.Save();
       }},
      {"last disc packed away", [](CatalogueCheckTest& t) {
         DbfBytes f(t.File("CD_MAIN.DBF"));
         f.DropLast();
         f.Save();
       }},
  };
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseFolder("case" + std::to_string(++k));
    FiveDiscs();
    c.change(*this);
    Open();
    EXPECT_FALSE(C().FindDisc(DiscIdentity(TocOf(5, 3))));
    int seen = 0;
    for (tables.discs->First(); DbError == 0 && !tables.discs->Eof() && seen <= 5; tables.discs->Skip(1)) ++seen;
    EXPECT_EQ(seen, 4);
    std::vector<CatalogueFinding> found = Check();
    EXPECT_EQ(CountOf(found, Kind::kStrayTrack), 3) << "the taken disc's tracks";
    EXPECT_EQ(CountOf(found, Kind::kIndexDisagrees), 0);
    EXPECT_EQ(C().NextRunningNumber(), 6);
    ASSERT_EQ(Add(6, 2), 6);
    ASSERT_TRUE(C().FindDisc(DiscIdentity(TocOf(6, 2))));
    std::vector<TrackEntry> titles = C().LoadTrackTitles(2, "Titel %i");
    EXPECT_EQ(titles[0].title, "D6 1");
    EXPECT_EQ(C().LoadTrackRows().size(), 2u);
  }
}

// What an interrupted entry leaves (a blank disc record, tracks of no disc)
// is marked deleted by the repair; a disc short of tracks and a repeated
// number are the user's data and only reported.
TEST_F(CatalogueCheckTest, TheRepairCleansWhatAnInterruptedEntryLeft) {
  Open();
  for (int n = 1; n <= 3; ++n) Add(n, 3);
  // The ghost: a blank disc record after its tracks (running number 4).
  for (int t = 1; t <= 2; ++t) {
    tables.tracks->AppendBlank();
    tables.tracks->PutFieldByName("CD", "4");
    tables.tracks->PutFieldByName("TITEL_NR", std::to_string(t));
    tables.tracks->PutFieldByName("TITLE", TrackKey(4, t));
    tables.tracks->Update();
  }
  tables.discs->AppendBlank();
  // Disc 2 loses a track record; disc 3's number is given to another record.
  tables.tracks->GoTo(5);
  tables.tracks->Delete();
  tables.tracks->Update();
  tables.discs->AppendBlank();
  tables.discs->PutFieldByName("LFD_NR", "3");
  tables.discs->PutFieldByName("CD_ID", "1:2-3-4:5");
  tables.discs->Update();
  ASSERT_EQ(DbError, 0);
  Close();
  Open();
  std::vector<CatalogueFinding> found = Check();
  EXPECT_EQ(CountOf(found, Kind::kBlankDisc), 1);
  EXPECT_EQ(CountOf(found, Kind::kStrayTrack), 2);
  EXPECT_EQ(CountOf(found, Kind::kIncompleteDisc), 1);
  EXPECT_EQ(CountOf(found, Kind::kRepeatedNumber), 1);
  for (const CatalogueFinding& f : found) {
    EXPECT_FALSE(f.text.empty());
    if (f.kind == Kind::kBlankDisc) {
      EXPECT_EQ(f.record, 4);
    } else if (f.kind == Kind::kIncompleteDisc) {
      EXPECT_EQ(f.number, 2);
    } else if (f.kind == Kind::kRepeatedNumber) {
      EXPECT_EQ(f.record, 5);
    }
  }
  std::vector<CatalogueFinding> changed = RepairCatalogue(tables.discs.get(), tables.tracks.get());
  EXPECT_EQ(CountOf(changed, Kind::kBlankDisc), 1);
  EXPECT_EQ(CountOf(changed, Kind::kStrayTrack), 2);
  EXPECT_EQ(changed.size(), 3u);
  EXPECT_EQ(DbError, 0);
  Close();
  Open();
  found = Check();
  EXPECT_EQ(CountOf(found, Kind::kBlankDisc) + CountOf(found, Kind::kStrayTrack), 0);
  EXPECT_EQ(found.size(), 2u) << "the incomplete disc and the repeated number stay";
  // The ghost is no longer the first disc browsed; the numbers go on after it.
  tables.discs->First();
  EXPECT_NE(TrimBlanks(tables.discs->GetFieldByName("CD_ID")), "");
  EXPECT_EQ(C().NextRunningNumber(), 5);
}

TEST_F(CatalogueCheckTest, TheRepairRebuildsAnIndexThatDisagrees) {
  FiveDiscs();
  DbfBytes f(File("CD_MAIN.DBF"));
  f.Put(1, "INTERPRET", "Zzz", 40);
  f.Save();
  // Attached as they are, as a tool that only looks opens them.
  auto discs = DbTable::Make(DbfFile::Load(dir + "CD_MAIN"));
  auto tracks = DbTable::Make(DbfFile::Load(dir + "CD_TITLE"));
  ASSERT_TRUE(discs && tracks);
  for (const char* index : {"INTERPR", "TITEL", "LFD_NR", "CD_ID"})
    discs->AddIndex(TbxIndex::OpenExisting(dir + index, discs->DataFile()));
  tracks->AddIndex(TbxIndex::OpenExisting(dir + "TITLE", tracks->DataFile()));
  discs->Open();
  tracks->Open();
  ASSERT_EQ(DbError, 0);
  std::vector<CatalogueFinding> found = CheckCatalogue(discs.get(), tracks.get());
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].kind, Kind::kIndexDisagrees);
  EXPECT_EQ(found[0].file, "INTERPR.TBX");
  EXPECT_EQ(found[0].record, 1);
  std::vector<CatalogueFinding> changed = RepairCatalogue(discs.get(), tracks.get());
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].file, "INTERPR.TBX");
  EXPECT_TRUE(CheckCatalogue(discs.get(), tracks.get()).empty());
  EXPECT_EQ(TrimBlanks(discs->KeyField().Name()), "CD_ID") << "the master stays";
}

// A journal that a killed writer left is completed by the repair when it is
// whole and the tables are as it expects; cut short, or with its records
// changed by another program since, none of it is applied.
TEST_F(CatalogueCheckTest, AJournalLeftBehindIsCompletedOnlyWhenItIsWholeAndStillFits) {
  struct Case {
    const char* what;
    std::function<void(CatalogueCheckTest&)> spoil;
    bool completed;
  };
  const Case cases[] = {
      {"as left", [](CatalogueCheckTest&) {}, true},
      {"cut short", [](CatalogueCheckTest& t) {
         std::filesystem::resize_file(t.File(CatalogueJournal::kFileName),
                                      std::filesystem::file_size(t.File(CatalogueJournal::kFileName)) - 1);
       }, false},
      {"disc changed elsewhere since", [](CatalogueCheckTest& t) {
         DbfBytes f(t.File("CD_MAIN.DBF"));
         f.Put(2, "TITEL", "Von anderswo", 40);
         f.Save();
       }, false},
  };
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseFolder("case" + std::to_string(++k));
    FiveDiscs();
    // An edit of disc 2, killed right after its journal was written.
    pid_t child = ::fork();
    if (child == 0) {
      CatalogueTables t = OpenCatalogue(dir);
      Catalogue cat(t.discs.get(), t.tracks.get());
      if (!cat.FindDisc(DiscIdentity(TocOf(2, 3)))) ::_exit(1);
      tables::CommitToDisk = false;
      tables::CrashAfterSteps = 1;
      cat.WriteEditedDisc(Info("Neu"), Titles("Neu", 3));
      ::_exit(2);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_TRUE(std::filesystem::exists(File(CatalogueJournal::kFileName)));
    c.spoil(*this);
    Open();
    EXPECT_EQ(CountOf(Check(), Kind::kInterruptedWrite), 1);
    std::vector<CatalogueFinding> changed = RepairCatalogue(tables.discs.get(), tables.tracks.get());
    ASSERT_EQ(CountOf(changed, Kind::kInterruptedWrite), 1);
    EXPECT_FALSE(std::filesystem::exists(File(CatalogueJournal::kFileName)));
    EXPECT_TRUE(Check().empty());
    ASSERT_TRUE(C().FindDisc(DiscIdentity(TocOf(2, 3))));
    EXPECT_EQ(C().ReadDisc().title == "Neu", c.completed) << C().ReadDisc().title;
    EXPECT_EQ(C().LoadTrackRows()[2].title, c.completed ? "Neu 3" : "D2 3");
  }
}

// A rotation the engine refuses (an error standing, or a new master that
// cannot stand on the current record) is not counted: the counter and the
// index list stay together and CD_ID comes back as master.
TEST_F(CatalogueCheckTest, RotationsCountOnlyWhatTookPlace) {
  FiveDiscs();
  struct Case {
    const char* what;
    std::function<void(CatalogueTables&)> before;  // before RotateTo(2)
    int reached;                                   // the order RotateTo reaches
  };
  const Case cases[] = {
      {"nothing in the way", [](CatalogueTables&) {}, 2},
      {"an error standing", [](CatalogueTables&) { DbError = 300; }, 2},
      {"the running number index damaged", [](CatalogueTables& t) { t.discs->Index(2)->MarkDamaged(); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open();
    uint8_t rotation = 0;
    Catalogue cat(tables.discs.get(), tables.tracks.get(), &rotation);
    ASSERT_TRUE(cat.FindDisc(DiscIdentity(TocOf(3, 3))));
    c.before(tables);
    cat.RotateTo(2);
    EXPECT_EQ(rotation, c.reached);
    const char* masters[] = {"CD_ID", "LFD_NR", "TITEL"};
    EXPECT_EQ(tables.discs->KeyField().Name(), masters[c.reached]);
    cat.RotateBack();
    EXPECT_EQ(rotation, 0);
    EXPECT_EQ(tables.discs->KeyField().Name(), "CD_ID");
    DbError = 0;
    Close();
  }
}

// ---- the one-writer lock -------------------------------------------------

TEST(CatalogueLockTest, OneHolderAtATimeInOneProcess) {
  testsupport::TempDir tmp("diskora-lock");
  const std::string dir = tmp.path() + "/";
  CatalogueLock a, b;
  EXPECT_FALSE(CatalogueLock::HeldElsewhere(dir));
  ASSERT_EQ(a.Acquire(dir), CatalogueLock::Result::kAcquired);
  EXPECT_TRUE(a.Held());
  EXPECT_EQ(CatalogueLock::Holder(dir), ::getpid());
  EXPECT_EQ(b.Acquire(dir), CatalogueLock::Result::kHeldElsewhere);
  EXPECT_FALSE(b.Held());
  EXPECT_TRUE(CatalogueLock::HeldElsewhere(dir));
  CatalogueLock moved = std::move(a);
  EXPECT_TRUE(moved.Held());
  EXPECT_FALSE(a.Held());
  moved.Release();
  EXPECT_EQ(b.Acquire(dir), CatalogueLock::Result::kAcquired);
}

TEST(CatalogueLockTest, AFolderThatCannotHoldTheLockFileIsAFailureWithItsReason) {
  CatalogueLock lock;
  EXPECT_EQ(lock.Acquire("/nonexistent-diskora-folder/"), CatalogueLock::Result::kFailed);
  EXPECT_EQ(lock.Error(), ENOENT);
  EXPECT_FALSE(lock.Held());
}

// The kernel drops the lock of a process that is killed: the next player
// gets it without anyone cleaning up.
TEST(CatalogueLockTest, TheLockOfAKilledHolderIsFree) {
  testsupport::TempDir tmp("diskora-lock");
  const std::string dir = tmp.path() + "/";
  int ready[2], hold[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(hold), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    CatalogueLock lock;
    char c = lock.Acquire(dir) == CatalogueLock::Result::kAcquired ? 'y' : 'n';
    (void)!::write(ready[1], &c, 1);
    (void)!::read(hold[0], &c, 1);  // until killed
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  CatalogueLock mine;
  EXPECT_EQ(mine.Acquire(dir), CatalogueLock::Result::kHeldElsewhere);
  EXPECT_EQ(CatalogueLock::Holder(dir), child);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(mine.Acquire(dir), CatalogueLock::Result::kAcquired);
  for (int fd : {ready[0], ready[1], hold[0], hold[1]}) ::close(fd);
}

}  // namespace
