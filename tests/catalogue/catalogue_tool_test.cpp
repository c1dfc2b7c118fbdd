// diskora-catalogue on a small catalogue made by the engine, with umlauts:
// each command run as a user runs it, its output read back; the xmcd reader
// and the lead-out it settles on; the export read by Python's csv and json
// and compared with what python3-dbfread reads from the tables.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "catalogue/Catalogue.h"
#include "catalogue/CatalogueLock.h"
#include "catalogue/CatalogueSchema.h"
#include "catalogue/DiscIds.h"
#include "catalogue/tool/XmcdFile.h"
#include "support/RunProcess.h"
#include "support/TempDir.h"

using namespace diskorax;

namespace {

// Windows-1252, as the tables hold it.
const std::string kDieAerzte = "Die \xC4rzte";
const std::string kBluehende = "Bl\xFChende Landschaften";

struct TrackFixture {
  std::string title, performer;
};
struct DiscFixture {
  std::string title, performer, remark;
  std::vector<TrackFixture> tracks;
};

// Orders: by title 3, 1, 2 (Abendrot, Blühende, Ölpest as OELPEST); by
// performer 2, 1, 3 (Ärzte as AERZTE before Die, Helge).
const std::vector<DiscFixture> kDiscs = {
    {kBluehende, kDieAerzte, "Geschenk f\xFCr J\xFCrgen",
     {{"S\xFC\xDF" "e Tr\xE4ume", ""}, {"Gr\xF6\xDF" "enwahn", "G\xE4ste"}, {"Wei\xDF, der \"Geier\"", ""}}},
    {"\xD6lpest", "\xC4rzte ohne Grenzen", "", {{"Eins", ""}, {"Zwei", ""}}},
    {"Abendrot", "Helge Schneider", "live", {{"Stra\xDF" "enfeger", ""}, {"Katzeklo", ""}, {"Drei", ""}, {"Vier", ""}}},
};

std::string Utf8(const std::string& ansi) {
  std::string out;
  for (unsigned char c : ansi) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      // The fixture's letters are all in Latin-1's range of Windows-1252.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

class CatalogueTool : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp.ok());
    dir = temp.path() + "/Katalog J\xC3\xBCrgen/";
    std::filesystem::create_directories(dir);
  }

  void MakeCatalogue() {
    CatalogueTables t = OpenCatalogue(dir);
    ASSERT_TRUE(t.Open()) << t.failedFile;
    Catalogue c(t.discs.get(), t.tracks.get());
    int n = 0;
    for (const DiscFixture& d : kDiscs) {
      ++n;
      DiscInfo info{};
      std::strncpy(info.title, d.title.c_str(), 40);
      std::strncpy(info.performer, d.performer.c_str(), 40);
      std::strncpy(info.remark, d.remark.c_str(), 20);
      DiscToc toc{40 + n, n, static_cast<int>(d.tracks.size()), {}};
      std::vector<TrackEntry> titles;
      for (size_t i = 0; i < d.tracks.size(); ++i) {
        toc.tracks.push_back({3, static_cast<int>(10 + i)});
        titles.push_back({d.tracks[i].title, d.tracks[i].performer.empty()
                                                 ? std::nullopt
                                                 : std::optional<std::string>(d.tracks[i].performer)});
      }
      ASSERT_TRUE(c.WriteNewDisc(info, toc, titles));
    }
  }

  // The tool's exit status; its standard output and error in `out`, `err`.
  int Run(std::vector<std::string> args, std::string* out = nullptr, std::string* err = nullptr) {
    args.insert(args.begin(), {TOOL_PATH, "--catalogue", dir});
    const std::string outFile = temp / "out.txt", errFile = temp / "err.txt";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv = testsupport::detail::Argv(args);
    pid_t pid;
    int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    int status = rc == 0 ? testsupport::detail::WaitFor(pid) : -1;
    if (out) *out = ReadFile(outFile);
    if (err) *err = ReadFile(errFile);
    return status;
  }

  // The numbers of the discs in list or search output, each track line as
  // "disc.track".
  static std::vector<std::string> Shown(const std::string& output) {
    std::vector<std::string> shown;
    std::string disc;
    for (const std::string& l : Lines(output)) {
      if (l.rfind(std::string(20, ' '), 0) == 0) {
        shown.push_back(disc + "." + std::to_string(std::stoi(l)));
      } else {
        disc = std::to_string(std::stoi(l));
        shown.push_back(disc);
      }
    }
    return shown;
  }

  testsupport::TempDir temp{"diskora-tool"};
  std::string dir;
};

