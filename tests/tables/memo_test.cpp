// Memo fields: the memo file's blocks, writing in place and moved, reading, compaction.
#include "TableFixture.h"
#include "tables/DbTable.h"

namespace {

class MemoTest : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    table = DbTable::Make(DbfFile::Define(Path("notes")));
    table->AddField("TITLE", 'C', 10, 0);
    table->AddField("NOTE", 'M', 10, 0);
    table->AddField("MORE", 'M', 10, 0);
    table->Create();
    table->Open();
    ASSERT_EQ(DbError, 0);
  }
  void TearDown() override {
    table.reset();
    TableTest::TearDown();
  }

  std::string Channel() {
    auto b = ReadFile(Path("memo.txt"));
    return std::string(b.begin(), b.end());
  }
  void PutMemo(uint16_t field, const std::string& text) {
    MemoText.Close();
    WriteFile(Path("memo.txt"), std::vector<uint8_t>(text.begin(), text.end()));
    table->PutField(field, "ignored");
  }
  std::string GetMemo(uint16_t field) {
    table->GetField(field);
    MemoText.Close();
    std::string c = Channel();
    if (!c.empty() && c.back() == '\x1A') c.pop_back();
    return c;
  }
  std::vector<uint8_t> Memo() { return ReadFile(Path("NOTES.DBT")); }

  std::unique_ptr<DbTable> table;
};

std::string Text(size_t n, char seed) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char>('a' + (seed + i) % 26);
  return s;
}

}  // namespace

TEST_F(MemoTest, FirstMemoGoesToBlockOne) {
  table->AppendBlank();
  std::string text = Text(100, 0);
  PutMemo(2, text);
  ASSERT_EQ(DbError, 0);
  auto m = Memo();
  ASSERT_EQ(m.size(), 614u);
  EXPECT_EQ(std::string(m.begin() + 512, m.begin() + 612), text);
  EXPECT_EQ(m[612], 0x1A);  // two end bytes, as dBASE III ends a memo
  EXPECT_EQ(m[613], 0x1A);
  EXPECT_EQ(table->GetField(2), "         1");
  MemoText.Close();
  EXPECT_EQ(Channel(), text + "\x1A");  // the channel receives the end mark with the text
  EXPECT_EQ(table->DataFile()->ReadField(1, 2), "         1");  // stored in the file at once
  EXPECT_FALSE(table->IsModified());
  EXPECT_EQ(table->MemoFileName(), Path("NOTES.DBT"));
}

TEST_F(MemoTest, LongerTextMovesShorterTextStaysInPlace) {
  table->AppendBlank();
  PutMemo(2, Text(100, 0));
  PutMemo(2, Text(600, 1));  // needs two blocks: moves to the end
  ASSERT_EQ(DbError, 0);
  EXPECT_EQ(table->GetField(2), "         2");
  EXPECT_EQ(Memo().size(), 1024u + 602);
  PutMemo(2, Text(300, 2));  // fits the two blocks: written in place
  EXPECT_EQ(table->GetField(2), "         2");
  auto m = Memo();
  EXPECT_EQ(m.size(), 1024u + 602);
  EXPECT_EQ(std::string(m.begin() + 1024, m.begin() + 1324), Text(300, 2));
  EXPECT_EQ(m[1324], 0x1A);
  EXPECT_EQ(m[1325], 0x1A);
  EXPECT_EQ(GetMemo(2), Text(300, 2));
  // The same size again and again reuses the blocks (the old memo's blocks are those up to
  // its end mark: the 300 bytes hold one, so the first of these moves); 1022 bytes and the
  // two end bytes fill two blocks exactly.
  for (char seed = 3; seed < 10; ++seed) PutMemo(2, Text(1022, seed));
  EXPECT_EQ(GetMemo(2), Text(1022, 9));
  EXPECT_EQ(table->GetField(2), "         4");
  EXPECT_EQ(Memo().size(), 2048u + 1024);
  PutMemo(2, Text(1023, 10));  // one byte more does not fit
  EXPECT_EQ(table->GetField(2), "         6");
  EXPECT_EQ(GetMemo(2), Text(1023, 10));
}

TEST_F(MemoTest, BlankMemoFieldLeavesTheChannelEmpty) {
  table->AppendBlank();
  WriteFile(Path("memo.txt"), {'o', 'l', 'd'});
  EXPECT_EQ(table->GetField(3), "          ");
  MemoText.Close();
  EXPECT_EQ(Channel(), "");
  EXPECT_EQ(table->GetField(1), "          ");  // other fields as the table file holds them
}

