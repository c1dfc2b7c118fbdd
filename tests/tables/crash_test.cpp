// Killed while writing: a child process works on a catalogue-shaped table (three indexes,
// memos, updates, deletions, memo packs and a pack) and kills itself (SIGKILL) right after
// its n-th write, commit, truncation or rename. On reopening, every record and memo of the
// last commit must read as committed (or as the change under way), and every index must
// either agree with the table or be reported damaged, and then be rebuilt by the table.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <set>

#include "TableFixture.h"
#include "tables/DbTable.h"

namespace {

struct Rec {
  std::string nr, id, titel, memo;
  bool deleted = false;
};
using Snapshot = std::vector<Rec>;

constexpr int kRounds = 8;

std::string Padded(const std::string& s, size_t n) { return s + std::string(n - s.size(), ' '); }

std::string MemoFor(int nr, int round, size_t length) {
  std::string s = "memo " + std::to_string(nr) + "/" + std::to_string(round) + ":";
  while (s.size() < length) s += static_cast<char>('a' + (s.size() * 7 + nr) % 26);
  return s;
}

class CrashTest : public TableTest {
 protected:
  // The workload. With a table it does the work and calls commit after each commit; without
  // one it only computes the snapshots the commits leave.
  void Work(DbTable* t, Snapshot& model, const std::function<void()>& commit,
            const std::function<void(const char*)>& phase) {
    int next = 0;
    auto putMemo = [&](const std::string& text) {
      MemoText.Close();
      WriteFile(Path("memo.txt"), std::vector<uint8_t>(text.begin(), text.end()));
      t->PutFieldByName("NOTE", "");
    };
    for (int round = 1; round <= kRounds; ++round) {
      for (int k = 0; k < 3; ++k) {
        ++next;
        Rec r;
        r.nr = std::to_string(next);
        r.id = "ID" + std::to_string((next * 37) % 101) + "-" + std::to_string(next);
        r.titel = "Titel " + std::to_string((next * 53) % 97);
        r.memo = MemoFor(next, round, 100 + (next * 137) % 1400);
        model.push_back(r);
        if (!t) continue;
        t->AppendBlank();
        t->PutFieldByName("LFD_NR", r.nr);
        t->PutFieldByName("CD_ID", r.id);
        t->PutFieldByName("TITEL", r.titel);
        t->Update();
        putMemo(r.memo);
      }
      // A key and a memo change; the memo grows by more than a block, so it moves.
      size_t j = (round * 5) % model.size();
      Rec& u = model[j];
      u.titel = "Neu " + std::to_string(round) + " " + u.titel.substr(0, 20);
      u.memo = MemoFor(std::stoi(u.nr), 100 + round, u.memo.size() + 600);
      if (t) {
        t->GoTo(static_cast<int32_t>(j + 1));
        t->PutFieldByName("TITEL", u.titel);
        t->Update();
        putMemo(u.memo);
      }
      if (round % 3 == 0) {
        size_t d = (round * 3) % model.size();
        model[d].deleted = true;
        if (t) {
          t->GoTo(static_cast<int32_t>(d + 1));
          t->Delete();
          t->Update();
        }
      }
      if (t) t->Flush();
      commit();
      if (round % 4 == 0) {
        phase("packmemo");
        if (t) t->PackMemo();
        phase("packmemo done");
        if (t) t->Flush();
        commit();
      }
      if (round == 6) {
        phase("pack");
        model.erase(std::remove_if(model.begin(), model.end(), [](const Rec& r) { return r.deleted; }),
                    model.end());
        if (t) t->Pack();
        phase("pack done");
        if (t) t->Flush();
        commit();
      }
    }
  }

  std::vector<Snapshot> Snapshots() {
    std::vector<Snapshot> out{Snapshot{}};
    Snapshot model;
    Work(nullptr, model, [&] { out.push_back(model); }, [](const char*) {});
    return out;
  }

  std::unique_ptr<DbTable> OpenCatalogue() {
    auto t = DbTable::Make(DbfFile::Load(Path("CD_MAIN")));
    if (!t) return nullptr;
    for (const char* x : {"CD_ID", "LFD_NR", "TITEL"}) t->AddIndex(TbxIndex::OpenExisting(Path(x), t->DataFile()));
    t->Open();
    return t;
  }

