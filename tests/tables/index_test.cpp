// Index files: layout, refusal of damaged files, search and navigation, splits, merges,
// free pages and the bulk rebuild.
#include "TableFixture.h"
#include "tables/DbTable.h"

#include <sys/stat.h>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>

namespace {

// Builds small tables, indexes them and checks the result both through the navigation calls of the
// open index and through the bytes on disk. The fixture holds one open table with numeric field 1
// and character field 2. A test appends records first, then indexes one field and inserts by
// record number, since the keys are computed from the table. Errors arrive in the shared DbError,
// which is set back to 0 before the next one is provoked. Where inserted entries are checked in
// the file, Flush, Close or the index's destructor comes first.
class IndexTest : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    data = DbfFile::Define(Path("data"));
    data->AddField(FieldDescriptor::Make("NUM", 'N', 5, 0));
    data->AddField(FieldDescriptor::Make("NAME", 'C', 40, 0));
    data->Create();
    data->Open();
    ASSERT_EQ(DbError, 0);
  }
  void TearDown() override {
    // Indexes get this table as a raw pointer; the tests keep theirs in locals, which are gone by
    // the time TearDown runs.
    data.reset();
    TableTest::TearDown();
  }

  // Returns the new record's number. In the fresh table these run 1, 2, 3, and the tests lean on
  // that when they insert by counting.
  int32_t Append(const std::string& num, const std::string& name = "") {
    data->AppendBlank();
    data->PutField(1, num);
    data->PutField(2, name);
    data->WriteRecord();
    return data->RecNo();
  }

  // Returns the index already open, or null if Create failed. It starts without entries even when
  // the table has records; those come in through InsertRecord or Rebuild.
  std::unique_ptr<TbxIndex> NewIndex(const std::string& field, const char* name = "idx") {
    auto x = TbxIndex::Create(Path(name), field, data.get());
    if (x) x->Open();
    return x;
  }

  void InsertRecord(TbxIndex& x, int32_t r) { x.Insert(x.KeyOf(r), r); }

  // Collects the record numbers in key order. First on an empty index would set DbError to 354,
  // hence the early return. Next on the last entry stays there and raises Eof, so Eof is tested
  // before the next push; otherwise the last record would appear twice. An error ends the walk
  // with what was gathered so far.
  static std::vector<int32_t> Walk(TbxIndex& x) {
    std::vector<int32_t> out;
    if (x.IsEmpty()) return out;
    x.First();
    while (DbError == 0) {
      out.push_back(x.RecNo());
      x.Next();
      if (x.Eof()) break;
    }
    return out;
  }

  std::unique_ptr<DbfFile> data;
};

}  // namespace

// The 2048 bytes are a header page and an empty root page of 1024 each, yet the page count at
// offset 19 is 1, because it leaves the header out. The key field at offset 23 is numbered from 1,
// so NAME is 2.
TEST_F(IndexTest, NewIndexFileIsTwoPagesWithTheClassicHeader) {
  auto x = TbxIndex::Create(Path("Lfd_Nr"), "name", data.get());
  ASSERT_TRUE(x);
  EXPECT_EQ(x->FileName(), Path("LFD_NR.TBX"));
  auto b = ReadFile(Path("LFD_NR.TBX"));
  ASSERT_EQ(b.size(), 2048u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 3), "TBX");
  EXPECT_EQ(Le16(b, 3), 255);
  EXPECT_EQ(Le16(b, 5), 1024);
  EXPECT_EQ(Le16(b, 7), 23);
  EXPECT_EQ(Le16(b, 9), 30);
  EXPECT_EQ(Le32(b, 11), 1u);
  EXPECT_EQ(Le32(b, 15), 0u);
  EXPECT_EQ(Le32(b, 19), 1u);
  EXPECT_EQ(Le16(b, 23), 2);
  EXPECT_EQ(b[32], 4);  // the descriptor in its length-prefixed form
  EXPECT_EQ(std::string(b.begin() + 33, b.begin() + 37), "NAME");
  EXPECT_EQ(b[43], 'C');
  EXPECT_EQ(b[48], 40);
  for (size_t i = 64; i < 2048; ++i) ASSERT_EQ(b[i], 0) << i;

  EXPECT_EQ(TbxIndex::Create(Path("x"), "NOPE", data.get()), nullptr);
  EXPECT_EQ(DbError, 402);
  DbError = 0;
  EXPECT_EQ(TbxIndex::Create(Path("x"), "NAME", nullptr), nullptr);
  EXPECT_EQ(DbError, 351);
}

