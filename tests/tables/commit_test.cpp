// Kill loops around the engine's commits: a child process does one piece of work and kills
// itself (SIGKILL) right after its n-th step that changes a file, for every n until the work
// completes. On reopening, the files must hold the last committed state or the next one:
// a table's header is its commit point, a memo rewritten in place reads its old text or its
// new one, and a pack's work files are gone after the next open.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <functional>

#include "TableFixture.h"
#include "tables/DbTable.h"

namespace {

class CommitTest : public TableTest {
 protected:
  // Runs work in a child that dies after `steps` steps; true when it was killed, false
  // when the work completed first.
  static bool KilledAfter(int64_t steps, const std::function<void()>& work) {
    pid_t pid = fork();
    if (pid == 0) {
      tables::CommitToDisk = false;  // a kill loses nothing the kernel holds
      tables::StepsTaken = 0;
      tables::CrashAfterSteps = steps;
      work();
      tables::CrashAfterSteps = 0;
      _exit(DbError ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return true;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the work failed without a kill";
    return false;
  }

  // Kills the work at every step in turn; before each run prepare() makes the files anew,
  // after it check(step) looks at them. Returns the number of kills.
  int KillAtEveryStep(const std::function<void()>& prepare, const std::function<void()>& work,
                      const std::function<void(int64_t)>& check) {
    int kills = 0;
    for (int64_t steps = 1;; ++steps) {
      prepare();
      if (HasFatalFailure()) return kills;
      bool killed = KilledAfter(steps, work);
      check(steps);
      if (!killed || HasFailure()) break;
      ++kills;
    }
    return kills;
  }

  static std::string Name(int32_t r, int round) { return "r" + std::to_string(r) + "/" + std::to_string(round); }

  // A table `name` (NAME, NR) with an index on NAME and `records` records of round 0, made
  // anew and closed.
  void MakeNameTable(const std::string& name, int32_t records) {
    std::string upper = name;
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const std::string& f : {upper + ".DBF", std::string("NAME.TBX")}) unlink(Path(f).c_str());
    AutoFlush = true;
    auto t = DbTable::Make(DbfFile::Define(Path(name)));
    t->AddField("NAME", 'C', 30, 0);
    t->AddField("NR", 'N', 6, 0);
    t->Create();
    t->AddIndex(TbxIndex::Create(Path("name"), "NAME", t->DataFile()));
    t->Open();
    for (int32_t r = 1; r <= records; ++r) {
      t->AppendBlank();
      t->PutField(1, Name(r, 0));
      t->PutField(2, std::to_string(r));
      t->Update();
    }
    t->Close();
    ASSERT_EQ(DbError, 0);
  }
  std::unique_ptr<DbTable> OpenNameTable(const std::string& name) {
    auto t = DbTable::Make(DbfFile::Load(Path(name)));
    t->AddIndex(TbxIndex::OpenExisting(Path("name"), t->DataFile()));
    t->Open();
    return t;
  }
  // The index agrees with the table, or is reported damaged and then rebuilt.
  static void ExpectIndexHoldsEveryRecord(DbTable* t, int32_t count, const std::string& where) {
    if (!t->DamagedIndexes().empty()) t->RebuildIndex(1);
    TbxIndex* x = t->Index(1);
    int32_t entries = 0;
    if (!x->IsEmpty())
      for (x->First(); DbError == 0 && !x->Eof(); x->Next()) ++entries;
    EXPECT_EQ(entries, count) << where;
  }

  void PutMemo(DbTable* t, uint16_t n, const std::string& text) {
    MemoText.Close();
    WriteFile(Path("memo.txt"), std::vector<uint8_t>(text.begin(), text.end()));
    t->PutField(n, "");
  }
  std::string GetMemo(DbTable* t, uint16_t n) {
    t->GetField(n);
    MemoText.Close();
    auto bytes = ReadFile(Path("memo.txt"));
    std::string s(bytes.begin(), bytes.end());
    if (!s.empty() && s.back() == '\x1A') s.pop_back();
    return s;
  }

  void SetUp() override {
    TableTest::SetUp();
    MemoText.Bind(Path("memo.txt"));
  }
};

}  // namespace

// With AutoFlush off the records reach the disk before the header that counts them: a kill
// inside Flush or Close, or anywhere between, leaves the table as its last commit had it
// (or as the next one has it), and it opens.
TEST_F(CommitTest, FlushAndCloseWithAutoFlushOffLeaveTheLastCommittedTable) {
  constexpr int32_t kBefore = 40, kFlushed = 140, kClosed = 200;
  auto prepare = [&] { MakeNameTable("t", kBefore); };
  auto work = [&] {
    AutoFlush = false;
    auto t = OpenNameTable("t");
    auto append = [&](int32_t from, int32_t to) {
      for (int32_t r = from; r <= to; ++r) {
        t->AppendBlank();
        t->PutField(1, Name(r, 1));
        t->PutField(2, std::to_string(r));
        t->Update();
      }
    };
    append(kBefore + 1, kFlushed);
    t->GoTo(3);  // a changed record as well
    t->PutField(1, Name(3, 1));
    t->Update();
    t->Flush();
    append(kFlushed + 1, kClosed);
    t->Close();
  };
  int kills = KillAtEveryStep(prepare, work, [&](int64_t steps) {
    std::string where = "killed after step " + std::to_string(steps);
    DbError = 0;
    auto t = DbTable::Make(DbfFile::Load(Path("t")));
    ASSERT_TRUE(t) << where << ": DbError " << DbError;
    int32_t count = t->RecordCount();
    EXPECT_TRUE(count == kBefore || count == kFlushed || count == kClosed) << where << ": " << count << " records";
    t->AddIndex(TbxIndex::OpenExisting(Path("name"), t->DataFile()));
    t->Open();
    ASSERT_EQ(DbError, 0) << where;
    for (int32_t r = 1; r <= count; ++r) {
      t->DataFile()->GoTo(r);
      std::string name = TrimBlanks(t->GetField(1));
      bool ok = r <= kBefore ? (name == Name(r, 0) || (r == 3 && name == Name(3, 1))) : name == Name(r, 1);
      EXPECT_TRUE(ok) << where << ", record " << r << ": " << name;
      EXPECT_EQ(TrimBlanks(t->GetField(2)), std::to_string(r)) << where;
    }
    if (count > kBefore) {
      t->DataFile()->GoTo(3);
      EXPECT_EQ(TrimBlanks(t->GetField(1)), Name(3, 1)) << where << ": the change committed with the flush";
    }
    ExpectIndexHoldsEveryRecord(t.get(), count, where);
    DbError = 0;
  });
  EXPECT_GT(kills, 200);
  AutoFlush = true;
}

// AutoFlush switched on while records are still buffered: the next write goes to the file at
// once, and must not put a header on the disk that counts buffered records not yet there. A
// kill at any step leaves the last committed count, the buffered records' or one of those
// written after the switch, and every counted record reads what was written.
TEST_F(CommitTest, AutoFlushSwitchedOnWithBufferedRecordsCommitsThemFirst) {
  constexpr int32_t kBefore = 40, kBuffered = 240, kAfter = 250;
  auto prepare = [&] { MakeNameTable("s", kBefore); };
  auto work = [&] {
    AutoFlush = false;
    auto t = OpenNameTable("s");
    for (int32_t r = kBefore + 1; r <= kAfter; ++r) {
      if (r == kBuffered + 1) AutoFlush = true;  // two pieces of records still buffered
      t->AppendBlank();
      t->PutField(1, Name(r, 1));
      t->PutField(2, std::to_string(r));
      t->Update();
    }
    t->GoTo(5);  // and a change written at once
    t->PutField(1, Name(5, 1));
    t->Update();
    t->Close();
  };
  int kills = KillAtEveryStep(prepare, work, [&](int64_t steps) {
    std::string where = "killed after step " + std::to_string(steps);
    DbError = 0;
    AutoFlush = true;
    auto t = DbTable::Make(DbfFile::Load(Path("s")));
    ASSERT_TRUE(t) << where << ": DbError " << DbError;
    int32_t count = t->RecordCount();
    EXPECT_TRUE(count == kBefore || (count >= kBuffered && count <= kAfter)) << where << ": " << count << " records";
    EXPECT_EQ(t->DataFile()->CountInHeader(), count) << where << ": the header counts records the file lacks";
    t->AddIndex(TbxIndex::OpenExisting(Path("name"), t->DataFile()));
    t->Open();
    ASSERT_EQ(DbError, 0) << where;
    for (int32_t r = 1; r <= count; ++r) {
      t->DataFile()->GoTo(r);
      std::string name = TrimBlanks(t->GetField(1));
      // Appended after the switch, a record is committed blank before its values are.
      if (r == count && r > kBuffered && name.empty() && TrimBlanks(t->GetField(2)).empty()) continue;
      bool ok = r <= kBefore ? (name == Name(r, 0) || (r == 5 && name == Name(5, 1))) : name == Name(r, 1);
      EXPECT_TRUE(ok) << where << ", record " << r << ": " << name;
      EXPECT_EQ(TrimBlanks(t->GetField(2)), std::to_string(r)) << where << ", record " << r;
    }
    ExpectIndexHoldsEveryRecord(t.get(), count, where);
    DbError = 0;
  });
  EXPECT_GT(kills, 50);
  AutoFlush = true;
}

// A reindex writes every index file anew. Killed at any step, each file is as it was, or
// marked as being changed, or as the finished reindex leaves it: never a file that looks
// sound while half written. Reopened, the table gets every index back (a marked one rebuilt).
TEST_F(CommitTest, ReindexLeavesEveryIndexMarkedOrWholeAtEveryStep) {
  const char* kIndexes[] = {"NAME", "NR", "CODE"};
  constexpr int32_t kRecords = 900;
  auto open = [&] {
    auto t = DbTable::Make(DbfFile::Load(Path("x")));
    for (const char* x : kIndexes) t->AddIndex(TbxIndex::OpenExisting(Path(x), t->DataFile()));
    t->Open();
    return t;
  };
  auto prepare = [&] {
    for (const char* f : {"X.DBF", "NAME.TBX", "NR.TBX", "CODE.TBX"}) unlink(Path(f).c_str());
    AutoFlush = true;
    auto t = DbTable::Make(DbfFile::Define(Path("x")));
    t->AddField("NAME", 'C', 30, 0);
    t->AddField("NR", 'N', 6, 0);
    t->AddField("CODE", 'C', 8, 0);
    t->Create();
    for (const char* x : kIndexes) t->AddIndex(TbxIndex::Create(Path(x), x, t->DataFile()));
    t->Open();
    for (int32_t r = 1; r <= kRecords; ++r) {
      t->AppendBlank();
      t->PutField(1, Name((r * 7919) % 1009, 0));
      t->PutField(2, std::to_string(r));
      t->PutField(3, "C" + std::to_string(r % 37));
      t->Update();
    }
    t->Close();
    ASSERT_EQ(DbError, 0);
  };
  auto work = [&] {
    auto t = open();
    t->Reindex();
    t->Close();
  };
  auto files = [&] {
    std::vector<std::vector<uint8_t>> out;
    for (const char* x : kIndexes) out.push_back(ReadFile(Path(std::string(x) + ".TBX")));
    return out;
  };
  prepare();
  auto before = files();
  tables::CommitToDisk = false;
  work();
  tables::CommitToDisk = true;
  ASSERT_EQ(DbError, 0);
  auto after = files();
  for (size_t i = 0; i < after.size(); ++i) ASSERT_NE(before[i], after[i]) << "a bulk build fills pages otherwise";
  int kills = KillAtEveryStep(prepare, work, [&](int64_t steps) {
    std::string where = "killed after step " + std::to_string(steps);
    auto now = files();
    for (size_t i = 0; i < now.size(); ++i) {
      bool marked = now[i].size() > 25 && now[i][25] != 0;
      EXPECT_TRUE(marked || now[i] == before[i] || now[i] == after[i]) << where << ": " << kIndexes[i];
    }
    DbError = 0;
    auto t = open();
    ASSERT_EQ(DbError, 0) << where;
    for (int i : t->DamagedIndexes()) t->RebuildIndex(i);
    for (int i = 1; i <= t->IndexCount(); ++i) {
      TbxIndex* x = t->Index(i);
      int32_t entries = 0;
      for (x->First(); DbError == 0 && !x->Eof(); x->Next()) ++entries;
      EXPECT_EQ(entries, kRecords) << where << ", index " << i;
    }
    EXPECT_EQ(DbError, 0) << where;
    t->Close();
    DbError = 0;
  });
  EXPECT_GT(kills, 10);
}

// A new text that fits the old memo's blocks is written there; killed at any moment, the
// record reads its old text or its new one (never a mix, never running on into the next
// memo), and the memo behind it is untouched.
TEST_F(CommitTest, AMemoRewrittenInPlaceReadsItsOldOrNewText) {
  const std::string before = std::string(1400, 'o') + " alt";
  const std::string after = std::string(600, 'n') + " neu";
  const std::string next = "the next record's memo";
  for (bool autoFlush : {true, false}) {
    SCOPED_TRACE(autoFlush ? "AutoFlush on" : "AutoFlush off");
    auto prepare = [&] {
      for (const char* f : {"M.DBF", "M.DBT"}) unlink(Path(f).c_str());
      AutoFlush = true;
      auto t = DbTable::Make(DbfFile::Define(Path("m")));
      t->AddField("NAME", 'C', 10, 0);
      t->AddField("NOTE", 'M', 10, 0);
      t->Create();
      t->Open();
      for (const std::string& text : {before, next}) {
        t->AppendBlank();
        PutMemo(t.get(), 2, text);
      }
      t->Close();
      ASSERT_EQ(DbError, 0);
    };
    std::string fieldBefore;
    auto work = [&] {
      AutoFlush = autoFlush;
      auto t = DbTable::Make(DbfFile::Load(Path("m")));
      t->Open();
      t->GoTo(1);
      PutMemo(t.get(), 2, after);
      t->Close();
    };
    int kills = KillAtEveryStep(prepare, work, [&](int64_t steps) {
      std::string where = "killed after step " + std::to_string(steps);
      DbError = 0;
      AutoFlush = true;
      auto t = DbTable::Make(DbfFile::Load(Path("m")));
      ASSERT_TRUE(t) << where;
      t->Open();
      t->GoTo(1);
      EXPECT_EQ(TrimBlanks(t->GetField(2)), "1") << where << ": the memo stays in its blocks";
      std::string first = GetMemo(t.get(), 2);
      EXPECT_TRUE(first == before || first == after) << where << ": " << first.size() << " bytes, "
                                                     << first.substr(0, 8) << "..." << first.substr(first.size() - 8);
      t->GoTo(2);
      EXPECT_EQ(GetMemo(t.get(), 2), next) << where;
      EXPECT_EQ(DbError, 0) << where;
      t->Close();
      DbError = 0;
    });
    EXPECT_GT(kills, 5);
  }
  AutoFlush = true;
}

// A pack or memo pack killed before its rename leaves its work file behind; the next open
// removes it. A pack refused for a value it cannot copy leaves the indexes as they were,
// not marked as changed.
TEST_F(CommitTest, PackLeavesNoWorkFileAfterTheNextOpenAndARefusedPackNoMarkedIndex) {
  auto prepare = [&] {
    for (const char* f : {"P.DBF", "P.DBT", "P.TMP", "PACK.TMP", "NAME.TBX"}) unlink(Path(f).c_str());
    AutoFlush = true;
    auto t = DbTable::Make(DbfFile::Define(Path("p")));
    t->AddField("NAME", 'C', 10, 0);
    t->AddField("NOTE", 'M', 10, 0);
    t->Create();
    t->AddIndex(TbxIndex::Create(Path("name"), "NAME", t->DataFile()));
    t->Open();
    for (int32_t r = 1; r <= 12; ++r) {
      t->AppendBlank();
      t->PutField(1, Name(r, 0));
      if (r % 3 == 0) t->Delete();
      t->Update();
      PutMemo(t.get(), 2, "memo " + Name(r, 0) + std::string(static_cast<size_t>(r * 90), '.'));
    }
    t->Close();
    ASSERT_EQ(DbError, 0);
  };
  auto work = [&] {
    auto t = DbTable::Make(DbfFile::Load(Path("p")));
    t->AddIndex(TbxIndex::OpenExisting(Path("name"), t->DataFile()));
    t->Open();
    t->Pack();
    t->PackMemo();
    t->Close();
  };
  int leftBehind = 0;
  int kills = KillAtEveryStep(prepare, work, [&](int64_t steps) {
    std::string where = "killed after step " + std::to_string(steps);
    leftBehind += FileSize(Path("P.TMP")) >= 0 || FileSize(Path("PACK.TMP")) >= 0;
    DbError = 0;
    auto t = DbTable::Make(DbfFile::Load(Path("p")));
    ASSERT_TRUE(t) << where;
    t->AddIndex(TbxIndex::OpenExisting(Path("name"), t->DataFile()));
    t->Open();
    EXPECT_EQ(DbError, 0) << where;
    EXPECT_EQ(FileSize(Path("P.TMP")), -1) << where;
    EXPECT_EQ(FileSize(Path("PACK.TMP")), -1) << where;
    int32_t count = t->RecordCount();
    EXPECT_TRUE(count == 12 || count == 8) << where << ": " << count;
    t->Close();
    DbError = 0;
  });
  EXPECT_GT(kills, 20);
  EXPECT_GT(leftBehind, 0) << "some kills came before a rename";

  // A logical field holding what no logical value is: the copy refuses it (315).
  for (const char* f : {"L.DBF", "FLAG.TBX"}) unlink(Path(f).c_str());
  {
    auto t = DbTable::Make(DbfFile::Define(Path("l")));
    t->AddField("FLAG", 'L', 1, 0);
    t->AddField("NAME", 'C', 10, 0);
    t->Create();
    t->AddIndex(TbxIndex::Create(Path("flag"), "NAME", t->DataFile()));
    t->Open();
    for (const char* name : {"eins", "zwei", "drei"}) {
      t->AppendBlank();
      t->PutField(2, name);
      t->Update();
    }
    t->GoTo(2);
    t->Delete();
    t->Update();
    t->Close();
    ASSERT_EQ(DbError, 0);
  }
  auto bytes = ReadFile(Path("L.DBF"));
  bytes[66 + 32 + 1] = '?';  // record 1's logical field
  WriteFile(Path("L.DBF"), bytes);
  {
    auto t = DbTable::Make(DbfFile::Load(Path("l")));
    t->AddIndex(TbxIndex::OpenExisting(Path("flag"), t->DataFile()));
    t->Open();
    ASSERT_EQ(DbError, 0);
    t->Pack();
    EXPECT_EQ(DbError, 315);
    DbError = 0;
    EXPECT_EQ(t->RecordCount(), 3);
    t->Close();
    EXPECT_EQ(DbError, 0);
  }
  EXPECT_EQ(FileSize(Path("L.TMP")), -1);
  EXPECT_EQ(ReadFile(Path("FLAG.TBX"))[25], 0) << "the index is not left marked as changed";
  auto t = DbTable::Make(DbfFile::Load(Path("l")));
  t->AddIndex(TbxIndex::OpenExisting(Path("flag"), t->DataFile()));
  t->Open();
  EXPECT_TRUE(t->DamagedIndexes().empty());
  EXPECT_EQ(DbError, 0);
}
