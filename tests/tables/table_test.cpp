// The table object: index list, searching, navigation, updates, packing, zapping, errors.
#include "TableFixture.h"
#include "tables/DbTable.h"

#include <sys/stat.h>

namespace {

// Exercises the table object that ties a data file to a list of indexes. The helpers build a small
// table, add records and run searches; the tests then compare record order, error codes and, where
// it matters, the bytes on disk. The first index in the list, the master, sets the order of First,
// Skip and Last; with no index the file order holds. Index files are inspected after a Flush, a
// Close or the end of the table's scope, as they may lag behind before that.
class DbTableTest : public TableTest {
 protected:
  // A disc-like table: NR N(5), TITEL C(20), ART C(10); indexes are added by the tests.
  std::unique_ptr<DbTable> NewTable(const char* name = "discs") {
    auto t = DbTable::Make(DbfFile::Define(Path(name)));
    t->AddField("Nr", 'N', 5, 0);
    t->AddField("Titel", 'C', 20, 0);
    t->AddField("Art", 'C', 10, 0);
    t->Create();
    t->Open();
    return t;
  }

  // AppendBlank stores a blank record first; Update then writes the values and moves the keys in
  // the indexes. Field names are found in either case.
  void Add(DbTable& t, int nr, const std::string& titel, const std::string& art = "") {
    t.AppendBlank();
    t.PutFieldByName("NR", std::to_string(nr));
    t.PutFieldByName("titel", titel);
    t.PutFieldByName("ART", art);
    t.Update();
  }

  // With records already in the table the new index is built from them, and it becomes the master.
  void Attach(DbTable& t, const char* file, const char* field) {
    t.AddIndex(TbxIndex::Create(Path(file), field, t.DataFile()));
  }

  // Seek takes its key from the entry buffer, so BlankRecord comes first and the value goes into
  // the master's key field, formatted as in a stored record. Without an exact match the table
  // stands on the next greater key, or on the last one.
  bool Search(DbTable& t, const std::string& value) {
    t.BlankRecord();
    t.PutFieldByName(t.KeyField().Name(), value);
    t.Seek();
    return t.Found();
  }

  std::string Titel(DbTable& t) { return TrimBlanks(t.GetFieldByName("TITEL")); }

  // Skip stays on the last record when it can go no further, so Eof is tested before another title
  // is taken. An empty table gives an empty list and leaves the error of First set.
  std::vector<std::string> Titles(DbTable& t) {
    std::vector<std::string> out;
    t.First();
    while (DbError == 0) {
      out.push_back(Titel(t));
      t.Skip(1);
      if (t.Eof()) break;
    }
    return out;
  }
};

}  // namespace

TEST(TrimBlanksTest, TrimsBothEnds) {
  EXPECT_EQ(TrimBlanks("  a b  "), "a b");
  EXPECT_EQ(TrimBlanks("    "), "");
  EXPECT_EQ(TrimBlanks(""), "");
}