// A wrong size, magic or key field number makes OpenExisting itself fail with 352 and a null
// result. Each variant differs from a valid empty index in one spot, so a failure points to the
// check that let it through.
TEST_F(IndexTest, RefusedFilesGive352AndStayUntouched) {
  { auto x = TbxIndex::Create(Path("good"), "NUM", data.get()); }
  auto good = ReadFile(Path("GOOD.TBX"));
  auto variant = [&](auto change) {
    auto b = good;
    change(b);
    return b;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"no magic", variant([](auto& b) { b[0] = 'X'; })},
      {"key field not in the table", variant([](auto& b) { b[23] = 9; })},
      {"key field 0", variant([](auto& b) { b[23] = 0; })},
  };
  for (const auto& c : cases) {
    WriteFile(Path("BAD.TBX"), c.bytes);
    DbError = 0;
    EXPECT_EQ(TbxIndex::OpenExisting(Path("bad"), data.get()), nullptr) << c.what;
    EXPECT_EQ(DbError, 352) << c.what;
    EXPECT_EQ(DbErrorFile, Path("BAD.TBX")) << c.what;
    EXPECT_EQ(ReadFile(Path("BAD.TBX")), c.bytes) << c.what;
  }

  // A header or root out of bounds is an index all the same, but a damaged one: it opens,
  // refuses every use with 355 and is never written.
  struct Damage {
    const char* what;
    std::vector<uint8_t> bytes;
  } damages[] = {
      {"root beyond the pages", variant([](auto& b) { b[11] = 7; })},
      {"page count beyond the file", variant([](auto& b) { b[19] = 3; })},
      {"free page beyond the pages", variant([](auto& b) { b[15] = 2; })},
      {"root with 31 entries", variant([](auto& b) { b[1024 + 28] = 31; })},
  };
  // The valid file has one page after the header, so root 7, page count 3 and free page 2 all lie
  // outside it, and 31 entries are one more than the limit of 30 in the header.
  for (const auto& c : damages) {
    WriteFile(Path("BAD.TBX"), c.bytes);
    DbError = 0;
    auto x = TbxIndex::OpenExisting(Path("bad"), data.get());
    ASSERT_TRUE(x) << c.what;
    EXPECT_EQ(DbError, 0) << c.what;
    EXPECT_TRUE(x->IsDamaged()) << c.what;
    x->Open();
    EXPECT_EQ(DbError, 0) << c.what;
    x->Insert(NumericKey("1"), 1);
    EXPECT_EQ(DbError, 355) << c.what;
    EXPECT_EQ(DbErrorFile, Path("BAD.TBX")) << c.what;
    // With the error cleared, the index's own damaged state has to hold back Flush and the
    // destructor; a write by either would show in the bytes compared below.
    DbError = 0;
    x->Flush();
    x.reset();
    EXPECT_EQ(ReadFile(Path("BAD.TBX")), c.bytes) << c.what << ": written to";
  }
  DbError = 0;
  EXPECT_EQ(TbxIndex::OpenExisting(Path("missing"), data.get()), nullptr);
  EXPECT_EQ(DbError, 352);
  DbError = 0;
  auto x = TbxIndex::OpenExisting(Path("good"), data.get());
  ASSERT_TRUE(x);
  EXPECT_TRUE(x->IsEmpty());
}

TEST_F(IndexTest, EmptyIndexAnswersWithoutEntries) {
  auto x = NewIndex("NUM");
  EXPECT_EQ(x->RecNo(), 0);
  EXPECT_TRUE(x->Bof());
  EXPECT_TRUE(x->Eof());
  // The unary plus turns each lambda into a plain function pointer. Without it every lambda has
  // its own type and the list's element type could not be deduced.
  for (auto op : {+[](TbxIndex& i) { i.Seek("A"); }, +[](TbxIndex& i) { i.SeekLast("A"); },
                  +[](TbxIndex& i) { i.First(); }, +[](TbxIndex& i) { i.Last(); },
                  +[](TbxIndex& i) { i.Next(); }, +[](TbxIndex& i) { i.DeleteCurrent(); }}) {
    DbError = 0;
    op(*x);
    EXPECT_EQ(DbError, 354);
  }
  // A closed index answers 103 even though it is also empty, so being closed takes precedence over
  // the 354.
  DbError = 0;
  x->Close();
  x->First();
  EXPECT_EQ(DbError, 103);
}