  void CreateCatalogue() {
    auto t = DbTable::Make(DbfFile::Define(Path("CD_MAIN")));
    t->AddField("LFD_NR", 'N', 6, 0);
    t->AddField("CD_ID", 'C', 15, 0);
    t->AddField("TITEL", 'C', 40, 0);
    t->AddField("NOTE", 'M', 10, 0);
    t->Create();
    for (auto [file, field] : {std::pair{"TITEL", "TITEL"}, {"LFD_NR", "LFD_NR"}, {"CD_ID", "CD_ID"}})
      t->AddIndex(TbxIndex::Create(Path(file), field, t->DataFile()));
    ASSERT_EQ(DbError, 0);
  }

  // Runs the workload in a child that dies after `steps` steps (0: never). Returns the
  // number of its last commit and whether it was killed; phases get their step numbers.
  struct Run {
    int committed = 0;
    bool killed = false;
    std::vector<std::pair<std::string, int64_t>> phases;
  };
  Run RunChild(int64_t steps) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      AutoFlush = false;
      auto t = OpenCatalogue();
      Snapshot model;
      int commits = 0;
      tables::StepsTaken = 0;
      tables::CommitToDisk = false;
      tables::CrashAfterSteps = steps;
      auto say = [&](const std::string& line) {
        std::string s = line + "\n";
        (void)!write(fds[1], s.data(), s.size());
      };
      Work(
          t.get(), model,
          [&] {
            if (DbError) say("error " + std::to_string(DbError) + " " + DbErrorFile);
            say("commit " + std::to_string(++commits));
          },
          [&](const char* p) { say(std::string("phase ") + p + " " + std::to_string(tables::StepsTaken)); });
      t.reset();  // its close may be killed too
      tables::CrashAfterSteps = 0;
      say("end " + std::to_string(tables::StepsTaken));
      _exit(DbError ? 1 : 0);
    }
    close(fds[1]);
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    Run run;
    run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    EXPECT_TRUE(run.killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << out;
    EXPECT_EQ(out.find("error"), std::string::npos) << out;
    size_t at = 0;
    while (at < out.size()) {
      size_t end = out.find('\n', at);
      std::string line = out.substr(at, end - at);
      at = end + 1;
      if (line.rfind("commit ", 0) == 0) run.committed = std::stoi(line.substr(7));
      if (line.rfind("phase ", 0) == 0 || line.rfind("end ", 0) == 0) {
        size_t sp = line.rfind(' ');
        run.phases.emplace_back(line.substr(0, sp), std::stoll(line.substr(sp + 1)));
      }
    }
    return run;
  }