TEST_F(DbTableTest, IndexListRotatesAndTheLastAddedIsMaster) {
  auto t = NewTable();
  Add(*t, 2, "Beta", "z");
  Add(*t, 1, "Alpha", "y");
  Add(*t, 3, "Gamma", "x");
  Attach(*t, "a", "TITEL");
  Attach(*t, "b", "ART");
  ASSERT_EQ(DbError, 0);
  EXPECT_EQ(t->KeyField().Name(), "ART");
  EXPECT_EQ(Titles(*t), (std::vector<std::string>{"Gamma", "Alpha", "Beta"}));
  t->NextIndex();
  EXPECT_EQ(t->KeyField().Name(), "TITEL");
  EXPECT_EQ(Titles(*t), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
  t->NextIndex();
  EXPECT_EQ(t->KeyField().Name(), "ART");

  // Rotation keeps the record: the new master is aligned on it.
  t->GoTo(1);
  t->NextIndex();
  EXPECT_EQ(t->RecNo(), 1);
  t->Skip(1);
  EXPECT_EQ(Titel(*t), "Gamma");

  auto dropped = t->DropIndex();
  ASSERT_TRUE(dropped);
  EXPECT_EQ(FileSize(Path("A.TBX")), -1);
  EXPECT_EQ(t->KeyField().Name(), "ART");
  dropped = t->DropIndex();
  EXPECT_EQ(t->IndexCount(), 0);
  t->KeyField();
  EXPECT_EQ(DbError, 403);
  DbError = 0;
  EXPECT_EQ(Titles(*t), (std::vector<std::string>{"Beta", "Alpha", "Gamma"}));
}

TEST_F(DbTableTest, AddIndexRefusals) {
  auto t = NewTable();
  auto other = NewTable("other");
  // An index belongs to the data file it was made for, and another table refuses it.
  t->AddIndex(TbxIndex::Create(Path("o"), "NR", other->DataFile()));
  EXPECT_EQ(DbError, 404);
  DbError = 0;
  t->AddIndex(TbxIndex::OpenExisting(Path("missing"), t->DataFile()));
  EXPECT_EQ(DbError, 404);
  DbError = 0;
  for (int i = 0; i < 12; ++i) Attach(*t, ("i" + std::to_string(i)).c_str(), "NR");
  ASSERT_EQ(DbError, 0);
  Attach(*t, "i12", "NR");
  EXPECT_EQ(DbError, 401);
  EXPECT_EQ(t->IndexCount(), 12);
}

TEST_F(DbTableTest, SearchWithoutIndexNeedsOne) {
  auto t = NewTable();
  Add(*t, 1, "A");
  t->Seek();
  EXPECT_EQ(DbError, 403);
  DbError = 0;
  t->Found();
  EXPECT_EQ(DbError, 403);
  DbError = 0;
  t->SeekLast();
  EXPECT_EQ(DbError, 403);
}

TEST_F(DbTableTest, SearchProtocolFindsExactNextGreaterOrLast) {
  auto t = NewTable();
  Attach(*t, "nr", "NR");  // before the records: equal keys then keep their order
  // In key order the records are 2, 4, 3, 1. Thus 15 stops at record 3 with key 20, 99 at the last
  // entry, record 1, and SeekLast for 10 at record 4, the last of the equal keys.
  for (int nr : {30, 10, 20, 10}) Add(*t, nr, "T" + std::to_string(nr));
  EXPECT_TRUE(Search(*t, "10"));
  EXPECT_EQ(t->RecNo(), 2);  // the first of the equal keys
  EXPECT_FALSE(Search(*t, "15"));
  EXPECT_EQ(t->RecNo(), 3);
  EXPECT_FALSE(Search(*t, "99"));
  EXPECT_EQ(t->RecNo(), 1);
  t->BlankRecord();
  t->PutFieldByName("NR", "10");
  t->SeekLast();
  EXPECT_TRUE(t->Found());
  EXPECT_EQ(t->RecNo(), 4);
  t->BlankRecord();
  t->PutFieldByName("NR", "5");
  t->SeekLast();  // all keys greater: the first entry
  EXPECT_FALSE(t->Found());
  EXPECT_EQ(t->RecNo(), 2);
}

TEST_F(DbTableTest, SkipStopsAtBothEnds) {
  auto t = NewTable();
  for (int i = 1; i <= 6; ++i) Add(*t, i, "T" + std::to_string(i));
  // The first round moves by record number, the second by key, and as NR equals the record number
  // both must give the same results.
  for (bool indexed : {false, true}) {
    if (indexed) Attach(*t, "nr", "NR");
    t->GoTo(3);
    t->Skip(5);  // three records follow
    EXPECT_EQ(t->RecNo(), 6) << indexed;
    EXPECT_TRUE(t->Eof()) << indexed;
    t->Skip(-1);
    EXPECT_EQ(t->RecNo(), 5) << indexed;
    EXPECT_FALSE(t->Eof()) << indexed;
    t->First();
    t->Skip(-1);
    EXPECT_EQ(t->RecNo(), 1) << indexed;
    EXPECT_TRUE(t->Bof()) << indexed;
    t->Last();
    EXPECT_EQ(t->RecNo(), 6) << indexed;
    EXPECT_FALSE(t->Bof()) << indexed;
    // Skip(0) drops an unsaved change.
    t->PutFieldByName("TITEL", "changed");
    t->Skip(0);
    EXPECT_EQ(Titel(*t), "T6") << indexed;
    ASSERT_EQ(DbError, 0);
  }
}

TEST_F(DbTableTest, HideDeletedPassesDeletedRecordsBy) {
  auto t = NewTable();
  // In key order the records are 2, 1, 4, 3, 5. The loop below deletes A, B and E at the two ends
  // and leaves C and D to be seen.
  for (const char* s : {"B", "A", "D", "C", "E"}) Add(*t, 1, s);
  Attach(*t, "titel", "TITEL");
  for (int r : {2, 1, 5}) {  // A, B, E
    t->GoTo(r);
    t->Delete();
    t->Update();
  }
  EXPECT_TRUE(t->ToggleHideDeleted());
  t->First();
  EXPECT_EQ(Titel(*t), "C");
  t->Skip(1);
  EXPECT_EQ(Titel(*t), "D");
  t->Skip(1);
  EXPECT_EQ(Titel(*t), "D");
  EXPECT_TRUE(t->Eof());
  t->Last();
  EXPECT_EQ(Titel(*t), "D");
  t->Skip(-5);
  EXPECT_EQ(Titel(*t), "C");
  EXPECT_TRUE(t->Bof());
  EXPECT_FALSE(Search(*t, "A"));  // A is hidden: the search shows the next visible record
  EXPECT_EQ(Titel(*t), "C");
  EXPECT_TRUE(Search(*t, "D"));
  t->ToggleHideDeleted();
  EXPECT_EQ(Titles(*t), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
}

TEST_F(DbTableTest, UpdateMovesChangedKeysOnly) {
  auto t = NewTable();
  Attach(*t, "titel", "TITEL");
  Attach(*t, "nr", "NR");
  for (int i = 1; i <= 40; ++i) Add(*t, i, "Titel " + std::to_string(100 + i));
  t->Flush();
  // Flushed files can be compared byte for byte: a change to ART, which neither index uses, must
  // leave both as they are.
  auto nrBefore = ReadFile(Path("NR.TBX"));
  auto titelBefore = ReadFile(Path("TITEL.TBX"));

  t->GoTo(7);
  t->PutFieldByName("ART", "only this");
  t->Update();
  t->Flush();
  EXPECT_EQ(ReadFile(Path("NR.TBX")), nrBefore);
  EXPECT_EQ(ReadFile(Path("TITEL.TBX")), titelBefore);

  // Aaa sorts before the other titles, so record 7 must come first in TITEL, while the file of NR
  // stays the same.
  t->PutFieldByName("TITEL", "Aaa");
  t->Update();
  t->Flush();
  EXPECT_EQ(ReadFile(Path("NR.TBX")), nrBefore);
  EXPECT_NE(ReadFile(Path("TITEL.TBX")), titelBefore);
  auto titel = InspectIndexFile(Path("TITEL.TBX"));
  auto nr = InspectIndexFile(Path("NR.TBX"));
  ASSERT_EQ(titel.problem, "");
  ASSERT_EQ(nr.problem, "");
  EXPECT_EQ(titel.records.size(), 40u);  // one entry per record, under its new key
  EXPECT_EQ(titel.records.front(), 7u);
  EXPECT_EQ(nr.records.size(), 40u);
  EXPECT_EQ(t->RecNo(), 7);
  t->Skip(1);  // the master (NR) stands on record 7
  EXPECT_EQ(t->RecNo(), 8);
}

TEST_F(DbTableTest, IndexesAddedToAnOpenTableAreBuiltFromItsRecords) {
  auto t = NewTable();
  // NR runs against the record numbers: record 40 has 61, so the next key, 62, is record 39, and
  // the lowest, 1, is record 100.
  for (int i = 1; i <= 100; ++i) Add(*t, 101 - i, "T");
  t->GoTo(40);
  // Adding an index keeps the current record and aligns the new master on it, or the Skip below
  // would start elsewhere.
  Attach(*t, "nr", "NR");
  EXPECT_EQ(t->RecNo(), 40);
  t->Skip(1);
  EXPECT_EQ(t->RecNo(), 39);
  t->Close();
  auto shape = InspectIndexFile(Path("NR.TBX"));
  EXPECT_EQ(shape.problem, "");
  EXPECT_EQ(shape.records.size(), 100u);
  EXPECT_EQ(shape.records.front(), 100u);

  // Reopening: the existing file is used as it is.
  t.reset();
  auto again = DbTable::Make(DbfFile::Load(Path("discs")));
  again->AddIndex(TbxIndex::OpenExisting(Path("nr"), again->DataFile()));
  again->Open();
  ASSERT_EQ(DbError, 0);
  again->First();
  EXPECT_EQ(again->RecNo(), 100);
  again->Reindex();
  ASSERT_EQ(DbError, 0);
  EXPECT_EQ(SortBufferSize, 16384);
  again->Last();
  EXPECT_EQ(again->RecNo(), 1);
}

TEST_F(DbTableTest, PackDropsDeletedRecordsAndRebuildsIndexes) {
  auto t = NewTable();
  Attach(*t, "titel", "TITEL");
  for (const char* s : {"E", "D", "C", "B", "A"}) Add(*t, 1, s);
  for (int r : {2, 4}) {
    t->GoTo(r);
    t->Delete();
    t->Update();
  }
  t->Pack();
  ASSERT_EQ(DbError, 0);
  EXPECT_EQ(t->RecordCount(), 3);
  EXPECT_EQ(t->RecNo(), 1);
  // Records 1, 3 and 5 close up to 1, 2 and 3 and keep their order, so E, C, A in the file become
  // 3, 2, 1 in key order.
  std::vector<std::string> inFileOrder;
  for (int r = 1; r <= 3; ++r) {
    t->GoTo(r);
    inFileOrder.push_back(Titel(*t));
  }
  EXPECT_EQ(inFileOrder, (std::vector<std::string>{"E", "C", "A"}));
  EXPECT_EQ(Titles(*t), (std::vector<std::string>{"A", "C", "E"}));
  EXPECT_EQ(FileSize(Path("DISCS.TMP")), -1);
  // 130 header bytes, 32 + 3 x 32 + 2, three records of 36 and the end mark make 239.
  EXPECT_EQ(FileSize(Path("DISCS.DBF")), 130 + 3 * 36 + 1);
  t->Flush();
  auto shape = InspectIndexFile(Path("TITEL.TBX"));
  EXPECT_EQ(shape.records, (std::vector<uint32_t>{3, 2, 1}));
}

TEST_F(DbTableTest, ZapEmptiesTableAndIndexes) {
  auto t = NewTable();
  Attach(*t, "nr", "NR");
  for (int i = 1; i <= 50; ++i) Add(*t, i, "T");
  t->Zap();
  ASSERT_EQ(DbError, 0);
  EXPECT_EQ(t->RecordCount(), 0);
  // An emptied index still has its header and one page, the root, of 1024 bytes each.
  EXPECT_EQ(FileSize(Path("NR.TBX")), 2048);
  t->First();
  EXPECT_EQ(DbError, 354);
  DbError = 0;
  Add(*t, 5, "after");
  EXPECT_TRUE(Search(*t, "5"));
}

TEST_F(DbTableTest, AnErrorStopsEverythingUntilCleared) {
  auto t = NewTable();
  Attach(*t, "nr", "NR");
  Add(*t, 1, "A");
  // From here on Add and First do nothing and the count reads 0. After the reset it reads 1, so
  // the second record was not added meanwhile.
  t->PutFieldByName("NOSUCH", "x");
  ASSERT_EQ(DbError, 402);
  Add(*t, 2, "B");
  t->First();
  EXPECT_EQ(t->RecordCount(), 0);
  DbError = 0;
  EXPECT_EQ(t->RecordCount(), 1);
  Add(*t, 2, "B");
  EXPECT_EQ(t->RecordCount(), 2);
}

TEST_F(DbTableTest, IndexChangesSurviveAnErrorAtDestruction) {
  {
    auto t = NewTable();
    Attach(*t, "nr", "NR");
    for (int i = 1; i <= 80; ++i) Add(*t, i, "T");
    // The error is still set when the table goes out of scope. The destructor must write the
    // changed index pages nevertheless, and leave the error for the host.
    t->PutFieldByName("TITEL", std::string(30, 'x'));  // refused: 315, left pending
    ASSERT_EQ(DbError, 315);
  }
  EXPECT_EQ(DbError, 315);
  DbError = 0;
  auto shape = InspectIndexFile(Path("NR.TBX"));
  EXPECT_EQ(shape.problem, "");
  EXPECT_EQ(shape.records.size(), 80u);
}

TEST_F(DbTableTest, RecordWithoutIndexEntryIsReportedAsDamage) {
  auto t = NewTable();
  Attach(*t, "nr", "NR");
  for (int i = 1; i <= 5; ++i) Add(*t, i, "T");
  TbxIndex* x = t->Index(1);
  x->Seek(x->KeyOf(3));
  x->DeleteCurrent();
  // This gives the failed move below a record to return to: with no entry for record 3 the master
  // cannot be aligned on it, and the table goes back to record 1.
  t->GoTo(1);
  t->GoTo(3);
  EXPECT_EQ(DbError, 355);
  EXPECT_EQ(DbErrorFile, Path("NR.TBX"));
  DbError = 0;
  EXPECT_EQ(t->RecNo(), 1);  // back on the record before
  t->Reindex();
  ASSERT_EQ(DbError, 0);
  t->GoTo(3);
  EXPECT_EQ(DbError, 0);
}

TEST_F(DbTableTest, AHalfWrittenIndexIsDamagedUntilReindexRebuildsIt) {
  {
    auto t = NewTable();
    Attach(*t, "nr", "NR");
    for (int i = 1; i <= 47; ++i) Add(*t, i, "T");  // a root over three leaves
  }
  ASSERT_EQ(DbError, 0);
  const auto good = ReadFile(Path("NR.TBX"));
  ASSERT_EQ(Le32(good, 19), 4u);
  // The root's page starts at 1024 and its entries are 32 bytes long, with the child's page number
  // at byte 24. Counted from 0, this is entry 1, the second child.
  const uint32_t child1 = Le32(good, 1024 + 32 + 24);
  // A case changes one byte, the low one where a number is stored. In the header, 11 is the root,
  // 15 the free list, 19 the page count and 25 the change mark. With page numbers up to 4, a root
  // of 9 or a free page of 5 points outside.
  struct Case {
    const char* what;
    size_t at;
    uint8_t value;
  } cases[] = {
      // Flush writes the pages first and the header last: a full disk in between leaves a
      // root whose children lie beyond the page count on disk.
      {"header older than its pages", 19, 1},
      {"root beyond the pages", 11, 9},
      {"page count beyond the file", 19, 60},
      {"free page beyond the pages", 15, 5},
      {"root with 31 entries", 1024 + 28, 31},
      {"root with one child twice", 1024 + 2 * 32 + 24, static_cast<uint8_t>(child1)},
      // Left by a program that died while changing the table or the index.
      {"change mark set", 25, 1},
  };
  for (const auto& c : cases) {
    auto bytes = good;
    bytes[c.at] = c.value;
    WriteFile(Path("NR.TBX"), bytes);
    DbError = 0;
    {
      auto t = DbTable::Make(DbfFile::Load(Path("discs")));
      t->AddIndex(TbxIndex::OpenExisting(Path("nr"), t->DataFile()));
      t->Open();
      // Damage in an index does not keep the table from opening; it is reported when the table
      // goes to a record.
      ASSERT_EQ(DbError, 0) << c.what << ": the table opens";
      t->GoTo(30);
      EXPECT_EQ(DbError, 355) << c.what;
      EXPECT_EQ(DbErrorFile, Path("NR.TBX")) << c.what;
    }
    // The table has been destroyed by now, so the comparison covers its destructor too: the
    // damaged file must stay untouched.
    EXPECT_EQ(ReadFile(Path("NR.TBX")), bytes) << c.what << ": written to";

    // What the player's "/r" does at the next start repairs it.
    DbError = 0;
    auto t = DbTable::Make(DbfFile::Load(Path("discs")));
    t->AddIndex(TbxIndex::OpenExisting(Path("nr"), t->DataFile()));
    t->Open();
    t->Reindex();
    ASSERT_EQ(DbError, 0) << c.what;
    std::vector<std::string> titles = Titles(*t);
    EXPECT_EQ(titles.size(), 47u) << c.what;
    t->GoTo(30);
    EXPECT_EQ(DbError, 0) << c.what;
    t->Close();
    auto shape = InspectIndexFile(Path("NR.TBX"));
    EXPECT_EQ(shape.problem, "") << c.what;
    EXPECT_EQ(shape.records.size(), 47u) << c.what;
  }
}

TEST_F(DbTableTest, UpdateFindsALongKeyThatSharesItsFirst23Characters) {
  auto t = NewTable();
  Attach(*t, "titel", "TITEL");
  const std::string stem = "\xC4\xD6\xDC\xC4\xD6\xDC\xC4\xD6\xDC\xC4\xD6\xDC ";  // a 24-character key
  // The digits lie behind the first 23 key characters, so the three keys agree up to there. Update
  // has to find the old entry of record 2 among them and sort the new one by its full text.
  Add(*t, 1, stem + "2");
  Add(*t, 2, stem + "5");
  Add(*t, 3, stem + "8");
  t->GoTo(2);
  t->PutFieldByName("TITEL", stem + "1");  // sorts before both others now
  t->Update();
  ASSERT_EQ(DbError, 0);
  EXPECT_EQ(Titles(*t), (std::vector<std::string>{stem + "1", stem + "2", stem + "8"}));
}

TEST_F(DbTableTest, PackKeepsTheReservedHeaderBytes) {
  {
    auto t = NewTable();
    for (const char* s : {"A", "B", "C"}) Add(*t, 1, s);
  }
  auto bytes = ReadFile(Path("DISCS.DBF"));
  // The values 36 to 93 are all different, so lost or shifted bytes would show.
  for (int i = 12; i < 32; ++i) bytes[i] = static_cast<uint8_t>(i * 3);
  WriteFile(Path("DISCS.DBF"), bytes);
  auto t = DbTable::Make(DbfFile::Load(Path("discs")));
  t->Open();
  t->GoTo(2);
  t->Delete();
  t->Update();
  t->Pack();
  ASSERT_EQ(DbError, 0);
  t->Close();
  auto packed = ReadFile(Path("DISCS.DBF"));
  EXPECT_EQ(Le32(packed, 4), 2u);
  EXPECT_EQ(std::vector<uint8_t>(packed.begin() + 12, packed.begin() + 32),
            std::vector<uint8_t>(bytes.begin() + 12, bytes.begin() + 32));
}

// The change mark: set on disk from the first change after a flush, cleared by the flush;
// a walk writes nothing. A table left with a marked index opens, names it as damaged and
// rebuilds it on request.
TEST_F(DbTableTest, ChangeMarkAndTheRepairOfADamagedIndex) {
  // Byte 25 is read from disk at the time of the call, so a mark that waits in memory does not
  // count.
  auto mark = [&](const char* file) { return ReadFile(Path(file))[25]; };
  {
    auto t = NewTable();
    Attach(*t, "titel", "TITEL");
    Attach(*t, "nr", "NR");
    for (int i = 1; i <= 40; ++i) Add(*t, i, "T" + std::to_string(100 - i));
    t->Flush();
    EXPECT_EQ(mark("NR.TBX"), 0);
    EXPECT_EQ(mark("TITEL.TBX"), 0);
    Add(*t, 41, "New");
    // The mark must be on disk before the flush, so that a program that dies in between leaves a
    // sign of it.
    EXPECT_EQ(mark("NR.TBX"), 1);
    EXPECT_EQ(mark("TITEL.TBX"), 1);
    t->Flush();
    EXPECT_EQ(mark("NR.TBX"), 0);
    EXPECT_EQ(mark("TITEL.TBX"), 0);
    const auto before = ReadFile(Path("NR.TBX"));
    struct stat st0, st1;
    // The time of the last write catches a rewrite with the same bytes, which the comparison alone
    // would miss.
    stat(Path("NR.TBX").c_str(), &st0);
    EXPECT_EQ(Titles(*t).size(), 41u);
    t->Close();
    stat(Path("NR.TBX").c_str(), &st1);
    EXPECT_EQ(ReadFile(Path("NR.TBX")), before);
    EXPECT_EQ(st1.st_mtim.tv_nsec, st0.st_mtim.tv_nsec) << "a walk rewrote the index";
    EXPECT_EQ(st1.st_mtim.tv_sec, st0.st_mtim.tv_sec);
  }
  ASSERT_EQ(DbError, 0);
  auto bytes = ReadFile(Path("TITEL.TBX"));
  bytes[25] = 1;
  WriteFile(Path("TITEL.TBX"), bytes);
  auto t = DbTable::Make(DbfFile::Load(Path("discs")));
  t->AddIndex(TbxIndex::OpenExisting(Path("titel"), t->DataFile()));
  t->AddIndex(TbxIndex::OpenExisting(Path("nr"), t->DataFile()));
  t->Open();
  ASSERT_EQ(DbError, 0);
  // Positions in the list count from the master: NR, added last, is 1 and TITEL is 2.
  EXPECT_EQ(t->DamagedIndexes(), std::vector<int>{2});
  EXPECT_TRUE(Search(*t, "7"));  // the sound master serves
  t->NextIndex();  // the damaged one cannot become master
  EXPECT_EQ(DbError, 355);
  EXPECT_EQ(DbErrorFile, Path("TITEL.TBX"));
  DbError = 0;
  EXPECT_EQ(t->Index(1)->FileName(), Path("NR.TBX"));
  t->RebuildIndex(2);
  ASSERT_EQ(DbError, 0);
  EXPECT_TRUE(t->DamagedIndexes().empty());
  t->NextIndex();
  EXPECT_EQ(Titles(*t).front(), "New");
  t->Close();
  EXPECT_EQ(mark("TITEL.TBX"), 0);
  EXPECT_EQ(InspectIndexFile(Path("TITEL.TBX")).records.size(), 41u);
}

TEST_F(DbTableTest, AppendedKeysMoveAfterTheIndexChangedBetweenAppendAndUpdate) {
  // The blank key shares the first leaf with records 1, 2, ...; taking some of them out of
  // the master between AppendBlank and Update borrows and merges leaves, then inner pages,
  // and lowers the tree under the blank entry, which Update must still find and move.
  struct Case {
    int records, taken;
  } cases[] = {{45, 0}, {45, 1}, {45, 2}, {45, 16}, {45, 24}, {45, 45},
               {700, 240}, {700, 690}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.records) + " records, taken out: " + std::to_string(c.taken));
    std::string name = "T" + std::to_string(++n);
    auto t = NewTable(name.c_str());
    Attach(*t, (name + "NR").c_str(), "NR");
    Attach(*t, (name + "TITEL").c_str(), "TITEL");
    for (int i = 1; i <= c.records; ++i) Add(*t, i, "Titel " + std::to_string(1000 + i));
    t->AppendBlank();
    int32_t blank = c.records + 1;
    ASSERT_EQ(t->RecNo(), blank);
    EXPECT_EQ(t->Index(2)->RecNo(), 0);  // an insertion leaves no current entry
    TbxIndex* titel = t->Index(1);
    for (int r = 1; r <= c.taken; ++r) {
      titel->Seek(titel->KeyOf(r));
      ASSERT_EQ(titel->RecNo(), r);
      titel->DeleteCurrent();
    }
    // The seeks moved the master off the new record; GoTo loads it again and aligns the master on
    // its blank entry.
    t->GoTo(blank);
    t->PutFieldByName("NR", std::to_string(blank));
    t->PutFieldByName("TITEL", "Titel 9999");
    t->Update();
    ASSERT_EQ(DbError, 0) << DbErrorFile;
    EXPECT_EQ(t->RecNo(), blank);
    t->Flush();
    std::vector<uint32_t> expected;
    // TITEL holds what was not taken, with the new record last under Titel 9999: for 45 records
    // and 2 taken that is 3 to 46.
    for (int r = c.taken + 1; r <= blank; ++r) expected.push_back(static_cast<uint32_t>(r));
    IndexShape shape = InspectIndexFile(Path(name + "TITEL.TBX"));
    EXPECT_EQ(shape.problem, "");
    EXPECT_EQ(shape.records, expected);
    // NR still has the taken records; they are put in front from the highest down, so that the
    // list rises from 1.
    for (int r = c.taken; r >= 1; --r) expected.insert(expected.begin(), static_cast<uint32_t>(r));
    shape = InspectIndexFile(Path(name + "NR.TBX"));
    EXPECT_EQ(shape.problem, "");
    EXPECT_EQ(shape.records, expected);
  }
}