TEST_F(CatalogueTool, ListsInTheCataloguesOrders) {
  MakeCatalogue();
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> shown;
  } cases[] = {
      {{"list"}, {"1", "2", "3"}},
      {{"list", "--sort", "number"}, {"1", "2", "3"}},
      {{"list", "--sort", "title"}, {"3", "1", "2"}},
      {{"list", "--sort", "performer"}, {"2", "1", "3"}},
      {{"list", "--tracks", "--sort", "title"}, {"3", "3.1", "3.2", "3.3", "3.4", "1", "1.1", "1.2", "1.3", "2", "2.1", "2.2"}},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(Run(c.args, &out), 0) << c.args.back();
    EXPECT_EQ(Shown(out), c.shown) << c.args.back() << "\n" << out;
  }
  std::string out;
  ASSERT_EQ(Run({"list", "--tracks"}, &out), 0);
  EXPECT_NE(out.find("    1   41:01   3  " + Utf8(kDieAerzte + " / " + kBluehende) + "\n"), std::string::npos) << out;
  EXPECT_NE(out.find("2. " + Utf8("Gr\xF6\xDF" "enwahn (G\xE4ste)") + "  3:11\n"), std::string::npos) << out;
}

TEST_F(CatalogueTool, SearchFoldsCaseAndUmlautsAsTheKeysDo) {
  MakeCatalogue();
  struct Case {
    std::string text;
    std::vector<std::string> shown;
  } cases[] = {
      {"\xC3\xA4rzte", {"1", "2"}},        // ärzte: both performers
      {"AERZTE", {"1", "2"}},
      {"G\xC3\xA4ste", {"1", "1.2"}},      // a track's own performer
      {"tr\xC3\xA4ume", {"1", "1.1"}},
      {"strasse", {"3", "3.1"}},           // ß as ss
      {"ohne-grenzen", {"2"}},             // punctuation and blanks do not count
      {"Katzeklo", {"3", "3.2"}},
      {"Gei", {"1", "1.3"}},
      {"nirgends", {}},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(Run({"search", c.text}, &out), 0) << c.text;
    EXPECT_EQ(Shown(out), c.shown) << c.text << "\n" << out;
  }
}

TEST_F(CatalogueTool, ExitStatusesAndReasons) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string said;   // on standard error
  } cases[] = {
      {{"list"}, 1, "cannot read the catalogue"},     // no catalogue yet
      {{}, 2, "no command given"},
      {{"shuffle"}, 2, "unknown command"},
      {{"list", "--sort", "colour"}, 2, "unknown order"},
      {{"search"}, 2, "no text"},
      {{"search", "--!"}, 2, "no letter or digit"},
      {{"export"}, 2, "no --format"},
      {{"export", "--format", "xml"}, 2, "unknown format"},
      {{"import-cddb"}, 2, "no file given"},
      {{"discid"}, 2, "no disc image"},
      {{"discid", dir + "nothing.cue"}, 1, "nothing.cue: cannot be opened as a CD drive or disc image: No such file"},
      {{"import-cddb", dir + "missing.cddb"}, 1, "missing.cddb: cannot be read"},
  };
  for (const Case& c : cases) {
    std::string out, err;
    EXPECT_EQ(Run(c.args, &out, &err), c.status) << (c.args.empty() ? "" : c.args[0]);
    EXPECT_NE(err.find(c.said), std::string::npos) << err;
    // A refusal is one line that says why.
    if (c.status == 1) EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
  for (const char* command : {"list", "search", "export", "import-cddb", "discid", "check"}) {
    std::string out;
    EXPECT_EQ(Run({command, "--help"}, &out), 0) << command;
    EXPECT_NE(out.find(std::string("usage: diskora-catalogue [--catalogue DIR] ") + command), std::string::npos) << out;
  }
}