  // The table after a crash: committed records as committed (or as the next commit has
  // them), indexes sound or reported. Damaged indexes are rebuilt; returns how many were.
  int CheckAfterCrash(const std::vector<Snapshot>& snapshots, int committed, int64_t steps) {
    const Snapshot& a = snapshots[committed];
    const Snapshot& b = snapshots[std::min<size_t>(committed + 1, snapshots.size() - 1)];
    std::string where = "killed after step " + std::to_string(steps) + ", commit " + std::to_string(committed);
    auto t = OpenCatalogue();
    EXPECT_TRUE(t && DbError == 0) << where << ": DbError " << DbError;
    if (!t || DbError) return 0;
    int32_t count = t->RecordCount();
    EXPECT_GE(static_cast<size_t>(count), std::min(a.size(), b.size())) << where;
    EXPECT_LE(static_cast<size_t>(count), std::max(a.size(), b.size())) << where;
    auto field = [&](const char* name) { return t->GetFieldByName(name); };
    for (int32_t r = 1; r <= count && static_cast<size_t>(r) <= a.size(); ++r) {
      t->DataFile()->GoTo(r);
      std::string nr = field("LFD_NR"), id = field("CD_ID"), titel = field("TITEL");
      t->GetFieldByName("NOTE");
      MemoText.Close();
      auto bytes = ReadFile(Path("memo.txt"));
      std::string memo(bytes.begin(), bytes.end());
      if (!memo.empty() && memo.back() == '\x1A') memo.pop_back();
      bool deleted = t->IsDeleted();
      EXPECT_EQ(DbError, 0) << where << ", record " << r;
      DbError = 0;
      auto same = [&](const Rec& want) {
        return TrimBlanks(nr) == want.nr && id == Padded(want.id, 15) && titel == Padded(want.titel, 40);
      };
      bool inB = static_cast<size_t>(r) <= b.size();
      const Rec& ra = a[r - 1];
      EXPECT_TRUE(same(ra) || (inB && same(b[r - 1]))) << where << ", record " << r << ": " << titel;
      EXPECT_TRUE(memo == ra.memo || (inB && memo == b[r - 1].memo)) << where << ", memo of record " << r;
      EXPECT_TRUE(deleted == ra.deleted || (inB && deleted == b[r - 1].deleted)) << where << ", record " << r;
    }
    int rebuilt = 0;
    std::vector<int> damaged = t->DamagedIndexes();
    for (int i = 1; i <= t->IndexCount(); ++i) {
      TbxIndex* x = t->Index(i);
      if (std::count(damaged.begin(), damaged.end(), i)) {
        t->RebuildIndex(i);
        EXPECT_EQ(DbError, 0) << where << ": rebuild of " << x->FileName();
        EXPECT_FALSE(x->IsDamaged());
        ++rebuilt;
      }
      // The index holds each record once, in key order.
      std::vector<int32_t> records;
      std::string previous;
      if (!x->IsEmpty()) {
        for (x->First(); DbError == 0; x->Next()) {
          if (x->Eof()) break;
          int32_t rec = x->RecNo();
          std::string key = x->KeyOf(rec);
          EXPECT_LE(CompareKeys(previous, key), 0) << where << ": " << x->FileName() << " out of order";
          previous = key;
          records.push_back(rec);
          if (records.size() > static_cast<size_t>(count) + 1) break;
        }
      }
      EXPECT_EQ(DbError, 0) << where << ": walk of " << x->FileName();
      DbError = 0;
      std::sort(records.begin(), records.end());
      std::vector<int32_t> all(static_cast<size_t>(count));
      for (int32_t r = 1; r <= count; ++r) all[static_cast<size_t>(r - 1)] = r;
      EXPECT_EQ(records, all) << where << ": " << x->FileName() << " disagrees with its table";
    }
    t.reset();
    DbError = 0;
    return rebuilt;
  }

  void Fresh() {
    for (const char* f : {"CD_MAIN.DBF", "CD_MAIN.DBT", "TITEL.TBX", "LFD_NR.TBX", "CD_ID.TBX", "CD_MAIN.TMP",
                          "PACK.TMP"})
      unlink(Path(f).c_str());
    CreateCatalogue();
  }
};

}  // namespace

TEST_F(CrashTest, NoCommittedRecordMemoOrIndexIsLostByAKill) {
  const auto snapshots = Snapshots();
  tables::CommitToDisk = false;  // a kill loses nothing the kernel holds
  Fresh();
  Run whole = RunChild(0);
  ASSERT_FALSE(whole.killed);
  ASSERT_EQ(static_cast<size_t>(whole.committed) + 1, snapshots.size());
  int64_t total = whole.phases.back().second;
  // Every step inside the memo packs and the pack (their renames among them), and a spread
  // of steps over the rest: page writes, commits, the flushes.
  std::set<int64_t> points;
  for (size_t i = 0; i + 1 < whole.phases.size(); ++i)
    if (whole.phases[i].first == "phase packmemo" || whole.phases[i].first == "phase pack")
      for (int64_t s = whole.phases[i].second - 2; s <= whole.phases[i + 1].second + 12; ++s) points.insert(s);
  for (int64_t s = 1; s <= total; s += 11) points.insert(s);
  int kills = 0, rebuilt = 0;
  for (int64_t steps : points) {
    if (steps < 1 || steps > total) continue;
    Fresh();
    Run run = RunChild(steps);
    ASSERT_TRUE(run.killed) << "step " << steps << " of " << total;
    ++kills;
    rebuilt += CheckAfterCrash(snapshots, run.committed, steps);
    if (HasFailure()) break;
  }
  tables::CommitToDisk = true;
  EXPECT_GT(kills, 100);
  EXPECT_GT(rebuilt, 0);  // some kills did leave an index in the middle of a change
  std::printf("%d kills over %lld steps, %d damaged indexes rebuilt\n", kills, static_cast<long long>(total), rebuilt);
  RecordProperty("kills", kills);
  RecordProperty("indexes_rebuilt", rebuilt);
}