// With AutoFlush off, changes wait in the table's cache of pieces and the index's cache of
// pages, which write them back in runs when they need room; with it on, every record goes
// to the file at once. A table larger than both caches, appended and then changed here and
// there, must come out byte for byte the same either way.
TEST_F(DbTableTest, BufferedWritesLeaveTheSameFilesAsDirectOnes) {
  constexpr int kRecords = 40000;  // 117 bytes each: more than the 4 MB of pieces
  bool commit = tables::CommitToDisk;
  tables::CommitToDisk = false;  // the files' bytes are compared, not their durability
  for (bool autoFlush : {true, false}) {
    AutoFlush = autoFlush;
    std::string name = autoFlush ? "DIRECT" : "HELD";
    auto t = DbTable::Make(DbfFile::Define(Path(name)));
    t->AddField("NR", 'N', 6, 0);
    t->AddField("TITEL", 'C', 80, 0);
    t->AddField("ART", 'C', 30, 0);
    t->Create();
    t->Open();
    Attach(*t, (name + "_T").c_str(), "TITEL");  // scattered keys
    Attach(*t, (name + "_N").c_str(), "NR");     // ascending: more pages than the cache holds
    for (int i = 1; i <= kRecords; ++i)
      Add(*t, i, "Titel " + std::to_string((i * 7919) % 100003), i % 3 ? "CD" : "LP");
    for (int r = 5; r <= kRecords; r += 97) {  // back in pieces and pages written out before
      t->GoTo(r);
      t->PutFieldByName("TITEL", "Neu " + std::to_string(r));
      t->Update();
    }
    t->Close();
    ASSERT_EQ(DbError, 0) << DbErrorFile;
  }
  AutoFlush = true;
  tables::CommitToDisk = commit;
  EXPECT_EQ(FileSize(Path("HELD.DBF")), 34 + 3 * 32 + 117L * kRecords + 1);
  EXPECT_TRUE(ReadFile(Path("HELD.DBF")) == ReadFile(Path("DIRECT.DBF")));
  for (const char* index : {"_T.TBX", "_N.TBX"}) {
    SCOPED_TRACE(index);
    IndexShape shape = InspectIndexFile(Path(std::string("HELD") + index));
    EXPECT_EQ(shape.problem, "");
    EXPECT_EQ(shape.records.size(), size_t(kRecords));
    EXPECT_TRUE(ReadFile(Path(std::string("HELD") + index)) == ReadFile(Path(std::string("DIRECT") + index)));
  }
  EXPECT_GT(InspectIndexFile(Path("HELD_N.TBX")).pageCount, uint32_t(TbxIndex::kCacheBuffers));
}