TEST_F(CatalogueTool, ExportReadsBackInCsvJsonAndAgreesWithDbfread) {
  MakeCatalogue();
  // A record marked deleted by another program is no disc.
  {
    CatalogueTables t = OpenCatalogue(dir);
    ASSERT_TRUE(t.Open());
    DiscInfo info{};
    std::strcpy(info.title, "Gel\xF6scht");
    std::strcpy(info.performer, "Niemand");
    ASSERT_TRUE(Catalogue(t.discs.get(), t.tracks.get()).WriteNewDisc(info, DiscToc{9, 9, 1, {{9, 9}}}, {{"X", {}}}));
    t.discs->GoTo(4);
    t.discs->Delete();
    t.discs->Update();
    t.discs->Flush();
    ASSERT_EQ(DbError, 0);
  }
  const std::string csv = temp / "Katalog.csv", json = temp / "Katalog.json";
  ASSERT_EQ(Run({"export", "--format", "csv", "--output", csv}), 0);
  std::string err;
  ASSERT_EQ(Run({"export", "--format", "json", "--output", json}, nullptr, &err), 0);
  // The deleted disc's track is a track of no disc.
  EXPECT_NE(err.find("1 track record of no disc not exported"), std::string::npos) << err;
  std::string out;
  ASSERT_EQ(testsupport::RunProcessCapture(
                {"/usr/bin/python3", CHECK_EXPORT, dir, csv, json, std::to_string(kDiscs.size())}, &out),
            0)
      << out;
  // Quoted as RFC 4180 quotes: the comma and the quotes of a title.
  EXPECT_NE(ReadFile(csv).find(",\"" + Utf8("Wei\xDF, der \"\"Geier\"\"") + "\","), std::string::npos);
  EXPECT_EQ(ReadFile(csv).find('\n'), ReadFile(csv).find("\r\n") + 1);
  // Standard output gets the same bytes.
  ASSERT_EQ(Run({"export", "--format", "csv"}, &out), 0);
  EXPECT_EQ(out, ReadFile(csv));
}

const char* const kXmcd =
    "# xmcd\r\n"
    "#\r\n"
    "# Track frame offsets:\r\n"
    "#\r\n"
    "#\t150\r\n"
    "#       17000\r\n"
    "#   30000\r\n"
    "#\r\n"
    "# Disc length: 600 seconds\r\n"
    "# Revision: 3\r\n"
    "DISCID=10025603\r\n"
    "DTITLE=Die \xC4rzte / Ein Titel, der l\xE4nger ist als vierzig Zeichen \r\n"
    "DTITLE=und weitergeht\r\n"
    "TTITLE0=Eins\\tund\\nzwei\r\n"
    "TTITLE2=Drei \\\\ Vier\r\n"
    "EXTD=YEAR: 1999\r\n"
    "EXTT0=\r\n"
    "PLAYORDER=\r\n";

TEST(XmcdFile, ReadsOffsetsTitlesContinuationsAndEscapes) {
  for (bool utf8 : {false, true}) {
    std::string file = kXmcd;
    if (utf8) file = "\xEF\xBB\xBF" + Utf8(file);
    std::string why;
    std::optional<XmcdDisc> d = ReadXmcd(file, &why);
    ASSERT_TRUE(d) << why;
    EXPECT_EQ(d->offsets, (std::vector<int32_t>{150, 17000, 30000}));
    EXPECT_EQ(d->discSeconds, 600);
    EXPECT_EQ(d->discId, "10025603");
    EXPECT_EQ(d->performer, "Die \xC3\x84rzte");
    EXPECT_EQ(d->title, "Ein Titel, der l\xC3\xA4nger ist als vierzig Zeichen und weitergeht");
    EXPECT_EQ(d->trackTitles, (std::vector<std::string>{"Eins\tund\nzwei", "", "Drei \\ Vier"}));
    EXPECT_EQ(d->extended, "YEAR: 1999");
  }
}