TEST_F(MemoTest, FlushWritesTheBlockCountRoundedUp) {
  table->AppendBlank();
  PutMemo(2, Text(700, 0));
  table->Flush();
  auto m = Memo();
  ASSERT_EQ(m.size(), 512u + 702);
  EXPECT_EQ(Le32(m, 0), 3u);
  table->Close();
  EXPECT_EQ(Le32(Memo(), 0), 3u);
}

TEST_F(MemoTest, PackMemoRelocatesNineMemosThroughTwoRelocationRecords) {
  std::vector<std::string> texts;
  for (int r = 1; r <= 5; ++r) {
    table->AppendBlank();
    table->PutField(1, "rec" + std::to_string(r));
    table->Update();
    PutMemo(2, Text(50, 'x'));  // dead space once replaced below
    PutMemo(2, Text(600 + r, static_cast<char>(r)));
    if (r != 3) PutMemo(3, Text(10 * r, static_cast<char>(r + 5)));
  }
  table->GoTo(2);
  table->Delete();
  table->Update();  // deleted records keep their memos
  ASSERT_EQ(DbError, 0);
  size_t before = Memo().size();
  table->GoTo(4);
  table->PackMemo();
  ASSERT_EQ(DbError, 0);
  EXPECT_EQ(table->RecNo(), 4);
  auto m = Memo();
  EXPECT_LT(m.size(), before);
  EXPECT_EQ(FileSize(Path("PACK.TMP")), -1);

  // Block 0 holds the first relocation record: eight entries, then the next record's block.
  uint32_t next = Le32(m, 0);
  ASSERT_GT(next, 0u);
  ASSERT_LT(next * 512 + 512, m.size() + 1);
  EXPECT_EQ(Le32(m, 4), 1u);      // record 1
  EXPECT_EQ(Le16(m, 8), 2);       // field 2
  EXPECT_EQ(Le32(m, 10), 1u);     // new block 1
  EXPECT_EQ(Le32(m, 4 + 7 * 10), 5u);  // the eighth memo: record 5, field 2
  EXPECT_EQ(Le16(m, 4 + 7 * 10 + 4), 2);
  for (size_t i = 4 + 8 * 10; i < 512; ++i) ASSERT_EQ(m[i], 0) << i;
  size_t second = next * 512;
  EXPECT_EQ(Le32(m, second), 0u);
  EXPECT_EQ(Le32(m, second + 4), 5u);
  EXPECT_EQ(Le16(m, second + 8), 3);
  EXPECT_EQ(Le32(m, second + 14), 0u);  // one entry only

  for (int r = 1; r <= 5; ++r) {
    table->GoTo(r);
    EXPECT_EQ(GetMemo(2), Text(600 + r, static_cast<char>(r))) << r;
    if (r != 3) EXPECT_EQ(GetMemo(3), Text(10 * r, static_cast<char>(r + 5))) << r;
    else EXPECT_EQ(table->GetField(3), "          ");
  }
  table->Flush();
  EXPECT_EQ(Le32(Memo(), 0), (Memo().size() + 511) / 512);
}

TEST_F(MemoTest, DamagedMemoReferencesAreReported) {
  table->AppendBlank();
  PutMemo(2, Text(20, 0));
  table->DataFile()->WriteField(3, "        99");  // beyond the end of the memo file
  ASSERT_EQ(DbError, 0);
  EXPECT_EQ(table->GetField(3), "");
  EXPECT_EQ(DbError, 100);
  DbError = 0;
  auto before = Memo();
  table->PackMemo();
  EXPECT_EQ(DbError, 100);
  EXPECT_EQ(Memo(), before);  // the memo file stays as it was
  DbError = 0;
  EXPECT_EQ(FileSize(Path("PACK.TMP")), -1);
  EXPECT_EQ(GetMemo(2), Text(20, 0));
}

TEST_F(MemoTest, UnboundChannelStillLeavesThePackedMemosReachable) {
  table->AppendBlank();
  PutMemo(2, Text(50, 0));
  PutMemo(2, Text(700, 1));  // moves to block 2; block 1 becomes dead
  MemoText.Bind("");
  table->PackMemo();
  EXPECT_EQ(DbError, 102);
  DbError = 0;
  MemoText.Bind(Path("memo.txt"));
  EXPECT_EQ(GetMemo(2), Text(700, 1));
  EXPECT_EQ(table->GetField(2), "         1");
}
