// The catalogue's tables without windows: the files an empty directory gets,
// the indexes rebuilt when missing, damaged or stale, the identity and the
// value formats, and the walks over a disc's tracks that must never reach
// another disc's records.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <unistd.h>
#include <fstream>

#include "catalogue/Catalogue.h"
#include "catalogue/CatalogueSchema.h"

namespace fs = std::filesystem;
using namespace diskorax;

namespace {

// Each test works in a directory of its own. Open() makes or reopens the tables there, C() wraps
// them, and the helpers build discs whose identity and titles follow from a number or a stem, so
// that a test can work out again what it stored.
class CatalogueTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep runs at the same time out of each other's files;
    // what an earlier run left under the same name is removed first.
    dir = fs::temp_directory_path() /
          ("diskora-catalogue-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    // DbError outlives a test, so a failure in an earlier one would otherwise show up here.
    DbError = 0;
  }
  void TearDown() override {
    // The tables let go of their files before the directory is removed.
    tables = CatalogueTables{};
    fs::remove_all(dir);
    DbError = 0;
  }
  std::string Dir() const { return dir.string() + "/"; }
  void Open() {
    // Drops the old tables first: in a single assignment the new ones would be opened while the
    // old ones still held the same files.
    tables = CatalogueTables{};
    tables = OpenCatalogue(Dir());
    ASSERT_TRUE(tables.Open()) << tables.failedFile;
  }
  // Makes a new Catalogue over the same two tables on each call. What C().FindDisc() found is
  // still there for a later C().ReadDisc() because the current record belongs to the tables, not
  // to this object.
  Catalogue C() { return Catalogue(tables.discs.get(), tables.tracks.get()); }

  static DiscToc Toc(int m, int s, std::vector<DiscToc::Length> tracks) {
    DiscToc t;
    t.minutes = m;
    t.seconds = s;
    t.trackCount = static_cast<int>(tracks.size());
    t.tracks = std::move(tracks);
    return t;
  }
  static DiscToc TocOf(int n, int tracks) {
    // A different identity for every n.
    std::vector<DiscToc::Length> lengths;
    for (int i = 0; i < tracks; ++i) lengths.push_back({3 + n % 7, (n / 7) % 60});
    // For n = 270 the disc lasts 14:30 and its tracks 7:38 each, so twelve tracks give the
    // identity "14:30-12-7:38". The total is ten minutes plus n seconds, which alone tells two
    // numbers apart.
    return Toc(10 + n / 60, n % 60, lengths);
  }
  static DiscInfo Info(const std::string& title, const std::string& performer, const std::string& remark = "") {
    DiscInfo d{};
    // strncpy writes no closing zero when the text fills the count. d starts as zeros, so shorter
    // texts end properly.
    std::strncpy(d.title, title.c_str(), 40);
    std::strncpy(d.performer, performer.c_str(), 40);
    std::strncpy(d.remark, remark.c_str(), 20);
    return d;
  }
  static std::vector<TrackEntry> Titles(const std::string& stem, int n) {
    std::vector<TrackEntry> t;
    for (int i = 1; i <= n; ++i) t.push_back({stem + " " + std::to_string(i), std::nullopt});
    return t;
  }
  int32_t Add(const DiscToc& toc, const std::string& title, const std::string& performer = "P") {
    int32_t n = 0;
    // A failed check does not stop the test, so callers that depend on the number compare the
    // returned one themselves.
    EXPECT_TRUE(C().WriteNewDisc(Info(title, performer), toc, Titles(title, toc.trackCount), &n));
    return n;
  }
  // Many discs at once, in the stored forms but without a commit after each
  // (the catalogue's own writes wait for the disk every time).
  void AddRaw(int from, int to, const std::function<int(int)>& trackCount) {
    // Turned on again before the check below, which can leave the helper early; left off, it would
    // stay off for whatever is written next.
    AutoFlush = false;
    for (int n = from; n <= to; ++n) {
      DiscToc toc = TocOf(n, trackCount(n));
      tables.discs->AppendBlank();
      tables.discs->PutFieldByName("LFD_NR", std::to_string(n));
      tables.discs->PutFieldByName("CD_ID", DiscIdentity(toc));
      tables.discs->PutFieldByName("TITEL", "D" + std::to_string(n));
      tables.discs->PutFieldByName("TOT_TITEL", std::to_string(toc.trackCount));
      tables.discs->Update();
      for (int t = 1; t <= toc.trackCount; ++t) {
        // ZEIT and the performer stay blank here. A test that looks at stored track lengths needs
        // Add() instead.
        tables.tracks->AppendBlank();
        tables.tracks->PutFieldByName("TITLE", TrackKey(n, t));
        tables.tracks->PutFieldByName("CD", std::to_string(n));
        tables.tracks->PutFieldByName("TITEL_NR", std::to_string(t));
        tables.tracks->PutFieldByName("TITEL", "D" + std::to_string(n) + " " + std::to_string(t));
        tables.tracks->Update();
      }
    }
    AutoFlush = true;
    ASSERT_EQ(DbError, 0);
  }
  bool Exists(const char* name) const { return fs::exists(dir / name); }

