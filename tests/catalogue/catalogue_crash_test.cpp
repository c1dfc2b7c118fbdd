// Storing a disc is whole or nothing: a child process stores or edits a disc
// and is killed after each of the engine's write steps in turn, or runs into
// a file size limit (a full disk) at each point; the next open, as a player
// does it, shows the disc with all its tracks or no trace of it.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "catalogue/Catalogue.h"
#include "catalogue/CatalogueCheck.h"
#include "catalogue/CatalogueSchema.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using namespace diskorax;

namespace {

constexpr int kTracks = 20;

DiscToc TocOf(int n, int tracks) {
  DiscToc t;
  t.minutes = 50 + n % 20;
  t.seconds = n % 60;
  t.trackCount = tracks;
  for (int i = 0; i < tracks; ++i) t.tracks.push_back({2 + i % 5, (n + i) % 60});
  return t;
}

DiscInfo Info(const std::string& title) {
  DiscInfo d{};
  std::strncpy(d.title, title.c_str(), 40);
  std::strncpy(d.performer, "Interpret", 40);
  return d;
}

std::vector<TrackEntry> Titles(const std::string& stem, int n) {
  std::vector<TrackEntry> t;
  for (int i = 1; i <= n; ++i) t.push_back({stem + " " + std::to_string(i), std::nullopt});
  return t;
}

enum class Outcome { kWhole, kNothing, kBroken };

class CatalogueCrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.ok());
    base = tmp / "base";
    fs::create_directories(base);
    CatalogueTables t = OpenCatalogue(base + "/");
    ASSERT_TRUE(t.Open());
    Catalogue c(t.discs.get(), t.tracks.get());
    for (int n = 1; n <= 3; ++n) ASSERT_TRUE(c.WriteNewDisc(Info("Alt " + std::to_string(n)), TocOf(n, 3), Titles("Alt", 3)));
    DbError = 0;
  }

  // A copy of the base catalogue in which `work` runs in a child process,
  // prepared by `limit` (run in the child before the work). Returns how the
  // child ended: 0 done, 1 the write failed, -1 killed.
  int RunChild(const std::string& dir, const std::function<void()>& limit,
               const std::function<bool(Catalogue&)>& work) {
    fs::remove_all(dir);
    fs::copy(base, dir);
    pid_t pid = ::fork();
    if (pid == 0) {
      CatalogueTables t = OpenCatalogue(dir + "/");
      if (!t.Open()) ::_exit(3);
      Catalogue c(t.discs.get(), t.tracks.get());
      tables::CommitToDisk = false;
      tables::StepsTaken = 0;
      limit();
      bool ok = work(c);
      tables::CrashAfterSteps = 0;
      ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 4;
  }

  // Opened as the player opens it (repair included): the disc under `identity`
  // with `title` and its tracks `stem 1..n`, or the three old discs only.
  Outcome Inspect(const std::string& dir, const std::string& identity, const std::string& title,
                  const std::string& stem, std::string* why) {
    CatalogueTables t = OpenCatalogue(dir + "/");
    if (!t.Open()) return *why = "not opened", Outcome::kBroken;
    RepairCatalogue(t.discs.get(), t.tracks.get());
    std::vector<CatalogueFinding> left = CheckCatalogue(t.discs.get(), t.tracks.get());
    if (!left.empty()) return *why = left[0].text, Outcome::kBroken;
    Catalogue c(t.discs.get(), t.tracks.get());
    int discs = 0;
    for (t.discs->First(); DbError == 0 && !t.discs->Eof() && discs < 10; t.discs->Skip(1)) {
      if (TrimBlanks(t.discs->GetFieldByName("CD_ID")).empty()) return *why = "a blank disc", Outcome::kBroken;
      ++discs;
    }
    DbError = 0;
    for (int n = 1; n <= 3; ++n)
      if (!c.FindDisc(DiscIdentity(TocOf(n, 3)))) return *why = "old disc lost", Outcome::kBroken;
    if (!c.FindDisc(identity)) return discs == 3 ? Outcome::kNothing : (*why = "disc count", Outcome::kBroken);
    DiscRecord d = c.ReadDisc();
    std::vector<TrackRow> rows = c.LoadTrackRows();
    bool whole = d.title == title && static_cast<int>(rows.size()) == d.trackCount;
    for (size_t i = 0; whole && i < rows.size(); ++i) whole = rows[i].title == stem + " " + std::to_string(i + 1);
    if (whole) return Outcome::kWhole;
    // The old state of an edited disc is "nothing" too.
    bool old = d.title == "Alt 2";
    for (size_t i = 0; old && i < rows.size(); ++i) old = rows[i].title == "Alt " + std::to_string(i + 1);
    if (old) return Outcome::kNothing;
    *why = "half a disc: " + d.title;
    return Outcome::kBroken;
  }

  testsupport::TempDir tmp{"diskora-crash"};
  std::string base;
};