TEST_F(IndexTest, NumericIndexOrdersBlankFirstThenByValue) {
  for (const char* v : {"10", "", "-2", "0", "2", "-10"}) Append(v);
  auto x = NewIndex("NUM");
  for (int32_t r = 1; r <= 6; ++r) InsertRecord(*x, r);
  EXPECT_EQ(Walk(*x), (std::vector<int32_t>{2, 6, 3, 4, 5, 1}));
  // Keys compare as bytes, so -10 needs a lead byte below the 'B' of 10. Its digits are turned
  // round as well: 1 becomes 0x0F and 0 becomes 0x10, which puts larger magnitudes first.
  EXPECT_EQ(x->KeyOf(6), std::string("\x3D\x0F\x10"));
  EXPECT_EQ(x->KeyOf(1), "B10");
}

// Record r holds r * 10. Inserting from 40 down makes each new key the smallest so far, and past
// 30 entries the root has split, so the moves below cross pages.
TEST_F(IndexTest, SearchAndNavigationAtBothEnds) {
  for (int i = 1; i <= 40; ++i) Append(std::to_string(i * 10));
  auto x = NewIndex("NUM");
  for (int32_t r = 40; r >= 1; --r) InsertRecord(*x, r);
  x->Seek(NumericKey("  999"));  // above every key: the last entry
  EXPECT_EQ(x->RecNo(), 40);
  x->SeekLast(NumericKey("    5"));  // below every key: the first entry
  EXPECT_EQ(x->RecNo(), 1);
  x->Seek(NumericKey("  155"));  // first key not less
  EXPECT_EQ(x->RecNo(), 16);
  x->SeekLast(NumericKey("  155"));  // last key not greater
  EXPECT_EQ(x->RecNo(), 15);
  x->Seek(NumericKey("  160"));
  EXPECT_EQ(x->RecNo(), 16);

  x->Last();
  x->Next();
  EXPECT_TRUE(x->Eof());
  EXPECT_FALSE(x->Bof());
  EXPECT_EQ(x->RecNo(), 40);
  // Eof is a flag beside the position, which is still on record 40. Prev therefore leads to 39,
  // not back to 40.
  x->Prev();
  EXPECT_FALSE(x->Eof());
  EXPECT_EQ(x->RecNo(), 39);
  x->First();
  x->Prev();
  EXPECT_TRUE(x->Bof());
  EXPECT_EQ(x->RecNo(), 1);
  ASSERT_EQ(DbError, 0);
  // Bof rises only when Prev is tried on the first entry, so record 1 is still collected before
  // the loop ends. Last has to clear the Bof left by the step above, or the loop would not run at
  // all.
  std::vector<int32_t> back;
  x->Last();
  while (!x->Bof()) {
    back.push_back(x->RecNo());
    x->Prev();
  }
  EXPECT_EQ(back.size(), 40u);
  EXPECT_EQ(back.front(), 40);
  EXPECT_EQ(back.back(), 1);

  x->Insert(x->KeyOf(7), 7);  // any change leaves no current entry
  EXPECT_EQ(x->RecNo(), 0);
  // The index has entries but no position, which gives 353 rather than the 354 of an empty index.
  x->Next();
  EXPECT_EQ(DbError, 353);
}

// Odd records hold 3 and even ones 7. With 40 entries the root has split and the 3s spread over
// more than one page, so SeekLast must look past a page boundary to end on record 39.
TEST_F(IndexTest, EqualKeysGoBehindTheirEquals) {
  for (int i = 0; i < 40; ++i) Append(i % 2 ? "7" : "3");
  auto x = NewIndex("NUM");
  for (int32_t r = 1; r <= 40; ++r) InsertRecord(*x, r);
  x->Seek(NumericKey("7"));
  EXPECT_EQ(x->RecNo(), 2);  // the oldest
  x->SeekLast(NumericKey("7"));
  EXPECT_EQ(x->RecNo(), 40);  // the newest
  x->SeekLast(NumericKey("3"));
  EXPECT_EQ(x->RecNo(), 39);
  auto order = Walk(*x);
  std::vector<int32_t> expected;
  for (int r = 1; r <= 40; r += 2) expected.push_back(r);
  for (int r = 2; r <= 40; r += 2) expected.push_back(r);
  EXPECT_EQ(order, expected);
}