  fs::path dir;
  CatalogueTables tables;
};

TEST(DiscIdentityTest, IdentityKeysTimesAndPrograms) {
  DiscToc toc;
  toc.minutes = 52;
  toc.seconds = 7;
  toc.trackCount = 12;
  toc.tracks = {{4, 3}};
  // Neither minutes nor seconds are padded, and of the track lengths only the first one goes into
  // the identity.
  EXPECT_EQ(DiscIdentity(toc), "52:7-12-4:3");
  toc = DiscToc{79, 59, 99, {{79, 59}}};
  // These values give "79:59-99-79:59", which is 14 characters.
  EXPECT_LE(DiscIdentity(toc).size(), 15u);

  struct Key {
    int32_t n;
    int t;
    const char* key;
    const char* first;
  };
  // The padding is not uniform: 1 becomes 001, 256 stays as it is, 257 gets two zeros and 300 gets
  // one. A key therefore has to come from these functions and not from a fixed-width format. The
  // first-track key names track 01 whatever t is, with a dash in place of the colon.
  const Key keys[] = {{1, 1, "001:01", "001-01"},     {42, 12, "042:12", "042-01"},   {123, 3, "123:03", "123-01"},
                      {256, 1, "256:01", "256-01"},   {257, 3, "00257:03", "00257-01"}, {300, 1, "0300:01", "0300-01"},
                      {9, 10, "009:10", "009-01"},    {10, 1, "010:01", "010-01"}};
  for (const Key& k : keys) {
    EXPECT_EQ(TrackKey(k.n, k.t), k.key) << k.n;
    EXPECT_EQ(FirstTrackKey(k.n), k.first) << k.n;
  }
  EXPECT_EQ(MinutesSeconds(52, 7), "52:07");
  EXPECT_EQ(MinutesSeconds(4, 30), "4:30");
  EXPECT_EQ(ProgramText({3, 12, 1}), "03-12-01");
  EXPECT_EQ(ProgramText({}), "");
  EXPECT_EQ(ReadProgram("03-12-01", 25), (std::vector<int>{3, 12, 1}));
  EXPECT_EQ(ReadProgram("", 25), std::vector<int>{});
  // The dashes are not needed for reading: two digits make one track.
  EXPECT_EQ(ReadProgram("0102", 25), (std::vector<int>{1, 2}));
  EXPECT_EQ(ReadProgram("01-02-03-04", 2), (std::vector<int>{1, 2}));
  EXPECT_EQ(NumberOf("  17"), 17);
  EXPECT_EQ(NumberOf(" "), 0);
  // Text that does not start with a number gives 0 just as a blank field does, so a caller cannot
  // tell the two apart.
  EXPECT_EQ(NumberOf("x1"), 0);
}