struct Change {
  const char* what;
  std::function<bool(Catalogue&)> work;
  std::string identity, title, stem;
};

std::vector<Change> Changes() {
  return {
      {"a new disc of 20 tracks",
       [](Catalogue& c) { return c.WriteNewDisc(Info("Neu"), TocOf(9, kTracks), Titles("Neu", kTracks)); },
       DiscIdentity(TocOf(9, kTracks)), "Neu", "Neu"},
      {"an edit of a disc and its tracks",
       [](Catalogue& c) {
         return c.FindDisc(DiscIdentity(TocOf(2, 3))) && c.WriteEditedDisc(Info("Anders"), Titles("Anders", 3));
       },
       DiscIdentity(TocOf(2, 3)), "Anders", "Anders"},
  };
}

TEST_F(CatalogueCrashTest, AKillAtAnyWriteStepLeavesTheDiscWholeOrNotThere) {
  for (const Change& change : Changes()) {
    SCOPED_TRACE(change.what);
    int wholes = 0, nothings = 0, kills = 0;
    for (int64_t step = 1; step < 2000; ++step) {
      std::string dir = tmp / ("kill" + std::to_string(step));
      int ended = RunChild(dir, [step] { tables::CrashAfterSteps = step; }, change.work);
      ASSERT_NE(ended, 3);
      std::string why;
      Outcome o = Inspect(dir, change.identity, change.title, change.stem, &why);
      ASSERT_NE(o, Outcome::kBroken) << "killed after step " << step << ": " << why;
      (o == Outcome::kWhole ? wholes : nothings)++;
      fs::remove_all(dir);
      if (ended != -1) {
        EXPECT_EQ(ended, 0);
        EXPECT_EQ(o, Outcome::kWhole) << "a write that ran through";
        break;
      }
      ++kills;
    }
    EXPECT_GE(kills, 10) << "the change takes many steps";
    // The first step counted is the journal's write: every kill after it
    // finds the change completed at the next open.
    EXPECT_EQ(wholes, kills + 1);
    EXPECT_EQ(nothings, 0);
  }
}

// The size limit stops every file from being written past it, as a full disk
// stops it from growing; the write fails somewhere between the journal and
// the last index page. A write reported as failed may still be completed at
// the next open, when not even its undo could be written: whole, never half.
TEST_F(CatalogueCrashTest, AFullDiskAtAnyPointLeavesTheDiscWholeOrNotThere) {
  std::signal(SIGXFSZ, SIG_IGN);
  uintmax_t largest = 0;
  for (const auto& e : fs::directory_iterator(base)) largest = std::max(largest, e.file_size());
  for (const Change& change : Changes()) {
    SCOPED_TRACE(change.what);
    int refused = 0;
    for (uintmax_t limit = 256; limit <= largest + 8192; limit += 256) {
      std::string dir = tmp / ("full" + std::to_string(limit));
      int ended = RunChild(dir, [limit] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit r{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
        ::setrlimit(RLIMIT_FSIZE, &r);
      }, change.work);
      ASSERT_TRUE(ended == 0 || ended == 1) << ended;
      std::string why;
      Outcome o = Inspect(dir, change.identity, change.title, change.stem, &why);
      ASSERT_NE(o, Outcome::kBroken) << "limit " << limit << ": " << why;
      if (ended == 0) {
        EXPECT_EQ(o, Outcome::kWhole) << "limit " << limit << ": reported as it is stored";
      }
      refused += ended == 1;
      fs::remove_all(dir);
    }
    EXPECT_GT(refused, 0);
  }
}

}  // namespace