// The file keeps just the first 23 characters of a key, so all four stored keys are equal and the
// order can only come from the full text in the table.
TEST_F(IndexTest, KeysBeyond23CharactersCompareByTheirFullText) {
  const std::string stem = "ABCDEFGHIJKLMNOPQRSTUVW";  // 23 characters
  int32_t b = Append("1", stem + "B");
  int32_t a = Append("2", stem + "A");
  int32_t exact = Append("3", stem);
  int32_t longer = Append("4", stem + "AA");
  auto x = NewIndex("NAME");
  for (int32_t r : {b, a, exact, longer}) InsertRecord(*x, r);
  EXPECT_EQ(Walk(*x), (std::vector<int32_t>{exact, a, longer, b}));
  for (int32_t r : {b, a, exact, longer}) {
    x->Seek(x->KeyOf(r));
    EXPECT_EQ(x->RecNo(), r);
    x->SeekLast(x->KeyOf(r));
    EXPECT_EQ(x->RecNo(), r);
  }
  x->Flush();
  auto shape = InspectIndexFile(Path("IDX.TBX"));
  ASSERT_EQ(shape.storedKeys.size(), 4u);
  for (const auto& k : shape.storedKeys) EXPECT_EQ(k, stem);
}

// A page holds 30 entries, so the 31st forces the split. Since the root keeps its page number,
// both halves need pages of their own, and the file ends up as the header plus three pages.
TEST_F(IndexTest, ThirtyOneKeysSplitTheRootOnce) {
  for (int i = 1; i <= 31; ++i) Append(std::to_string(i));
  auto x = NewIndex("NUM");
  for (int32_t r = 1; r <= 31; ++r) InsertRecord(*x, r);
  x->Flush();
  auto b = ReadFile(Path("IDX.TBX"));
  ASSERT_EQ(b.size(), 4u * 1024);
  EXPECT_EQ(Le32(b, 11), 1u);  // the root keeps page 1
  EXPECT_EQ(Le32(b, 19), 3u);
  const size_t root = 1024;
  // In a page the leftmost child is at offset 24 and the entry count at 28. Entries of 32 bytes
  // start at offset 32, each with its right child at 24 and its record number at 28.
  EXPECT_EQ(Le16(b, root + 28), 1);
  EXPECT_EQ(Le32(b, root + 32 + 28), 16u);  // the 16th key went up
  uint32_t left = Le32(b, root + 24), right = Le32(b, root + 32 + 24);
  EXPECT_EQ(Le16(b, left * 1024 + 28), 15);
  EXPECT_EQ(Le16(b, right * 1024 + 28), 15);
  EXPECT_EQ(Le32(b, left * 1024 + 32 + 28), 1u);
  EXPECT_EQ(Le32(b, right * 1024 + 32 + 28), 17u);
  auto shape = InspectIndexFile(Path("IDX.TBX"));
  EXPECT_EQ(shape.problem, "");
  EXPECT_EQ(shape.height, 2);
}