TEST_F(CatalogueTablesTest, AnEmptyDirectoryGetsBothTablesAndFiveIndexes) {
  Open();
  for (const char* f : {"CD_MAIN.DBF", "CD_TITLE.DBF", "CD_ID.TBX", "LFD_NR.TBX", "TITEL.TBX", "INTERPR.TBX", "TITLE.TBX"})
    EXPECT_TRUE(Exists(f)) << f;
  EXPECT_EQ(tables.discs->RecordLength(), 209);
  EXPECT_EQ(tables.tracks->RecordLength(), 108);
  EXPECT_EQ(tables.discs->RecordCount(), 0);
  // The disc table opens with the identity index in force. Index() counts from 1, hence the i - 1
  // into the array below.
  EXPECT_EQ(tables.discs->KeyField().Name(), "CD_ID");
  const char* order[] = {"CD_ID", "LFD_NR", "TITEL", "INTERPRET"};
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(tables.discs->Index(i)->KeyField().Name(), order[i - 1]);
  const char* fields[] = {"LFD_NR", "CD_ID", "TITEL", "INTERPRET", "ANMERKUNG", "PLAYLIST", "TOT_ZEIT", "TOT_TITEL", "PLAYMODE"};
  for (uint16_t i = 1; i <= 9; ++i) EXPECT_EQ(tables.discs->GetFieldDescriptor(i).Name(), fields[i - 1]);
  EXPECT_EQ(tables.tracks->KeyField().Name(), "TITLE");
  // Making the indexes of a new table does not count as rebuilding, so a count above 0 points to
  // files that were already there.
  EXPECT_EQ(tables.rebuiltIndexes, 0);
}

TEST_F(CatalogueTablesTest, ANewDiscIsWrittenInTheStoredFormsAndFoundByItsIdentity) {
  Open();
  DiscToc toc = Toc(52, 7, {{4, 3}, {5, 0}, {3, 59}, {4, 4}, {4, 4}, {4, 4}, {4, 4}, {4, 4}, {4, 4}, {4, 4}, {4, 4}, {4, 4}});
  DiscInfo info = Info("Blühende Landschaften", "Die Ärzte", "Geschenk");
  auto titles = Titles("Lied", 12);
  titles[1].performer = "Gast";
  int32_t n = 0;
  ASSERT_TRUE(C().WriteNewDisc(info, toc, titles, &n));
  EXPECT_EQ(n, 1);
  ASSERT_TRUE(C().FindDisc("52:7-12-4:3"));
  DiscRecord d = C().ReadDisc();
  EXPECT_EQ(d.number, 1);
  EXPECT_EQ(d.identity, "52:7-12-4:3");
  EXPECT_EQ(d.totalTime, "52:07");
  EXPECT_EQ(d.trackCount, 12);
  EXPECT_EQ(d.mode, 0);   // blank until stored
  EXPECT_EQ(d.title, "Blühende Landschaften");
  ASSERT_TRUE(C().SeekFirstTrack());
  EXPECT_EQ(TrimBlanks(tables.tracks->GetFieldByName("TITLE")), "001:01");
  // ZEIT pads the seconds to 4:03, where the identity has 4:3 for the same track.
  EXPECT_EQ(TrimBlanks(tables.tracks->GetFieldByName("ZEIT")), "4:03");
  auto loaded = C().LoadTrackTitles(12, "Titel %i");
  ASSERT_EQ(loaded.size(), 12u);
  EXPECT_EQ(loaded[0].title, "Lied 1");
  EXPECT_FALSE(loaded[0].performer);
  EXPECT_EQ(loaded[1].performer.value_or(""), "Gast");
  // The separators carry no weight: the same digits are the same disc.
  EXPECT_TRUE(C().FindDisc("5:27-12-4:3"));
  // Both texts come down to the digits 5271243, which is enough for FindDisc; this check compares
  // the separators too.
  EXPECT_FALSE(C().HasExactIdentity("5:27-12-4:3"));
  // A program stored and read back.
  ASSERT_TRUE(C().FindDisc("52:7-12-4:3"));
  // The settings go to the current record, which is why the disc is looked up just before. The
  // program comes back as two digits per track, joined by dashes.
  ASSERT_TRUE(C().SaveDiscSettings(3, {3, 12, 1}));
  d = C().ReadDisc();
  EXPECT_EQ(d.mode, 3);
  EXPECT_EQ(d.program, "03-12-01");
  EXPECT_EQ(ReadProgram(d.program, 25), (std::vector<int>{3, 12, 1}));
  EXPECT_EQ(DbError, 0);
}