// A reindex that cannot read the table (cut short by another program while open) gives up
// before any tree is built: a damaged index stays damaged, a sound one stays usable.
TEST_F(DbTableTest, AReindexThatFailsLeavesADamagedIndexDamaged) {
  {
    auto t = NewTable();
    Attach(*t, "nr", "NR");
    Attach(*t, "titel", "TITEL");
    for (int i = 1; i <= 80; ++i) Add(*t, i, "Titel " + std::to_string(i % 13));
  }
  ASSERT_EQ(DbError, 0);
  auto bytes = ReadFile(Path("NR.TBX"));
  bytes[25] = 1;  // left marked by a program that died while changing it
  WriteFile(Path("NR.TBX"), bytes);
  auto t = DbTable::Make(DbfFile::Load(Path("discs")));
  t->AddIndex(TbxIndex::OpenExisting(Path("nr"), t->DataFile()));
  t->AddIndex(TbxIndex::OpenExisting(Path("titel"), t->DataFile()));
  t->Open();
  ASSERT_EQ(DbError, 0);
  EXPECT_EQ(t->DamagedIndexes(), std::vector<int>{2});
  ASSERT_EQ(truncate(Path("DISCS.DBF").c_str(), 34 + 3 * 32 + 36 * 40), 0);
  t->Reindex();
  EXPECT_EQ(DbError, 100);
  DbError = 0;
  EXPECT_EQ(t->DamagedIndexes(), std::vector<int>{2});
  t->GoTo(20);
  EXPECT_EQ(DbError, 0);
  EXPECT_EQ(Titel(*t), "Titel 7");
  // A rebuild of one index that fails after it gave up its old tree leaves that index
  // damaged, not empty and taken for sound.
  t->RebuildIndex(1);
  EXPECT_EQ(DbError, 100);
  DbError = 0;
  EXPECT_EQ(t->DamagedIndexes(), (std::vector<int>{1, 2}));
  t->Close();
  DbError = 0;
  EXPECT_NE(ReadFile(Path("TITEL.TBX"))[25], 0) << "its change mark stays set";
}