TEST_F(IndexTest, MergeFreesAPageThatTheNextSplitReuses) {
  for (int i = 1; i <= 47; ++i) Append(std::to_string(i));
  auto x = NewIndex("NUM");
  for (int32_t r = 1; r <= 47; ++r) InsertRecord(*x, r);
  x->Flush();
  auto before = InspectIndexFile(Path("IDX.TBX"));
  ASSERT_EQ(before.problem, "");
  ASSERT_EQ(before.rootEntries, 2u);  // leaves 1..15 | 17..31 | 33..47
  ASSERT_EQ(before.pageCount, 4u);

  // The last leaf falls to 14; its left sibling holds 15: the two merge into 30.
  x->Seek(x->KeyOf(47));
  // The 14 and 15 entries plus separator 32 from the root make exactly 30, a full page. The page
  // given up becomes the head of the free list, at offset 15 of the header.
  x->DeleteCurrent();
  x->Flush();
  auto merged = InspectIndexFile(Path("IDX.TBX"));
  ASSERT_EQ(merged.problem, "");
  EXPECT_EQ(merged.rootEntries, 1u);
  EXPECT_EQ(merged.freePages, 1u);
  uint32_t freed = Le32(ReadFile(Path("IDX.TBX")), 15);
  EXPECT_NE(freed, 0u);

  InsertRecord(*x, 47);  // the full leaf splits: its new sibling is the freed page
  x->Flush();
  auto again = InspectIndexFile(Path("IDX.TBX"));
  ASSERT_EQ(again.problem, "");
  EXPECT_EQ(again.pageCount, 4u);
  EXPECT_EQ(again.freePages, 0u);
  auto b = ReadFile(Path("IDX.TBX"));
  EXPECT_EQ(Le32(b, 1024 + 64 + 24), freed);

  // Deleting back down collapses the root onto one leaf; the root stays page 1.
  for (int32_t r = 47; r >= 20; --r) {
    // A deletion leaves no current entry, so each round has to seek again.
    x->Seek(x->KeyOf(r));
    x->DeleteCurrent();
    ASSERT_EQ(DbError, 0) << r;
  }
  x->Flush();
  auto small = InspectIndexFile(Path("IDX.TBX"));
  ASSERT_EQ(small.problem, "");
  // Removing 31 leaves 17 to 30 on the right; with 16 from the root and 1 to 15 from the left that
  // is 30 entries again. They fit one page, the root loses its last separator, and pages 2 to 4
  // are free.
  EXPECT_EQ(small.height, 1);
  EXPECT_EQ(small.records.size(), 19u);
  EXPECT_EQ(small.freePages, 3u);
  EXPECT_EQ(Walk(*x).size(), 19u);
}

TEST_F(IndexTest, RebuildOfAnEmptyTableLeavesTwoPages) {
  auto x = NewIndex("NUM");
  x->Rebuild();
  ASSERT_EQ(DbError, 0);
  EXPECT_TRUE(x->IsEmpty());
  EXPECT_EQ(FileSize(Path("IDX.TBX")), 2048);
}

namespace {
// Watches a rebuild from inside through the Progress hook, while pages are still held in buffers.
class ProgressIndex : public TbxIndex {
 public:
  // TbxIndex::Create would not make an object of this class, so the override below would never be
  // called.
  static std::unique_ptr<ProgressIndex> Make(const std::string& name, DbfFile* data) {
    std::unique_ptr<ProgressIndex> x(new ProgressIndex());
    if (!x->CreateFile(name, "NAME", data)) return nullptr;
    return x;
  }
  // stat asks the file system, so pages still in buffers do not count. If it fails, the peak keeps
  // its value.
  void Progress(int32_t inserted) override {
    calls.push_back(inserted);
    peakBuffers = std::max(peakBuffers, BuffersAllocated());
    struct stat st;
    if (stat(FileName().c_str(), &st) == 0) peakFileSize = std::max<int64_t>(peakFileSize, st.st_size);
  }
  std::vector<int32_t> calls;
  int peakBuffers = 0;
  int64_t peakFileSize = 0;
};
}  // namespace

TEST_F(IndexTest, RebuildInRunsGivesTheTreeOfOneRun) {
  // 1500 distinct 30-character keys: four runs in the 16 384-byte buffer, one in 65 520.
  std::vector<std::string> names;
  for (int i = 0; i < 1500; ++i) {
    unsigned v = (i * 7919u) % 1500u;
    names.push_back("TITLE" + std::string(20, 'A' + v % 26) + std::to_string(10000 + v));
    Append(std::to_string(i % 100), names.back());
  }
  auto build = [&](uint16_t bufferSize, const char* name) {
    SetSortBufferSize(bufferSize);
    auto x = ProgressIndex::Make(Path(name), data.get());
    x->Open();
    x->Rebuild();
    EXPECT_EQ(DbError, 0);
    EXPECT_LE(x->BuffersAllocated(), TbxIndex::kCacheBuffers);  // the cache stays within its size
    EXPECT_GT(x->peakBuffers, 1);
    EXPECT_EQ(x->peakFileSize, 2048);  // grew instead of writing pages back
    EXPECT_EQ(x->calls.size(), 1500u);
    EXPECT_EQ(x->calls.back(), 1500);
    auto order = Walk(*x);
    x->Close();
    auto shape = InspectIndexFile(x->FileName());
    EXPECT_EQ(shape.problem, "") << name;
    return order;
  };
  auto runs = build(16384, "runs");
  auto single = build(65520, "single");
  SetSortBufferSize(16384);
  EXPECT_EQ(runs, single);
  ASSERT_EQ(runs.size(), 1500u);
  for (size_t i = 1; i < runs.size(); ++i)
    ASSERT_LT(CharacterKey(names[runs[i - 1] - 1]), CharacterKey(names[runs[i] - 1]));
}