TEST_F(CatalogueTablesTest, DiscsOneTwoHundredFiftySixAndFiftySevenGetAndFindTheirKeys) {
  Open();
  ASSERT_EQ(Add(TocOf(1, 3), "D1"), 1);
  // Discs of a single track fill the numbers in between, so that the next Add gets 256.
  AddRaw(2, 255, [](int) { return 1; });
  ASSERT_EQ(Add(TocOf(256, 3), "D256"), 256);
  ASSERT_EQ(Add(TocOf(257, 3), "D257"), 257);
  struct Case {
    int n;
    const char* key;
  };
  // 257 has a wider key than 256, so writing and seeking must build it alike. The title "D257 3"
  // then shows that the walk got from the first track to the third.
  for (Case c : {Case{1, "001:01"}, Case{256, "256:01"}, Case{257, "00257:01"}}) {
    ASSERT_TRUE(C().FindDisc(DiscIdentity(TocOf(c.n, 3))));
    ASSERT_TRUE(C().SeekFirstTrack()) << c.n;
    EXPECT_EQ(TrimBlanks(tables.tracks->GetFieldByName("TITLE")), c.key);
    auto t = C().LoadTrackTitles(3, "Titel %i");
    EXPECT_EQ(t[2].title, "D" + std::to_string(c.n) + " 3");
  }
}

// Disc 27's keys 02701..02712 and disc 270's 027001..027012 interleave in the
// index once the separators are gone.
TEST_F(CatalogueTablesTest, TheWalksOverADiscsTracksNeverReachAnotherDiscs) {
  Open();
  // Compared as text, disc 27's first key 02701 is followed by 027010, 027011 and 027012 of disc
  // 270 before its own 02702 comes. A walk that simply took the next records would mix the two
  // discs.
  AddRaw(1, 3000, [](int n) { return n == 27 || n == 270 || n == 2 ? 12 : 2; });
  for (int n : {2, 27, 270, 2999}) {
    // The track count is part of the identity, so it has to be the one AddRaw was given for this
    // number.
    ASSERT_TRUE(C().FindDisc(DiscIdentity(TocOf(n, n == 27 || n == 270 || n == 2 ? 12 : 2)))) << n;
    int count = C().ReadDisc().trackCount;
    auto t = C().LoadTrackTitles(count, "Titel %i");
    for (int i = 0; i < count; ++i) EXPECT_EQ(t[i].title, "D" + std::to_string(n) + " " + std::to_string(i + 1));
  }
  // Editing disc 27 leaves disc 270's tracks alone, and its own keys and lengths.
  ASSERT_TRUE(C().FindDisc(DiscIdentity(TocOf(27, 12))));
  auto edited = Titles("Neu", 12);
  // The edit goes to the disc that FindDisc made current. It is handed texts but no lengths, so
  // the identity, the track count and the keys have to stay as stored.
  ASSERT_TRUE(C().WriteEditedDisc(Info("Siebenundzwanzig", "X", ""), edited));
  ASSERT_TRUE(C().FindDisc(DiscIdentity(TocOf(270, 12))));
  auto other = C().LoadTrackTitles(12, "Titel %i");
  for (int i = 0; i < 12; ++i) EXPECT_EQ(other[i].title, "D270 " + std::to_string(i + 1));
  ASSERT_TRUE(C().FindDisc(DiscIdentity(TocOf(27, 12))));
  DiscRecord d = C().ReadDisc();
  EXPECT_EQ(d.identity, DiscIdentity(TocOf(27, 12)));
  EXPECT_EQ(d.trackCount, 12);
  auto mine = C().LoadTrackTitles(12, "Titel %i");
  for (int i = 0; i < 12; ++i) EXPECT_EQ(mine[i].title, "Neu " + std::to_string(i + 1));
  // 2997 discs of two tracks and three of twelve make 6030 records: the edit wrote over its twelve
  // and appended none.
  EXPECT_EQ(tables.tracks->RecordCount(), 2997 * 2 + 3 * 12);
}