TEST(XmcdFile, RefusesWhatDescribesNoDisc) {
  const std::string head = "# Track frame offsets:\n#150\n#9000\n";
  struct Case {
    std::string file, why;
  } cases[] = {
      {"DTITLE=A / B\n# Disc length: 600 seconds\n", "no track frame offsets"},
      {head + "DTITLE=A / B\n", "no disc length"},
      {"# Track frame offsets:\n#150\n#150\n# Disc length: 600 seconds\n", "do not rise"},
      {head + "# Disc length: 100 seconds\n", "ends before the last track"},
      {head + "# Disc length: 600 seconds\nTTITLE2=Three\n", "a track the offsets do not have"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(ReadXmcd(c.file, &why)) << c.file;
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
}

// A ripper writes the disc length as the lead-out's whole second. Whatever
// frames the lead-out had in that second, the identity read back from the
// file is the one the device gives for the disc itself when track 1 starts
// on a whole second; otherwise for the likelier part of that second.
TEST(XmcdFile, TheLeadOutSettledOnGivesTheDevicesIdentity) {
  struct Layout {
    std::vector<int32_t> starts;
    bool exact;
  } layouts[] = {
      {{150, 23456, 40000, 61234}, true},
      {{150}, true},
      {{150 + 75 * 33, 20000}, true},
      {{150 + 20, 9999, 20001}, false},
      {{150 + 60, 30000}, false},
  };
  for (const Layout& l : layouts) {
    int right = 0;
    for (int32_t f = 0; f < kFramesPerSecond; ++f) {
      FrameToc truth{l.starts, (l.starts.back() / kFramesPerSecond + 200) * kFramesPerSecond + f};
      XmcdDisc file;
      file.offsets = l.starts;
      file.discSeconds = truth.leadout / kFramesPerSecond;
      bool exact = false;
      FrameToc read = XmcdFrameToc(file, &exact);
      EXPECT_EQ(exact, l.exact);
      EXPECT_EQ(read.starts, truth.starts);
      EXPECT_EQ(read.leadout / kFramesPerSecond, file.discSeconds);
      if (DiscIdentity(DeviceToc(read)) == DiscIdentity(DeviceToc(truth))) ++right;
      // The CDDB id needs only whole seconds: always right.
      EXPECT_EQ(CddbDiscId(read), CddbDiscId(truth));
    }
    if (l.exact) EXPECT_EQ(right, kFramesPerSecond) << l.starts[0];
    else EXPECT_GE(right, (kFramesPerSecond + 1) / 2) << l.starts[0];
  }
}

TEST_F(CatalogueTool, ImportStoresTheDiscAsThePlayerWouldFindIt) {
  MakeCatalogue();
  const std::string a = temp / "a.cddb", various = temp / "various.cddb", bad = temp / "bad.cddb";
  WriteFile(a, kXmcd);
  WriteFile(various,
            "# Track frame offsets:\n#\t150\n#\t20000\n# Disc length: 500 seconds\n"
            "DTITLE=Various Artists / Bravo Hits\nTTITLE0=Nena / 99 Luftballons\nTTITLE1=Falco / Rock Me\n");
  WriteFile(bad, "DTITLE=A / B\n");
  const std::string cyrillic = temp / "kino.cddb";
  WriteFile(cyrillic, "# Track frame offsets:\n#150\n#9000\n# Disc length: 600 seconds\n"
                      "DTITLE=\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE / Gruppa krovi\n");
  std::string out, err;
  EXPECT_EQ(Run({"import-cddb", a, bad, various}, &out, &err), 1);
  EXPECT_NE(err.find("bad.cddb: no track frame offsets"), std::string::npos) << err;
  EXPECT_NE(out.find("a.cddb: stored as disc 4 (9:58-3-3:44)"), std::string::npos) << out;
  EXPECT_NE(out.find("a.cddb: texts cut to the catalogue's field widths"), std::string::npos) << out;
  EXPECT_NE(out.find("various.cddb: stored as disc 5"), std::string::npos) << out;
  EXPECT_EQ(out.find("a.cddb: characters"), std::string::npos) << out;
  // A text the code page cannot write is stored as the dialog would store
  // it typed, and the import says so.
  EXPECT_EQ(Run({"import-cddb", cyrillic}, &out), 0);
  EXPECT_NE(out.find("kino.cddb: stored as disc 6 (9:58-2-1:58): ???? / Gruppa krovi"), std::string::npos) << out;
  EXPECT_NE(out.find("kino.cddb: characters that Windows-1252, the catalogue's code page, lacks are stored as \"?\""),
            std::string::npos)
      << out;

  // Frames 150..17000 are 3:44.67, the disc from 150 to its lead-out in
  // second 600 is 9:58.
  struct Expected {
    std::string identity, title, performer, remark;
    std::vector<TrackEntry> tracks;
    std::vector<std::string> times;
  } expected[] = {
      {"9:58-3-3:44", "Ein Titel, der l\xE4nger ist als vierzig Ze", kDieAerzte, "YEAR: 1999",
       {{"Eins und zwei", {}}, {"Titel 2", {}}, {"Drei \\ Vier", {}}}, {"3:44", "2:53", "3:20"}},
      {"8:18-2-4:24", "Bravo Hits", "Various Artists", "",
       {{"99 Luftballons", "Nena"}, {"Rock Me", "Falco"}}, {"4:24", "3:53"}},
  };
  {
    CatalogueTables t = OpenCatalogue(dir);
    ASSERT_TRUE(t.Open());
    Catalogue c(t.discs.get(), t.tracks.get());
    for (const Expected& e : expected) {
      ASSERT_TRUE(c.FindDisc(e.identity)) << e.identity;
      DiscRecord d = c.ReadDisc();
      EXPECT_EQ(d.title, e.title);
      EXPECT_EQ(d.performer, e.performer);
      EXPECT_EQ(d.remark, e.remark);
      EXPECT_EQ(d.trackCount, static_cast<int>(e.tracks.size()));
      std::vector<TrackEntry> titles = c.LoadTrackTitles(d.trackCount, "Titel %i");
      ASSERT_EQ(titles.size(), e.tracks.size());
      for (size_t i = 0; i < titles.size(); ++i) {
        EXPECT_EQ(titles[i].title, e.tracks[i].title);
        EXPECT_EQ(titles[i].performer, e.tracks[i].performer);
      }
      std::vector<TrackRow> rows = c.LoadTrackRows();
      for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].time, e.times[i]) << e.identity << " " << i;
    }
  }

  // The digits of disc 1's identity 41:1-3-3:10 in other places: the same
  // disc to the player's lookup and entry, so to the import too.
  const std::string same = temp / "same digits.cddb";
  WriteFile(same, "# Track frame offsets:\n#150\n#14400\n#16000\n# Disc length: 253 seconds\nDTITLE=X / Y\n");
  EXPECT_EQ(Run({"import-cddb", same}, &out), 0);
  EXPECT_NE(out.find("4:11-3-3:10 is stored already as disc 1 (" + Utf8(kDieAerzte + " / " + kBluehende) +
                     ", as 41:1-3-3:10); left alone"),
            std::string::npos)
      << out;

  // Again: left alone, and said so; with --replace the file's titles win.
  WriteFile(a, std::string(kXmcd) + "TTITLE1=Zwei\r\n");
  EXPECT_EQ(Run({"import-cddb", a}, &out), 0);
  EXPECT_NE(out.find("is stored already as disc 4"), std::string::npos) << out;
  EXPECT_EQ(Run({"search", "Zwei"}, &out), 0);
  EXPECT_EQ(Shown(out), (std::vector<std::string>{"2", "2.2", "4", "4.1"}));
  EXPECT_EQ(Run({"import-cddb", "--replace", a}, &out), 0);
  EXPECT_NE(out.find("disc 4 (9:58-3-3:44) replaced"), std::string::npos) << out;
  EXPECT_EQ(Run({"search", "Zwei"}, &out), 0);
  EXPECT_EQ(Shown(out), (std::vector<std::string>{"2", "2.2", "4", "4.1", "4.2"}));
  EXPECT_EQ(Run({"list"}, &out), 0);
  EXPECT_EQ(Shown(out), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
}

// Without --catalogue the tool takes the catalogue of the player beside it:
// in its own folder, or, installed where the player runs from a folder of the
// user's own, in that folder.
TEST_F(CatalogueTool, TheDefaultCatalogueIsThePlayersBesideIt) {
  namespace fs = std::filesystem;
  MakeCatalogue();
  auto copyTo = [&](const std::string& folder) {
    fs::create_directories(folder);
    fs::copy_file(TOOL_PATH, folder + "diskora-catalogue");
    // Installed, the runtime library lies beside the programs.
    fs::copy_file(fs::path(TOOL_PATH).parent_path() / "libruntime.so", folder + "libruntime.so");
    return folder + "diskora-catalogue";
  };
  const std::string beside = copyTo(dir), installed = copyTo(temp / "lib/diskora/");
  const std::string xdg = temp / "xdg", user = xdg + "/diskora-runtime/DISKORAX/";
  const char* saved = std::getenv("XDG_DATA_HOME");
  const std::string before = saved ? saved : "";
  setenv("XDG_DATA_HOME", xdg.c_str(), 1);
  const std::string outFile = temp / "out.txt";
  // Beside the catalogue: that one.
  EXPECT_EQ(testsupport::RunProcess({beside, "list"}, {"", outFile, false}), 0);
  EXPECT_EQ(Shown(ReadFile(outFile)), (std::vector<std::string>{"1", "2", "3"}));
  // Installed apart, no catalogue anywhere: its own folder, which has none.
  EXPECT_EQ(testsupport::RunProcess({installed, "list"}, {"", outFile, false}), 1);
  // The user's player folder holds one: that one.
  fs::create_directories(user);
  for (const char* f : {"CD_MAIN.DBF", "CD_TITLE.DBF"}) fs::copy_file(dir + f, user + f);
  EXPECT_EQ(testsupport::RunProcess({installed, "list"}, {"", outFile, false}), 0);
  EXPECT_EQ(Shown(ReadFile(outFile)), (std::vector<std::string>{"1", "2", "3"}));
  if (saved) setenv("XDG_DATA_HOME", before.c_str(), 1);
  else unsetenv("XDG_DATA_HOME");
}

// Another dBASE program changed the tables; check names what the player's
// start would mend, --repair mends it as the player would and says so, and
// a check afterwards finds only what the repair leaves to the user.
TEST_F(CatalogueTool, CheckAndRepairWhatAnotherProgramChanged) {
  struct Case {
    // change_catalogue.py's action; "rm FILE" removes a file, "bytes FILE"
    // overwrites three bytes of an index key.
    std::vector<std::string> change;
    std::vector<std::string> found, repaired, left;
  } cases[] = {
      {{"title", "2", "Anders"},
       {"TITEL.TBX does not agree with CD_MAIN.DBF at record 2"},
       {"rebuilt TITEL.TBX"},
       {}},
      {{"identity", "1", "1:2-3-4:5"},
       {"CD_ID.TBX does not agree with CD_MAIN.DBF at record 1"},
       {"rebuilt CD_ID.TBX"},
       {}},
      {{"rm", "LFD_NR.TBX"}, {"LFD_NR.TBX is missing"}, {"rebuilt LFD_NR.TBX", "rebuilt 3 more index files"}, {}},
      {{"blank-disc"},
       {"CD_ID.TBX does not agree with CD_MAIN.DBF at record 4", "disc record 4 has no running number or identity"},
       {"rebuilt CD_ID.TBX", "marked deleted: disc record 4"},
       {}},
      {{"stray-track", "77"},
       {"TITLE.TBX does not agree with CD_TITLE.DBF at record 10", "track record 10 belongs to no disc (CD 77)"},
       {"rebuilt TITLE.TBX", "marked deleted: track record 10"},
       {}},
      {{"delete-track", "2"}, {"disc 1 lacks 1 of its 3 track records"}, {}, {"disc 1 lacks 1 of its 3 track records"}},
      // Three bytes of the first key in the root page; order and count kept.
      {{"bytes", "CD_ID.TBX"}, {"CD_ID.TBX does not agree with CD_MAIN.DBF at record 1"}, {"rebuilt CD_ID.TBX"}, {}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change[0]);
    dir = temp.path() + "/case " + std::to_string(++n) + "/";
    std::filesystem::create_directories(dir);
    MakeCatalogue();
    std::string out;
    ASSERT_EQ(Run({"check"}, &out), 0);
    EXPECT_EQ(out, "0 findings\n");
    if (c.change[0] == "rm") {
      std::filesystem::remove(dir + c.change[1]);
    } else if (c.change[0] == "bytes") {
      std::fstream f(dir + c.change[1], std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(1024 + 32 + 2);
      f.write("\x01\x02\x03", 3);
    } else {
      std::vector<std::string> args = {"/usr/bin/python3", CHANGE_CATALOGUE, dir};
      args.insert(args.end(), c.change.begin(), c.change.end());
      ASSERT_EQ(testsupport::RunProcessCapture(args, &out), 0) << out;
    }
    ASSERT_EQ(Run({"check"}, &out), 0);
    for (const std::string& f : c.found) EXPECT_NE(out.find(f + "\n"), std::string::npos) << f << "\n" << out;
    EXPECT_NE(out.find(std::to_string(Lines(out).size() - 1) + " finding"), std::string::npos) << out;
    // A plain check changes nothing.
    ASSERT_EQ(Run({"check"}, &out), 0);
    for (const std::string& f : c.found) EXPECT_NE(out.find(f + "\n"), std::string::npos) << f << "\n" << out;

    ASSERT_EQ(Run({"check", "--repair"}, &out), 0);
    for (const std::string& r : c.repaired) EXPECT_NE(out.find(r), std::string::npos) << r << "\n" << out;
    for (const std::string& l : c.left) EXPECT_NE(out.find("left alone: " + l + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find(std::to_string(c.left.size()) + " finding"), std::string::npos) << out;
    ASSERT_EQ(Run({"check"}, &out), 0);
    EXPECT_EQ(out, c.left.empty() ? std::string("0 findings\n") : c.left[0] + "\n1 finding\n");
    // Every disc the player stored is found again by its identity.
    CatalogueTables t = OpenCatalogue(dir);
    ASSERT_TRUE(t.Open());
    Catalogue cat(t.discs.get(), t.tracks.get());
    for (int d = 2; d <= 3; ++d) {
      DiscToc toc{40 + d, d, static_cast<int>(kDiscs[d - 1].tracks.size()), {{3, 10}}};
      EXPECT_TRUE(cat.FindDisc(DiscIdentity(toc))) << d;
    }
  }
}

// Into a folder without a catalogue the import makes one, as the player's
// first start does, and says so; a folder that is not there is refused.
TEST_F(CatalogueTool, ImportMakesACatalogueWhereThereIsNoneButNoFolder) {
  const std::string a = temp / "a.cddb";
  WriteFile(a, kXmcd);
  std::string out, err;
  const std::string folder = dir;
  dir = folder + "nicht da/";
  EXPECT_EQ(Run({"import-cddb", a}, &out, &err), 1);
  EXPECT_EQ(err, "diskora-catalogue: there is no folder " + dir + "\n");
  EXPECT_FALSE(std::filesystem::exists(dir));
  dir = folder;
  EXPECT_EQ(Run({"import-cddb", a}, &out), 0);
  EXPECT_NE(out.find("a new catalogue was made in " + dir), std::string::npos) << out;
  EXPECT_EQ(Run({"list"}, &out), 0);
  EXPECT_EQ(Shown(out), (std::vector<std::string>{"1"}));
}

// Reading commands work beside a player that has the catalogue open; the
// writing ones refuse and leave the catalogue as it was.
TEST_F(CatalogueTool, WritingCommandsRefuseWhileAPlayerHoldsTheCatalogue) {
  MakeCatalogue();
  const std::string a = temp / "a.cddb";
  WriteFile(a, kXmcd);
  CatalogueLock player;
  ASSERT_EQ(player.Acquire(dir), CatalogueLock::Result::kAcquired);
  std::string out, err;
  auto files = [&] {
    std::map<std::string, std::string> bytes;
    for (const auto& e : std::filesystem::directory_iterator(dir)) bytes[e.path().filename()] = ReadFile(e.path());
    return bytes;
  };
  const auto before = files();
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
           {"list"}, {"search", "Zwei"}, {"export", "--format", "json"}, {"check"}, {"discid", DEMODISC}}) {
    EXPECT_EQ(Run(args, &out, &err), 0) << args[0] << err;
  }
  // Not a byte written by the reading commands.
  EXPECT_TRUE(files() == before);
  for (std::vector<std::string> args :
       std::vector<std::vector<std::string>>{{"import-cddb", a}, {"check", "--repair"}}) {
    EXPECT_EQ(Run(args, &out, &err), 1) << args[0];
    EXPECT_NE(err.find("is open in a player (process " + std::to_string(getpid()) + "); close it first"),
              std::string::npos)
        << err;
  }
  EXPECT_EQ(Run({"list"}, &out), 0);
  EXPECT_EQ(Shown(out), (std::vector<std::string>{"1", "2", "3"}));
  player.Release();
  EXPECT_EQ(Run({"import-cddb", a}, &out), 0);
  EXPECT_EQ(Run({"list"}, &out), 0);
  EXPECT_EQ(Shown(out), (std::vector<std::string>{"1", "2", "3", "4"}));
}

}  // namespace