TEST_F(IndexTest, DamagedPagesAreReportedNotFollowed) {
  for (int i = 1; i <= 47; ++i) Append(std::to_string(i));
  {
    auto x = NewIndex("NUM");
    for (int32_t r = 1; r <= 47; ++r) InsertRecord(*x, r);
  }
  auto good = ReadFile(Path("IDX.TBX"));
  // The first leaf hangs from the root's leftmost child, the middle one from the root's first
  // entry.
  uint32_t leaf = Le32(good, 1024 + 24);
  uint32_t middle = Le32(good, 1024 + 32 + 24);
  struct Case {
    const char* what;
    size_t at;
    uint8_t value;
  } cases[] = {
      {"leaf with 40 entries", leaf * 1024 + 28, 40},
      {"stored key of 30 characters", leaf * 1024 + 32, 30},
      {"leaf that points to itself", middle * 1024 + 24, static_cast<uint8_t>(middle)},
      // Entry 3 of the first leaf claims record 2 as well: Next from record 2 would find
      // record 2 again and walk in a circle, so a host's walk to the end never ends.
      {"leaf with one record twice", leaf * 1024 + 3 * 32 + 28, 2},
  };
  for (const auto& c : cases) {
    auto bytes = good;
    bytes[c.at] = c.value;
    WriteFile(Path("BAD.TBX"), bytes);
    DbError = 0;
    auto x = TbxIndex::OpenExisting(Path("bad"), data.get());
    ASSERT_TRUE(x) << c.what;
    x->Open();
    // 60 steps are more than the 47 entries need, yet they end the loop if a damaged page sends
    // Next in a circle.
    for (int step = 0; step < 60 && DbError == 0; ++step) {
      if (step == 0) x->First(); else x->Next();
    }
    if (DbError == 0) x->Seek(NumericKey("40"));
    EXPECT_EQ(DbError, 355) << c.what;
    EXPECT_TRUE(x->IsDamaged()) << c.what;
    x.reset();
    EXPECT_EQ(ReadFile(Path("BAD.TBX")), bytes) << c.what << ": written to";
  }
}