TEST_F(CatalogueTablesTest, EqualKeysPreferTheExactIdentityAndBothDiscsCanBeStored) {
  Open();
  DiscToc a = Toc(48, 2, {{3, 40}});
  // The count is set by hand although one length is listed, since the identity uses trackCount and
  // not the size of the list. Without separators both discs read 48215340.
  a.trackCount = 15;
  DiscToc b = Toc(48, 21, {{3, 40}});
  b.trackCount = 5;
  ASSERT_EQ(DiscIdentity(a), "48:2-15-3:40");
  ASSERT_EQ(DiscIdentity(b), "48:21-5-3:40");
  Add(a, "A");
  // By its digits alone B would pass for A here. The exact comparison is what tells that B has yet
  // to be stored.
  EXPECT_FALSE(C().HasExactIdentity(DiscIdentity(b)));
  Add(b, "B");
  ASSERT_TRUE(C().FindDisc(DiscIdentity(b)));
  EXPECT_EQ(C().ReadDisc().title, "B");
  ASSERT_TRUE(C().FindDisc(DiscIdentity(a)));
  EXPECT_EQ(C().ReadDisc().title, "A");
}

TEST_F(CatalogueTablesTest, MissingDamagedOrStaleIndexesAreRebuiltFromTheTable) {
  Open();
  for (int n = 1; n <= 5; ++n) Add(TocOf(n, 2), "D" + std::to_string(n));
  // Closed first, so that the copy is a finished index. It knows five discs; D6, added after the
  // copy, is what makes it stale.
  tables = CatalogueTables{};
  fs::copy_file(dir / "CD_ID.TBX", dir / "old.tbx");
  Open();
  Add(TocOf(6, 2), "D6");
  tables = CatalogueTables{};

  struct Case {
    const char* what;
    // Runs while the tables are closed. The cases share one directory, so each relies on the
    // damage of the one before having been repaired.
    std::function<void()> spoil;
    int rebuilt = 0;   // how many indexes are built anew; 0: any
  };
  const Case cases[] = {
      {"missing", [&] { fs::remove(dir / "LFD_NR.TBX"); }},
      {"damaged", [&] {
         // Opened for reading as well as writing, the file keeps its length, and only its first 64
         // bytes change.
         std::fstream f(dir / "CD_ID.TBX", std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(0);
         std::string junk(64, '\x7f');
         f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
       }},
      {"stale", [&] { fs::copy_file(dir / "old.tbx", dir / "CD_ID.TBX", fs::copy_options::overwrite_existing); }},
      {"track index missing", [&] { fs::remove(dir / "TITLE.TBX"); }},
      {"left in the middle of a change",
       [&] {
         // The engine's change mark, as a program that died while writing leaves it.
         std::fstream f(dir / "TITEL.TBX", std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(25);
         f.put('\1');
       },
       1},
  };
  for (const Case& c : cases) {
    c.spoil();
    Open();
    EXPECT_GT(tables.rebuiltIndexes, 0) << c.what;
    if (c.rebuilt) EXPECT_EQ(tables.rebuiltIndexes, c.rebuilt) << c.what << ": only the damaged one";
    EXPECT_EQ(tables.discs->RecordCount(), 6) << c.what;
    // Looks up each disc by its identity and then its tracks by their keys, so an index that opens
    // but lacks an entry shows here.
    for (int n = 1; n <= 6; ++n) {
      ASSERT_TRUE(C().FindDisc(DiscIdentity(TocOf(n, 2)))) << c.what << " " << n;
      EXPECT_EQ(C().LoadTrackTitles(2, "Titel %i")[1].title, "D" + std::to_string(n) + " 2") << c.what;
    }
    EXPECT_EQ(C().NextRunningNumber(), 7) << c.what;
    // Opens once more with nothing spoiled: the repair must have reached the files and not just
    // memory.
    tables = CatalogueTables{};
    Open();
    EXPECT_EQ(tables.rebuiltIndexes, 0) << c.what << ": rebuilt once is enough";
    tables = CatalogueTables{};
  }
}

TEST_F(CatalogueTablesTest, ATableOfAnotherStructureIsNotOpened) {
  {
    // The block closes this table before OpenCatalogue gets to the file.
    auto t = DbTable::Make(DbfFile::Define(Dir() + "CD_MAIN"));
    // These widths add up to 228, with the delete mark 229 bytes a record, against the 209 of the
    // catalogue's own disc table.
    const struct {
      const char* n;
      char t;
      uint8_t w;
    } f[] = {{"Lfd_Nr", 'N', 5}, {"CD_ID", 'C', 15}, {"Titel", 'C', 60}, {"Interpret", 'C', 40}, {"Anmerkung", 'C', 20},
             {"PlayList", 'C', 80}, {"Tot_Zeit", 'C', 5}, {"Tot_Titel", 'N', 2}, {"PlayMode", 'N', 1}};
    for (auto& x : f) t->AddField(x.n, x.t, x.w, 0);
    t->Create();
    ASSERT_EQ(DbError, 0);
  }
  tables = OpenCatalogue(Dir());
  EXPECT_FALSE(tables.Open());
  EXPECT_NE(tables.failedFile.find("CD_MAIN"), std::string::npos);
  // The refusal is told by Open() and failedFile; no error is left behind for later calls.
  EXPECT_EQ(DbError, 0);
}

TEST_F(CatalogueTablesTest, RunningNumbersFollowTheHighestAfterAPackElsewhere) {
  Open();
  for (int n = 1; n <= 3; ++n) Add(TocOf(n, 1), "D" + std::to_string(n));
  tables.discs->GoTo(1);
  tables.discs->Delete();
  tables.discs->Update();
  // Delete only marks the record, Pack takes it out. Discs 2 and 3 remain in two records, so a
  // number taken from the record count would be 3 a second time; the highest number plus one gives
  // 4.
  tables.discs->Pack();
  ASSERT_EQ(DbError, 0);
  ASSERT_EQ(tables.discs->RecordCount(), 2);
  EXPECT_EQ(Add(TocOf(4, 1), "D4"), 4);
  ASSERT_TRUE(C().FindDisc(DiscIdentity(TocOf(4, 1))));
  ASSERT_TRUE(C().SeekFirstTrack());
  EXPECT_EQ(TrimBlanks(tables.tracks->GetFieldByName("TITLE")), "004:01");
}

TEST_F(CatalogueTablesTest, MissingTrackRecordsReadAsTitelAndAreWrittenByAnEdit) {
  Open();
  Add(TocOf(1, 3), "D1");
  // Empties the track table only. The disc's record still says three tracks, which is why three
  // rows come back below.
  tables.tracks->Zap();
  ASSERT_TRUE(C().FindDisc(DiscIdentity(TocOf(1, 3))));
  EXPECT_FALSE(C().SeekFirstTrack());
  EXPECT_EQ(DbError, 0) << "an empty track table leaves no error behind";
  auto t = C().LoadTrackTitles(3, "Titel %i");
  EXPECT_EQ(t[2].title, "Titel 3");
  auto rows = C().LoadTrackRows();
  ASSERT_EQ(rows.size(), 3u);
  ASSERT_TRUE(C().WriteEditedDisc(Info("D1", "P", ""), Titles("Neu", 3)));
  // The table was empty, so the edit appended the records it did not find; the edits that follow
  // write to these.
  EXPECT_EQ(tables.tracks->RecordCount(), 3);
  EXPECT_EQ(C().LoadTrackTitles(3, "Titel %i")[2].title, "Neu 3");
  // An emptied remark is deleted.
  ASSERT_TRUE(C().WriteEditedDisc(Info("D1", "P", "Bemerkung"), Titles("Neu", 3)));
  EXPECT_EQ(C().ReadDisc().remark, "Bemerkung");
  ASSERT_TRUE(C().WriteEditedDisc(Info("D1", "P", ""), Titles("Neu", 3)));
  EXPECT_EQ(C().ReadDisc().remark, "");
}

TEST_F(CatalogueTablesTest, AFailedWriteIsReportedAndWhatWasStoredStays) {
  Open();
  Add(TocOf(1, 2), "D1");
  tables.discs->DataFile()->Close();   // the file is gone from under the table
  EXPECT_FALSE(C().WriteNewDisc(Info("D2", "P"), TocOf(2, 2), Titles("D2", 2)));
  // The failure is told by the return value, and DbError is already cleared.
  EXPECT_EQ(DbError, 0);
  // Reads the files afresh, so that the checks see what is on the disk and not what the tables
  // held in memory.
  tables = CatalogueTables{};
  Open();
  EXPECT_EQ(tables.discs->RecordCount(), 1);
  ASSERT_TRUE(C().FindDisc(DiscIdentity(TocOf(1, 2))));
  EXPECT_EQ(C().ReadDisc().title, "D1");
}

}  // namespace