// The rebuild builds its tree bottom up from the sorted keys; an index made by inserting
// the same records one by one (top down) must hold the same entries in the same order, both
// files must keep every structural rule, and every search must end on the same record.
TEST_F(IndexTest, ABulkBuiltIndexAgreesWithOneBuiltTopDown) {
  auto name = [](int i) {
    switch (i % 5) {
      case 0: return "Titel " + std::to_string((i * 7919) % 997);
      case 1: return std::string("gleicher Anfang der Titel, lang ") + std::to_string(i % 13);  // beyond 23
      case 2: return std::string("M\xFCller ") + std::to_string(i % 7);                        // folded umlaut
      case 3: return std::string("Duplikat");
      default: return std::string(i % 2 ? "" : "  z");
    }
  };
  int appended = 0;
  for (int size : {0, 1, 30, 31, 466, 481, 4000}) {
    SCOPED_TRACE(std::to_string(size) + " records");
    for (; appended < size; ++appended) Append(std::to_string((appended * 37) % 1000 - 500), name(appended));
    for (const char* field : {"NAME", "NUM"}) {
      SCOPED_TRACE(field);
      DbError = 0;
      auto bulk = NewIndex(field, "bulk");
      bulk->Rebuild();
      auto topDown = NewIndex(field, "topdown");
      for (int32_t r = 1; r <= size; ++r) InsertRecord(*topDown, r);
      ASSERT_EQ(DbError, 0);
      EXPECT_EQ(Walk(*bulk), Walk(*topDown));
      std::vector<std::string> probes{"", "Duplikat", "gleicher Anfang der Titel, lang 7", "gleicher Anfang der T",
                                      "MUELLER 3", "Titel 5", "ZZZ", NumericKey("0"), NumericKey("-499"), NumericKey("17")};
      for (int32_t r = 1; r <= size; r += std::max(1, size / 40)) probes.push_back(bulk->KeyOf(r));
      for (const auto& probe : probes) {
        for (bool last : {false, true}) {
          if (size == 0) continue;
          if (last) bulk->SeekLast(probe); else bulk->Seek(probe);
          if (last) topDown->SeekLast(probe); else topDown->Seek(probe);
          EXPECT_EQ(bulk->RecNo(), topDown->RecNo()) << (last ? "SeekLast " : "Seek ") << probe;
        }
      }
      ASSERT_EQ(DbError, 0);
      bulk->Close();
      topDown->Close();
      auto a = InspectIndexFile(Path("BULK.TBX")), b = InspectIndexFile(Path("TOPDOWN.TBX"));
      EXPECT_EQ(a.problem, "");
      EXPECT_EQ(b.problem, "");
      EXPECT_EQ(a.records, b.records);
      EXPECT_EQ(a.records.size(), static_cast<size_t>(size));
      EXPECT_LE(a.treePages, b.treePages);  // filled fuller, never emptier
      EXPECT_LE(a.height, b.height);
      if (size == 0) {
        EXPECT_EQ(FileSize(Path("BULK.TBX")), 2048);
      }
      // The bulk-built file goes on taking changes as any other.
      auto again = TbxIndex::OpenExisting(Path("bulk"), data.get());
      ASSERT_TRUE(again);
      again->Open();
      for (int32_t r = 1; r <= std::min(size, 60); ++r) {
        again->Seek(again->KeyOf(r));
        while (DbError == 0 && again->RecNo() != r) again->Next();
        again->DeleteCurrent();
        InsertRecord(*again, r);
      }
      ASSERT_EQ(DbError, 0);
      EXPECT_EQ(Walk(*again).size(), static_cast<size_t>(size));
      again->Close();
      EXPECT_EQ(InspectIndexFile(Path("BULK.TBX")).problem, "");
      bulk.reset();
      topDown.reset();
      again.reset();
      for (const char* f : {"BULK.TBX", "TOPDOWN.TBX"}) unlink(Path(f).c_str());
    }
  }
}

// Searches compare stored keys a word of eight characters at a time. They must end where a
// plain reading of the rule puts them: Seek on the first entry whose full key is not less
// than the key (else the last), SeekLast on the last not greater (else the first), equal keys
// in the order they came. Keys of every length around the word and stored-key bounds, shared
// stems of 7 to 24 characters, and the same after another writer left bytes behind the
// stored keys' lengths that this engine would have zeroed.
TEST_F(IndexTest, SearchesEndWhereTheSortedKeysSayForKeysOfEveryLength) {
  const std::string stem = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
  std::vector<std::string> names;
  for (size_t n : {0, 1, 7, 8, 9, 15, 16, 17, 22, 23, 24, 25, 30})
    for (const char* tail : {"", "A", "Z", "0", "9"}) names.push_back(stem.substr(0, n) + tail);
  names.push_back("B");
  names.push_back("ABCDEFGH1");
  std::mt19937 rng(5);
  std::vector<std::pair<std::string, int32_t>> sorted;
  for (int i = 0; i < 900; ++i) {
    int32_t r = Append(std::to_string(i), names[rng() % names.size()]);
    sorted.push_back({CharacterKey(data->ReadField(r, 2)), r});
  }
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return CompareKeys(a.first, b.first) < 0; });
  std::vector<std::string> probes{"", "A", "AB", "ABCDEFGH", "ABCDEFGHA", "ABCDEFGG", "ABCDEFGHIJKLMNOPQRSTUVW",
                                  "ABCDEFGHIJKLMNOPQRSTUVWA", "ABCDEFGHIJKLMNOPQRSTUVV", "ZZZ", "0"};
  for (const auto& n : names) probes.push_back(CharacterKey(n));
  auto expected = [&](const std::string& key, bool last) {
    if (!last) {
      for (const auto& [k, r] : sorted)
        if (CompareKeys(k, key) >= 0) return r;
      return sorted.back().second;
    }
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it)
      if (CompareKeys(it->first, key) <= 0) return it->second;
    return sorted.front().second;
  };
  auto check = [&](TbxIndex& x) {
    for (const auto& probe : probes)
      for (bool last : {false, true}) {
        if (last) x.SeekLast(probe); else x.Seek(probe);
        ASSERT_EQ(DbError, 0);
        EXPECT_EQ(x.RecNo(), expected(probe, last)) << (last ? "SeekLast " : "Seek ") << probe;
      }
  };
  {
    auto x = NewIndex("NAME");
    for (int32_t r = 1; r <= static_cast<int32_t>(sorted.size()); ++r) InsertRecord(*x, r);
    check(*x);
    x->Close();
  }
  // Every byte behind a stored key's length set, in every tree page.
  std::fstream file(Path("IDX.TBX"), std::ios::in | std::ios::out | std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  for (size_t page = 1024; page + 1024 <= bytes.size(); page += 1024) {
    int count = static_cast<uint8_t>(bytes[page + 28]) | (static_cast<uint8_t>(bytes[page + 29]) << 8);
    for (int i = 1; i <= count && i <= 30; ++i) {
      size_t slot = page + 32 * i;
      for (size_t b = 1 + static_cast<uint8_t>(bytes[slot]); b < 24; ++b) bytes[slot + b] = '\xFF';
    }
  }
  file.seekp(0);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  file.close();
  auto x = TbxIndex::OpenExisting(Path("idx"), data.get());
  ASSERT_TRUE(x);
  x->Open();
  check(*x);
}

// Pages that are not cached are read where the file's mapping holds them. Another program
// that cuts the index file meanwhile leaves those pages gone, or one that overwrites them
// leaves entry counts no page can hold: searches and walks then report the index as
// damaged (355) instead of ending the program or reading past a page, and a rebuild makes
// it whole again.
TEST_F(IndexTest, AnIndexCutShortByAnotherProgramIsDamagedNotACrash) {
  for (int i = 0; i < 3000; ++i) Append(std::to_string(i % 1000), "Titel " + std::to_string((i * 7919) % 3001));
  {
    auto x = NewIndex("NAME");
    x->Rebuild();
    ASSERT_EQ(DbError, 0);
    x->Close();
  }
  ASSERT_GT(FileSize(Path("IDX.TBX")), 40 * 1024);
  for (int use = 0; use < 6; ++use) {
    SCOPED_TRACE(use);
    DbError = 0;
    auto x = TbxIndex::OpenExisting(Path("idx"), data.get());
    ASSERT_TRUE(x);
    x->Open();
    x->First();
    for (int n = 0; n < 3000 && DbError == 0; ++n) x->Next();  // every page is checked and mapped
    x->Seek(x->KeyOf(1500));
    ASSERT_EQ(DbError, 0);
    if (use < 3) {
      ASSERT_EQ(truncate(Path("IDX.TBX").c_str(), 4096), 0);
    } else {
      std::fstream file(Path("IDX.TBX"), std::ios::in | std::ios::out | std::ios::binary);
      file.seekg(0, std::ios::end);
      long size = static_cast<long>(file.tellg());
      for (long page = 2 * 1024; page < size; page += 1024) {
        file.seekp(page + 28);
        file.write("\xFF\xFF", 2);
      }
    }
    if (use % 3 == 0) x->Seek(x->KeyOf(2999));
    if (use % 3 == 1) {
      x->First();
      for (int n = 0; n < 3000 && DbError == 0; ++n) x->Next();
    }
    if (use % 3 == 2) x->Last();
    EXPECT_EQ(DbError, dbeIndexDamaged);
    EXPECT_TRUE(x->IsDamaged());
    DbError = 0;
    x->Rebuild();
    ASSERT_EQ(DbError, 0);
    EXPECT_EQ(Walk(*x).size(), 3000u);
    x->Seek(x->KeyOf(2999));
    EXPECT_EQ(x->RecNo(), 2999);
  }
}
